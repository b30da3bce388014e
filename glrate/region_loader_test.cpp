/*
 * Checks RewriteRegionTotals against a sample installation built anew for each test: five totals
 * each go into records 2 and 3 of the region file. The tests read raw records before and after the
 * call, then compare decoded amounts for what must change and whole records for what must not.
 * They also cover the transaction that spares record 3, a record of another code, and a missing
 * file.
 */
#include "glrate/region_loader.hpp"

#include <gtest/gtest.h>

#include "fixtures/sample_installation.hpp"
#include "platform/dos_error.hpp"
#include "platform/record_file.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

class RegionTotalsTest : public ::testing::Test {
 protected:
  // The drive map is shared by the whole process, so it is replaced here before a test resolves a
  // DOS path. Prefix "D:" and suffix ".001" match the file that Record reads.
  void SetUp() override {
    sample_ = fixtures::BuildSampleInstallation(dir_.path());
    platform::Drives() = sample_.drives;
    block_.drivePrefixes[1] = "D:";
    block_.parameterStrings[0] = ".001";
  }
  // Opens the file again on each call, so a comparison sees what the rewrite left on disk.
  std::vector<std::uint8_t> Record(std::int64_t n) const {
    platform::RecordFile file = platform::RecordFile::Open(
        sample_.HostPath("D:\\RGN.001"), formats::kRegionRecordSize, platform::OpenMode::kReadOnly);
    return file.Get(n);
  }
  platform::TempDir dir_;
  fixtures::SampleInstallation sample_;
  RaterSharedBlock block_;
};

// The five values go, in this order, to amounts 24, 26, 27, 7 and 29. Each is exact in binary, so
// the tests can compare floats with EXPECT_EQ.
constexpr RegionTotalValues kSecond{24.5f, 26.25f, 27.0f, 7.75f, 29.125f};
constexpr RegionTotalValues kThird{-1.0f, -2.0f, -3.0f, -4.0f, -5.0f};

TEST_F(RegionTotalsTest, RecordsTwoAndThreeGetTheirFiveReals) {
  const std::vector<std::uint8_t> before2 = Record(2);
  const std::vector<std::uint8_t> before4 = Record(4);
  RewriteRegionTotals(block_, kSecond, kThird);
  const formats::RegionAmountsRecord second = formats::RegionAmountsRecord::Decode(Record(2));
  EXPECT_EQ(second.recordCode, formats::kRegionFirstAmountsCode);
  EXPECT_EQ(second.amounts[24], 24.5f);
  EXPECT_EQ(second.amounts[26], 26.25f);
  EXPECT_EQ(second.amounts[27], 27.0f);
  EXPECT_EQ(second.amounts[7], 7.75f);
  EXPECT_EQ(second.amounts[29], 29.125f);
  const formats::RegionAmountsRecord before = formats::RegionAmountsRecord::Decode(before2);
  // Neighbours of the rewritten positions, and both low elements, must keep their old amounts; an
  // index off by one would show here.
  for (int k : {0, 1, 8, 25, 28, 30}) EXPECT_EQ(second.amounts[k], before.amounts[k]) << k;
  const formats::RegionAmountsRecord third = formats::RegionAmountsRecord::Decode(Record(3));
  EXPECT_EQ(third.amounts[7], -4.0f);
  EXPECT_EQ(third.amounts[29], -5.0f);
  EXPECT_EQ(Record(4), before4);
}

TEST_F(RegionTotalsTest, TransactionThreeLeavesRecordThree) {
  block_.isTransaction3 = -1;
  block_.transactionCode = 3;
  const std::vector<std::uint8_t> before3 = Record(3);
  RewriteRegionTotals(block_, kSecond, kThird);
  EXPECT_EQ(formats::RegionAmountsRecord::Decode(Record(2)).amounts[7], 7.75f);
  EXPECT_EQ(Record(3), before3);
}

TEST_F(RegionTotalsTest, RecordsOfAnotherCodeAreNotChanged) {
  // The file written in another order: record 2 holds the line record.
  {
    // The inner block ends the update handle's life before RewriteRegionTotals opens the same
    // file.
    platform::RecordFile file =
        platform::RecordFile::Open(sample_.HostPath("D:\\RGN.001"), formats::kRegionRecordSize,
                                   platform::OpenMode::kUpdateExisting);
    file.Put(2, file.Get(4));
  }
  const std::vector<std::uint8_t> before2 = Record(2);
  RewriteRegionTotals(block_, kSecond, kThird);
  EXPECT_EQ(Record(2), before2);
  EXPECT_EQ(formats::RegionAmountsRecord::Decode(Record(3)).amounts[7], -4.0f);
}

TEST_F(RegionTotalsTest, MissingFileIsError53AndIsNotCreated) {
  std::filesystem::remove(sample_.HostPath("D:\\RGN.001"));
  try {
    RewriteRegionTotals(block_, kSecond, kThird);
    // Reached only when nothing was thrown; the test then fails instead of passing silently.
    FAIL();
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.code(), platform::dos_error::kFileNotFound);
  }
  EXPECT_FALSE(std::filesystem::exists(sample_.HostPath("D:\\RGN.001")));
}

}  // namespace
}  // namespace zq::glrate
