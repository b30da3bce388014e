#include "glrate/release_stamp.hpp"

#include <gtest/gtest.h>

#include "platform/environment.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

TEST(ReleaseStamp, BytesAsTheLoaderReadsThem) {
  const ReleaseStampBytes bytes = EncodeReleaseStamp({2, 1994, 5, 3});
  const ReleaseStampBytes expected = {0x1A, 'K', 'E', 'L', 'V', 2, 0, 94, 5, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_TRUE(HasStampMark(bytes));
  const std::array<std::uint8_t, 5> other = {0x1A, 'K', 'E', 'L', 'W'};
  EXPECT_FALSE(HasStampMark(other));
}

TEST(ReleaseStamp, StampingTwiceLeavesOneStamp) {
  platform::TempDir dir;
  const std::filesystem::path file = dir.path() / "GLRA2.EXE";
  const std::vector<std::uint8_t> image = {0x7F, 'E', 'L', 'F', 1, 2, 3};
  platform::ReplaceFile(file, image);
  StampProgramFile(file, {1, 1994, 4, 1});
  StampProgramFile(file, kGlra2Settings.stamp);
  std::vector<std::uint8_t> expected = image;
  const ReleaseStampBytes stamp = EncodeReleaseStamp(kGlra2Settings.stamp);
  expected.insert(expected.end(), stamp.begin(), stamp.end());
  EXPECT_EQ(platform::ReadWholeFile(file), expected);
  EXPECT_ANY_THROW(StampProgramFile(dir.path() / "MISSING.EXE", kGlra2Settings.stamp));
}

// The programs as built carry the stamp of their settings table.
TEST(ReleaseStamp, EveryBuildIsStampedFromItsSettings) {
  const std::string build = platform::EnvironmentValue("ZQ_BUILD_DIR");
  if (build.empty()) GTEST_SKIP() << "ZQ_BUILD_DIR is not set";
  for (const BuildSettings* settings : kAllBuildSettings) {
    const std::filesystem::path file = std::filesystem::path(build) /
                                       (settings->testTarget ? "test-programs" : "programs") /
                                       (std::string(settings->dosName) + ".EXE");
    const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(file);
    ASSERT_GT(bytes.size(), kReleaseStampSize) << file;
    const ReleaseStampBytes expected = EncodeReleaseStamp(settings->stamp);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.end() - kReleaseStampSize))
        << settings->dosName;
  }
}

}  // namespace
}  // namespace zq::glrate
