// Test support: drives of the process's drive map laid over scratch
// directories, with every current directory back at its root.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

namespace zq::common::testing {

class ScratchDrives {
 public:
  // Drive C (current) and drive L over two scratch directories.
  ScratchDrives() {
    std::filesystem::create_directory(c_.path() / "c");
    std::filesystem::create_directory(l_.path() / "l");
    platform::DriveMap& drives = platform::Drives();
    drives.MapDrive('C', c_.path() / "c");
    drives.MapDrive('L', l_.path() / "l");
    drives.SetCurrentDrive('C');
    drives.ChangeDirectory("C:\\");
    drives.ChangeDirectory("L:\\");
  }
  std::filesystem::path C() const { return c_.path() / "c"; }
  std::filesystem::path L() const { return l_.path() / "l"; }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  platform::TempDir c_;
  platform::TempDir l_;
};

}  // namespace zq::common::testing
