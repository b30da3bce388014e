// The build's stamping tool: puts the release stamp of a state build's
// settings table behind its program file.
//
//   zq_release_stamp <program file> <DOS name>
#include <iostream>
#include <string_view>

#include "formats/release_stamp.hpp"
#include "glrate/build_settings.hpp"
#include "platform/dos_error.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zq_release_stamp <program file> <DOS name>\n";
    return 2;
  }
  const std::string_view dosName = argv[2];
  for (const zq::glrate::BuildSettings* settings : zq::glrate::kAllBuildSettings) {
    if (settings->dosName != dosName) continue;
    try {
      zq::formats::StampProgramFile(argv[1], settings->stamp);
      return 0;
    } catch (const zq::platform::DosError& e) {
      std::cerr << "zq_release_stamp: " << e.what() << "\n";
      return 1;
    }
  }
  std::cerr << "zq_release_stamp: no settings table for " << dosName << "\n";
  return 2;
}
