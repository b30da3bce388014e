// Test support for the rating-table readers: a scratch program drive C:.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

namespace zq::formats {

class TableFileTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Drives().MapDrive('C', dir_.path()); }
  std::filesystem::path Path(const std::string& name) const { return dir_.path() / name; }

  platform::TempDir dir_;
};

// The DOS error code a call raises, 0 when it raises none.
template <typename F>
int ErrorCode(F&& call) {
  try {
    call();
  } catch (const platform::DosError& e) {
    return e.code();
  }
  return 0;
}

}  // namespace zq::formats
