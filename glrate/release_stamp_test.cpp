/*
 * Compares the last bytes of the built programs with the stamps they should carry. Programs with a
 * settings table are checked against the encoded bytes, the two others by decoding the trailer and
 * comparing its fields.
 */
#include "formats/release_stamp.hpp"

#include <gtest/gtest.h>

#include "glrate/build_settings.hpp"
#include "platform/environment.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

// The programs as built carry the stamp of their settings table.
TEST(ReleaseStamp, EveryBuildIsStampedFromItsSettings) {
  const std::string build = platform::EnvironmentValue("ZQ_BUILD_DIR");
  // Without a build directory there is nothing to read, so the test is skipped, not failed.
  if (build.empty()) GTEST_SKIP() << "ZQ_BUILD_DIR is not set";
  for (const BuildSettings* settings : kAllBuildSettings) {
    const std::filesystem::path file = std::filesystem::path(build) /
                                       (settings->testTarget ? "test-programs" : "programs") /
                                       (std::string(settings->dosName) + ".EXE");
    const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(file);
    // Strictly greater, as a program must stand before its stamp. It also has to be an ASSERT: the
    // iterator arithmetic below would leave a shorter vector.
    ASSERT_GT(bytes.size(), formats::ReleaseStamp::kSize) << file;
    const formats::ReleaseStampBytes expected = settings->stamp.Encode();
    EXPECT_TRUE(
        std::equal(expected.begin(), expected.end(), bytes.end() - formats::ReleaseStamp::kSize))
        << settings->dosName;
  }
  // The loader and the multiplier program carry their releases' stamps.
  const std::pair<const char*, formats::ReleaseStamp> others[] = {
      {"MULTMGR.EXE", {10, 1992, 9, 28, 0}}, {"REVLOAD.EXE", {12, 1993, 7, 12, 0}}};
  for (const auto& [name, stamp] : others) {
    const std::vector<std::uint8_t> bytes =
        platform::ReadWholeFile(std::filesystem::path(build) / "programs" / name);
    ASSERT_GT(bytes.size(), formats::ReleaseStamp::kSize) << name;
    // The span's last() needs at least kSize bytes, which the assertion above ensures.
    EXPECT_EQ(formats::ReleaseStamp::Decode(std::span(bytes).last(formats::ReleaseStamp::kSize)),
              stamp)
        << name;
  }
}

}  // namespace
}  // namespace zq::glrate
