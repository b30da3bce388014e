// The release stamp: stamping any program file leaves it ending in the
// stamp and stamping it again changes nothing; the stamps found in any
// part file never overlap and never lie outside it.
#include <algorithm>

#include "formats/release_stamp.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/text_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  const fuzz::Input input(data, size);
  const formats::StampPlaces places = formats::FindStamps(input);
  constexpr std::size_t kSize = formats::ReleaseStamp::kSize;
  const std::size_t kept = (places.leading ? kSize : 0) + (places.trailing ? kSize : 0);
  if (kept > input.size()) fuzz::Broken("the stamps found are longer than the file");
  if (places.overlap && (places.trailing || !places.leading)) {
    fuzz::Broken("an overlap is reported beside a trailing stamp");
  }
  if (places.leading && !formats::ReleaseStamp::Decode(input)) {
    fuzz::Broken("a leading stamp does not decode");
  }

  fuzz::Put("GLRA1.EXE", input);
  const std::filesystem::path path = fuzz::ScratchDrive() / "GLRA1.EXE";
  const formats::ReleaseStamp stamp{17, 1994, 1, 31, 0};
  if (!fuzz::Reads([&] { formats::StampProgramFile(path, stamp); })) return 0;
  const std::vector<std::uint8_t> once = platform::ReadWholeFile(path);
  const formats::ReleaseStampBytes expected = stamp.Encode();
  if (once.size() < expected.size() ||
      !std::equal(expected.begin(), expected.end(), once.end() - expected.size())) {
    fuzz::Broken("the stamped file does not end in the stamp");
  }
  formats::StampProgramFile(path, stamp);
  if (platform::ReadWholeFile(path) != once) fuzz::Broken("stamping twice changed the file");
  return 0;
}
