// Test support for the rating-table readers: a scratch program drive C:.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

namespace zq::formats {

class TableFileTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Drives().MapDrive('C', dir_.path()); }
  std::filesystem::path Path(const std::string& name) const { return dir_.path() / name; }

  platform::TempDir dir_;
};

using platform::CodeOf;
}  // namespace zq::formats
