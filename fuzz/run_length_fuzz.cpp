// The run-length expander: any stream expands or fails with its status and
// leaves no target; what expands, packed again, expands to the same bytes.
#include <filesystem>

#include "fixtures/run_length_fixture.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/text_file.hpp"
#include "revload/run_length.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  const std::filesystem::path& drive = fuzz::ScratchDrive();
  std::filesystem::remove(drive / "OUT.DAT");
  fuzz::Put("IN.DAT", fuzz::Input(data, size));
  if (revload::ExpandRunLengthFile("IN.DAT", "OUT.DAT") != revload::expand_status::kExpanded) {
    if (std::filesystem::exists(drive / "OUT.DAT"))
      fuzz::Broken("a failed expansion left a target");
    return 0;
  }
  const std::vector<std::uint8_t> expanded = platform::ReadWholeFile(drive / "OUT.DAT");
  fuzz::Put("AGAIN.DAT", fixtures::EncodeRunLength(expanded));
  std::filesystem::remove(drive / "OUT.DAT");
  if (revload::ExpandRunLengthFile("AGAIN.DAT", "OUT.DAT") != revload::expand_status::kExpanded ||
      platform::ReadWholeFile(drive / "OUT.DAT") != expanded) {
    fuzz::Broken("packed again, the expansion differs");
  }
  return 0;
}
