/*
 * Checks the steps that prepare a RaterSharedBlock for the chain back to the quote program, by
 * calling them on blocks in memory with no files or processes. MakePolicyFileNames reads the
 * region strings and derives the transaction code, the label mode and the file names. The
 * transaction 3 switch it sets is the one that SetHandOverValues later reads beside the stored
 * flag and the mode. LossCostMarked stands apart and judges a file name alone.
 */
#include <gtest/gtest.h>

#include "glrate/rater_pass.hpp"
#include "platform/dos_error_testing.hpp"

namespace zq::glrate {
namespace {

// A snapshot of the five values, so that a table row is compared as a whole and a value changed by
// mistake fails as surely as one not set.
struct Values {
  std::int16_t h1, h2, h3, h4, classRefreshDone;
  bool operator==(const Values&) const = default;
};

// The initializer goes by position: the order here must match the members of Values, since a
// swapped pair would still compile.
Values Of(const RaterSharedBlock& b) {
  return {b.handOver1(), b.handOver2(), b.handOver3(), b.handOver4(), b.classRefreshDone()};
}

TEST(HandOverTest, TableByModeAndTransaction) {
  // A value the table does not set keeps what it held: start from 7s.
  constexpr std::int16_t k = 7;
  struct Case {
    bool stored;
    int mode;
    bool transaction3;
    Values expected;
    int name;
  };
  // In the first row handOver2 and classRefreshDone stay 7, which proves that the call left them
  // alone. Modes outside 1 to 4 change nothing, yet the call still returns 3.
  const Case cases[] = {
      {true, 1, true, {1, k, -1, -1, k}, 3},
      {true, 1, false, {0, k, 0, 0, k}, 3},
      {true, 2, true, {1, k, -1, -1, k}, 3},
      {true, 2, false, {1, k, k, k, k}, 3},
      {true, 3, true, {k, 1, k, k, k}, 3},
      {true, 3, false, {k, 1, k, k, k}, 3},
      {true, 4, true, {1, 1, -1, -1, k}, 3},
      {true, 4, false, {1, 1, k, k, k}, 3},
      {true, 0, true, {k, k, k, k, k}, 3},
      {true, 5, false, {k, k, k, k, k}, 3},
      {true, -1, true, {k, k, k, k, k}, 3},
      // No stored policy: name 2 whatever the mode.
      {false, 1, true, {1, k, -1, k, 1}, 2},
      {false, 4, false, {0, k, 0, k, 1}, 2},
      {false, 0, true, {1, k, -1, k, 1}, 2},
  };
  for (const Case& c : cases) {
    RaterSharedBlock block;
    block.handOver1() = block.handOver2() = block.handOver3() = block.handOver4() = k;
    block.classRefreshDone() = k;
    // Switches in the block are BASIC truth values: -1 for true, 0 for false.
    block.isTransaction3 = c.transaction3 ? -1 : 0;
    EXPECT_EQ(SetHandOverValues(block, c.stored, c.mode), c.name)
        << c.stored << " mode " << c.mode << " t3 " << c.transaction3;
    EXPECT_EQ(Of(block), c.expected) << c.stored << " mode " << c.mode << " t3 " << c.transaction3;
  }
}

TEST(HandOverTest, PolicyFileNamesFromRegionAndSuffix) {
  RaterSharedBlock block;
  block.drivePrefixes[1] = "D:";
  block.regionStrings[8] = "AB";
  block.regionStrings[12] = "3";
  block.regionStrings[16] = "2";
  block.parameterStrings[0] = "001.GL";
  MakePolicyFileNames(block, true);
  EXPECT_EQ(block.transactionCode, 3);
  EXPECT_EQ(block.isTransaction3, -1);
  EXPECT_EQ(block.labelMode, 2);
  // Drive prefix, "G", region string 8 and the parameter string are joined; the region file has
  // "RGN" in place of "G" and the region string.
  EXPECT_EQ(block.policyFileName, "D:GAB001.GL");
  EXPECT_EQ(block.regionFileName, "D:RGN001.GL");
  EXPECT_EQ(block.thirdWorksheetRow, -1);
  block.regionStrings[12] = "5";
  MakePolicyFileNames(block, true);
  EXPECT_EQ(block.isTransaction3, 0);
  block.regionStrings[12] = " ";
  MakePolicyFileNames(block, true);
  EXPECT_EQ(block.transactionCode, 0);
  // A build without the switch leaves it as the block holds it.
  block.thirdWorksheetRow = 0;
  MakePolicyFileNames(block, false);
  EXPECT_EQ(block.thirdWorksheetRow, 0);
  EXPECT_EQ(block.policyFileName, "D:GAB001.GL");
}

TEST(HandOverTest, LossCostMarkerAndVal) {
  struct Case {
    const char* name5;
    bool marked;
  };
  // The character just before ".OC" decides: O and L are unmarked, P, Z and p are marked. A name
  // without ".OC", or with nothing before it, is unmarked.
  const Case cases[] = {
      {"NYGLP.OC1   ", true},  {"NYGLO.OC1   ", false}, {"NYGLL.OC1   ", false},
      {"NYGLZ.OCX   ", true},  {".OC         ", false}, {"NYGL.DAT    ", false},
      {"            ", false}, {"AP.OC.OC    ", true},  {"p.OC", true},
  };
  for (const Case& c : cases) EXPECT_EQ(LossCostMarked(c.name5), c.marked) << c.name5;
}

// The transaction code and label mode are VAL of region strings 12 and 16,
// as the runtime reads it: C library forms give no transaction 3.
TEST(HandOverTest, RegionCodesReadAsVal) {
  struct Case {
    const char* text;
    std::int16_t value;
  };
  // VAL skips blanks, takes D as an exponent and stops at the first character that does not fit.
  // Halves round to the even number, so 2.5 gives 2 but 3.5 gives 4.
  const Case cases[] = {
      {"3", 3},   {"0x3", 0}, {" 1 2", 12}, {"1D1", 10}, {"INF", 0},
      {"nan", 0}, {"2.5", 2}, {"3.5", 4},   {"-3", -3},  {"3X", 3},
  };
  for (const Case& c : cases) {
    RaterSharedBlock block;
    block.regionStrings[12] = c.text;
    block.regionStrings[16] = c.text;
    MakePolicyFileNames(block, true);
    EXPECT_EQ(block.transactionCode, c.value) << c.text;
    EXPECT_EQ(block.labelMode, c.value) << c.text;
    EXPECT_EQ(block.isTransaction3, c.value == 3 ? -1 : 0) << c.text;
  }
  RaterSharedBlock block;
  // 40000 is past 32767, the largest 16-bit integer, so the conversion must raise an error and not
  // wrap round.
  block.regionStrings[12] = "40000";
  EXPECT_EQ(platform::CodeOf([&] { MakePolicyFileNames(block, true); }),
            platform::dos_error::kOverflow);
}

}  // namespace
}  // namespace zq::glrate
