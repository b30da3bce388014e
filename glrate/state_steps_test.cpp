/*
 * Checks the state steps directly on small hand-made records, without running a whole pass. Most
 * tests build manual lines with the Manual helper, run one step and compare labels and amounts
 * with the expected or earlier ones. The test of the clearing step goes through the packed form
 * instead: it packs a record, changes the buffer and unpacks it again, so the step's byte offsets
 * are checked against the real record layout.
 */
#include "glrate/state_steps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/coding.hpp"

namespace zq::glrate {
namespace {

constexpr std::string_view kWestVirginia = "West Virginia Policy Surcharge";

// Pads to the full label width because the tests compare whole strings; an unpadded text would
// differ from a stored label by its trailing blanks.
std::string Label(std::string_view text) {
  std::string label(text);
  label.resize(kManualLabelWidth, ' ');
  return label;
}

// Manual lines from (label, amount 0) pairs; amounts 1 and 2 are made from
// amount 0 so that a moved line is recognisable by all three.
formats::ManualLinesRecord Manual(const std::vector<std::pair<std::string, float>>& lines) {
  formats::ManualLinesRecord m;
  // Lines that the caller does not list must be blank to count as free, since the shift stops at
  // the first such line.
  for (auto& label : m.manualLabels) label = Label("");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    m.manualLabels[i] = Label(lines[i].first);
    m.manualReals[i] = {lines[i].second, lines[i].second + 1, lines[i].second + 2};
  }
  return m;
}

TEST(ReserveSurchargeLine, MovesLinesDownToTheFirstFreeOne) {
  formats::ManualLinesRecord m =
      Manual({{"Fire Legal", 150}, {"Line one", 10}, {"Line two", 20}, {"Line three", 30}});
  m.manualLabels[5] = Label("Beyond the free line");
  m.manualReals[5] = {55, 56, 57};
  ReserveSurchargeLine(m, kWestVirginia);

  // Line 0 keeps the other coverage's label with zero amounts; line 1 holds
  // the old line 0.
  EXPECT_EQ(m.manualLabels[0], Label("Fire Legal"));
  EXPECT_EQ(m.manualReals[0], (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(m.manualLabels[1], Label("Fire Legal"));
  EXPECT_EQ(m.manualReals[1], (std::array<float, 3>{150, 151, 152}));
  EXPECT_EQ(m.manualLabels[2], Label("Line one"));
  EXPECT_EQ(m.manualLabels[4], Label("Line three"));
  EXPECT_EQ(m.manualReals[4], (std::array<float, 3>{30, 31, 32}));
  // Lines behind the free line stay.
  EXPECT_EQ(m.manualLabels[5], Label("Beyond the free line"));
  EXPECT_EQ(m.manualReals[5], (std::array<float, 3>{55, 56, 57}));
}

// There is no eleventh line in the record: with all ten in use the former
// line 9 is lost, as the quote program expects line 0 to be the surcharge.
TEST(ReserveSurchargeLine, AllTenLinesInUseLosesLineNine) {
  std::vector<std::pair<std::string, float>> lines;
  for (int i = 0; i < kManualLineCount; ++i) {
    lines.push_back({"Coverage " + std::to_string(i), static_cast<float>(100 + i)});
  }
  formats::ManualLinesRecord m = Manual(lines);
  ReserveSurchargeLine(m, kWestVirginia);

  EXPECT_EQ(m.manualLabels[0], Label("Coverage 0"));
  EXPECT_EQ(m.manualReals[0], (std::array<float, 3>{0, 0, 0}));
  for (int e = 1; e < kManualLineCount; ++e) {
    EXPECT_EQ(m.manualLabels[e], Label("Coverage " + std::to_string(e - 1))) << e;
    EXPECT_EQ(m.manualReals[e][0], static_cast<float>(100 + e - 1)) << e;
  }
  for (const std::string& label : m.manualLabels) EXPECT_NE(label, Label("Coverage 9"));
}

TEST(ReserveSurchargeLine, LeavesTheLinesAloneWhenLineZeroNeedsNoRoom) {
  struct Case {
    const char* name;
    std::string label0;
    float amount0;
  };
  // Each case meets one of the two conditions for an early return: the first two by the label's
  // leading characters, whatever follows them, the third by the zero amount alone.
  const Case cases[] = {
      {"the surcharge label", "West Virginia Policy Surcharge", 150},
      {"the surcharge label with more behind it", "West Virginia Policy Surcharge 1994", 12},
      {"another label without an amount", "Fire Legal", 0},
  };
  for (const Case& c : cases) {
    formats::ManualLinesRecord m = Manual({{c.label0, c.amount0}, {"Line one", 10}});
    const formats::ManualLinesRecord before = m;
    ReserveSurchargeLine(m, kWestVirginia);
    EXPECT_EQ(m.manualLabels, before.manualLabels) << c.name;
    EXPECT_EQ(m.manualReals, before.manualReals) << c.name;
  }
}

TEST(ManualLineFree, NeedsABlankLabelAndNoAmount) {
  formats::ManualLinesRecord m = Manual({{"", 0.5f}, {"X", 0}, {"", 0}});
  EXPECT_FALSE(ManualLineFree(m, 0));
  EXPECT_FALSE(ManualLineFree(m, 1));
  EXPECT_TRUE(ManualLineFree(m, 2));
  // So a blank line with an amount is moved like any other line.
  ReserveSurchargeLine(m, kWestVirginia);  // line 0 has no surcharge label but amount 0.5
  EXPECT_EQ(m.manualReals[1][0], 0.5f);
  EXPECT_EQ(m.manualLabels[2], Label("X"));
  EXPECT_EQ(m.manualLabels[3], Label(""));
}

TEST(RewriteHigaLabel, NewLabelKeepsTheOldTail) {
  // The old label is 14 characters long, so the kept tail starts with the blank before 94. 34 + 3
  // gives 37 characters, and padding blanks fill the rest.
  formats::ManualLinesRecord m = Manual({{"HIGA Surcharge 94", 80}});
  RewriteHigaLabel(m);
  EXPECT_EQ(m.manualLabels[0], Label("Hawaii Ins. Guar. Assoc. Surcharge 94"));
  EXPECT_EQ(m.manualLabels[0].size(), kManualLabelWidth);
  EXPECT_TRUE(IsSurchargeLabel(m.manualLabels[0], kHawaiiSurchargeLabel));
  // Then it counts as the surcharge line: nothing moves.
  const formats::ManualLinesRecord before = m;
  ReserveSurchargeLine(m, kHawaiiSurchargeLabel);
  EXPECT_EQ(m.manualReals, before.manualReals);

  // Shares only its first five characters with the old label; the comparison needs all 14, so the
  // line stays.
  formats::ManualLinesRecord other = Manual({{"HIGA Assessment", 80}});
  RewriteHigaLabel(other);
  EXPECT_EQ(other.manualLabels[0], Label("HIGA Assessment"));
}

TEST(ClearCarriedSurchargeLine, BlanksLineZeroOnlyForAYesAnswer) {
  formats::ManualLinesRecord m = Manual({{"West Virginia Policy Surcharge", 75}, {"Other", 5}});
  // The packed record is kept as a reference, and each call below works on its own copy of it.
  const formats::PolicyRecordBuffer stored = formats::Pack7800Record(m);

  formats::PolicyRecordBuffer buffer = stored;
  std::int16_t answer = kAnswerYes;
  ClearCarriedSurchargeLine(buffer, answer);
  EXPECT_EQ(answer, kAnswerNo);
  formats::ManualLinesRecord cleared;
  formats::Unpack7800Record(buffer, cleared);
  EXPECT_EQ(cleared.manualLabels[0], Label(""));
  EXPECT_EQ(cleared.manualReals[0], (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(cleared.manualLabels[1], Label("Other"));
  // Only bytes 3-54 change.
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // The index counts from zero, so bytes 3-54 are indexes 2 to 53: 40 label characters and three
    // amounts of four bytes.
    if (i < 2 || i >= 54) {
      EXPECT_EQ(buffer[i], stored[i]) << i;
    }
  }

  for (std::int16_t other : {std::int16_t{0}, kAnswerNo}) {
    formats::PolicyRecordBuffer untouched = stored;
    std::int16_t a = other;
    ClearCarriedSurchargeLine(untouched, a);
    EXPECT_EQ(untouched, stored);
    EXPECT_EQ(a, other);
  }
}

TEST(ConvertClaimsMadePolicy, SetsOccurrenceAndTwoHandOverBits) {
  std::int16_t policyType = kClaimsMade;
  std::int16_t handOver3 = 0;
  ConvertClaimsMadePolicy(policyType, handOver3);
  EXPECT_EQ(policyType, kOccurrence);
  // Bit 0 is 1 and bit 6 is 64, together 0x41.
  EXPECT_EQ(handOver3, 0x41);

  // Starting from 4 rather than 0 shows that an occurrence policy neither gains the two bits nor
  // has the value reset.
  policyType = kOccurrence;
  handOver3 = 4;
  ConvertClaimsMadePolicy(policyType, handOver3);
  EXPECT_EQ(policyType, kOccurrence);
  EXPECT_EQ(handOver3, 4);
}

}  // namespace
}  // namespace zq::glrate
