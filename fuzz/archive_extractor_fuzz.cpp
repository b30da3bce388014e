// The archive extractor's member checks: any archive file either extracts
// the members asked for or is refused whole, with nothing written.
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/archive/archive_extractor.hpp"
#include "platform/text_file.hpp"

// Each input becomes the archive GL0194.NY on the scratch drive and is extracted twice, once with
// the members named through a list file and once by name. OUT is emptied before each request, so
// whatever it holds afterwards came from that request alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  namespace fs = std::filesystem;
  const fs::path& drive = fuzz::ScratchDrive();
  fs::remove_all(drive / "OUT");
  fs::create_directory(drive / "OUT");
  fuzz::Put("GL0194.NY", fuzz::Input(data, size));
  // Written once per process: LIST lies outside OUT, so the clearing between requests leaves it in
  // place.
  static const bool listed = [&] {
    platform::ReplaceTextFile(drive / "LIST", {"ZQRATE.DAT", "CID"});
    return true;
  }();
  (void)listed;
  const std::vector<std::vector<std::string>> requests = {{"-o", "@C:\\LIST", "C:\\OUT"},
                                                          {"-o", "C:\\OUT", "ZQRATE.DAT"}};
  for (const std::vector<std::string>& arguments : requests) {
    const int status = platform::ExtractRevisionArchive(drive / "GL0194.NY", arguments, -1);
    // Only a refusal is checked; a kDone status may leave OUT empty or filled.
    if (status != platform::extractor_exit::kDone && !fs::is_empty(drive / "OUT")) {
      fuzz::Broken("a refused archive left members behind");
    }
    fs::remove_all(drive / "OUT");
    fs::create_directory(drive / "OUT");
  }
  return 0;
}
