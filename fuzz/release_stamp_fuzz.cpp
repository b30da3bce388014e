// The release stamp behind a program file: stamping any file leaves it
// ending in the stamp, and stamping it again changes nothing.
#include <algorithm>

#include "fuzz/fuzz_support.hpp"
#include "glrate/release_stamp.hpp"
#include "platform/text_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  fuzz::Put("GLRA1.EXE", fuzz::Input(data, size));
  const std::filesystem::path path = fuzz::ScratchDrive() / "GLRA1.EXE";
  glrate::ReleaseStamp stamp;
  stamp.generation = 17;
  stamp.year = 1994;
  stamp.month = 1;
  stamp.day = 31;
  if (!fuzz::Reads([&] { glrate::StampProgramFile(path, stamp); })) return 0;
  const std::vector<std::uint8_t> once = platform::ReadWholeFile(path);
  const glrate::ReleaseStampBytes expected = glrate::EncodeReleaseStamp(stamp);
  if (once.size() < expected.size() ||
      !std::equal(expected.begin(), expected.end(), once.end() - expected.size())) {
    fuzz::Broken("the stamped file does not end in the stamp");
  }
  glrate::StampProgramFile(path, stamp);
  if (platform::ReadWholeFile(path) != once) fuzz::Broken("stamping twice changed the file");
  return 0;
}
