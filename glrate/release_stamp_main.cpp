// The build's stamping tool: puts the release stamp of a deliverable behind
// its program file: a state build's from its settings table, the loader's
// and the multiplier program's from their releases below.
//
//   zq_release_stamp <program file> <DOS name>
#include <iostream>
#include <string_view>

#include "formats/release_stamp.hpp"
#include "glrate/build_settings.hpp"
#include "platform/dos_error.hpp"

namespace {

struct Release {
  std::string_view dosName;
  zq::formats::ReleaseStamp stamp;
};
// The deliverables without a settings table, as released.
constexpr Release kOtherReleases[] = {
    {"MULTMGR", {10, 1992, 9, 28, 0}},
    {"REVLOAD", {12, 1993, 7, 12, 0}},
};

int Stamp(const char* file, const zq::formats::ReleaseStamp& stamp) {
  try {
    zq::formats::StampProgramFile(file, stamp);
    return 0;
  } catch (const zq::platform::DosError& e) {
    std::cerr << "zq_release_stamp: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zq_release_stamp <program file> <DOS name>\n";
    return 2;
  }
  const std::string_view dosName = argv[2];
  for (const zq::glrate::BuildSettings* settings : zq::glrate::kAllBuildSettings) {
    if (settings->dosName == dosName) return Stamp(argv[1], settings->stamp);
  }
  for (const Release& release : kOtherReleases) {
    if (release.dosName == dosName) return Stamp(argv[1], release.stamp);
  }
  std::cerr << "zq_release_stamp: no settings table for " << dosName << "\n";
  return 2;
}
