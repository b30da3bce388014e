/*
 * Pins the stamp's byte layout, the mark test, the places where stamps are found, and the stamping
 * of a real file in a temporary directory. The expected layout is spelled out byte by byte, so a
 * change that alters Encode and Decode in the same way still fails. The place cases are built by
 * joining small byte vectors.
 */
#include "formats/release_stamp.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {
namespace {

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<std::uint8_t> StampBytes(const ReleaseStamp& stamp) {
  const ReleaseStampBytes b = stamp.Encode();
  return {b.begin(), b.end()};
}

TEST(ReleaseStamp, BytesAsTheLoaderReadsThem) {
  const ReleaseStamp stamp{2, 1994, 5, 3, 0x1234};
  // Two-byte fields are stored low byte first: generation 2 becomes 2, 0 and value 0x1234 becomes
  // 0x34, 0x12. The year 1994 is held as 94.
  const ReleaseStampBytes expected = {0x1A, 'K', 'E', 'L', 'V', 2, 0, 94, 5, 3, 0x34, 0x12, 0, 0, 0};
  EXPECT_EQ(stamp.Encode(), expected);
  EXPECT_EQ(ReleaseStamp::Decode(expected), stamp);
  // The loader's own release, generation 12 of 1993-07-12.
  const ReleaseStamp revload{12, 1993, 7, 12};
  EXPECT_EQ(ReleaseStamp::Decode(revload.Encode()), revload);
  EXPECT_TRUE(HasStampMark(expected));
}

TEST(ReleaseStamp, OnlyTheFullMarkIsAStamp) {
  ReleaseStampBytes bytes = ReleaseStamp{1, 1994, 4, 1}.Encode();
  for (std::size_t i = 0; i < ReleaseStamp::kMarkSize; ++i) {
    ReleaseStampBytes damaged = bytes;
    // Flipping bit 0x20 turns K into k, so a mark in the wrong letter case is refused as well.
    damaged[i] ^= 0x20;
    EXPECT_FALSE(HasStampMark(damaged)) << i;
    EXPECT_FALSE(ReleaseStamp::Decode(damaged)) << i;
  }
  // Shorter than a stamp: none, even with the mark.
  EXPECT_FALSE(ReleaseStamp::Decode(std::span(bytes).first(14)));
  // The mark test needs just the five mark bytes, while Decode needs all 15.
  EXPECT_TRUE(HasStampMark(std::span(bytes).first(5)));
  EXPECT_FALSE(HasStampMark(std::span(bytes).first(4)));
}

TEST(ReleaseStamp, PlacesInAFile) {
  const std::vector<std::uint8_t> stamp = StampBytes({1, 1993, 4, 15});
  const std::vector<std::uint8_t> data = {'a', 'b', 'c'};
  // As long as a stamp and different from the mark in its fifth byte alone, so the mark comparison
  // has to refuse it, not the length check.
  const std::vector<std::uint8_t> other = {0x1A, 'K', 'E', 'L', 'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    StampPlaces expected;
  };
  const std::vector<std::uint8_t> twenty = Concat({stamp, {1, 2, 3, 4, 5}});
  // 20 bytes whose last 15 begin with the mark: they reach into the first stamp.
  std::vector<std::uint8_t> overlapping = twenty;
  // In 20 bytes the last 15 start at offset 5. The copy puts a mark there and leaves offsets 0-4
  // as they were, so both ends show a mark.
  std::copy(stamp.begin(), stamp.begin() + 5, overlapping.begin() + 5);
  const Case cases[] = {
      {"empty", {}, {}},
      {"shorter than a stamp", std::vector<std::uint8_t>(stamp.begin(), stamp.end() - 1), {}},
      {"only a stamp: read once, at the start", stamp, {true, false, false}},
      {"leading and trailing", Concat({stamp, data, stamp}), {true, true, false}},
      {"two stamps back to back", Concat({stamp, stamp}), {true, true, false}},
      {"leading only", Concat({stamp, data}), {true, false, false}},
      {"trailing only", Concat({data, stamp}), {false, true, false}},
      {"other letters at the end", Concat({data, other}), {}},
      {"no stamp", Concat({data, data, data, data, data, data}), {}},
      {"a stamp with data behind it", twenty, {true, false, false}},
      {"overlapping stamps", overlapping, {true, false, true}},
  };
  for (const Case& c : cases) {
    const StampPlaces got = FindStamps(c.file);
    EXPECT_EQ(got.leading, c.expected.leading) << c.what;
    EXPECT_EQ(got.trailing, c.expected.trailing) << c.what;
    EXPECT_EQ(got.overlap, c.expected.overlap) << c.what;
  }
}

TEST(ReleaseStamp, StampingTwiceLeavesOneStampAndKeepsTheMode) {
  platform::TempDir dir;
  const std::filesystem::path file = dir.path() / "GLRA2.EXE";
  // Seven bytes are fewer than a stamp, so the first stamping has nothing to strip. The second
  // finds 22 bytes and takes off the last 15.
  const std::vector<std::uint8_t> image = {0x7F, 'E', 'L', 'F', 1, 2, 3};
  platform::ReplaceFile(file, image);
  ::chmod(file.c_str(), 0755);
  StampProgramFile(file, {1, 1994, 4, 1});
  const ReleaseStamp second{2, 1994, 5, 3};
  StampProgramFile(file, second);
  EXPECT_EQ(platform::ReadWholeFile(file), Concat({image, StampBytes(second)}));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_ANY_THROW(StampProgramFile(dir.path() / "MISSING.EXE", second));
}

}  // namespace
}  // namespace zq::formats
