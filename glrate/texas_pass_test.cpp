// The pass of the Texas single-module build GLRC5 over a stored policy: the
// Texas fields of the manual-coverage record handed on in the block and
// written back as they were read, and no progress line for a coverage line
// without a class code.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "fixtures/policy_fixture.hpp"
#include "formats/coding.hpp"
#include "formats/policy_work_file.hpp"
#include "formats/single_module_policy_records.hpp"
#include "glrate/policy_pass.hpp"
#include "glrate/rater_pass.hpp"
#include "glrate/stored_policy_block_test_support.hpp"
#include "platform/screen.hpp"

namespace zq::glrate {
namespace {

using formats::ManualLinesRecord;
using formats::PolicyWorkFile;


std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Bytes 523-637 of a stored 7800 record, each set and unlike its
// neighbours, with two of the Texas reals as plain numbers so that the
// negated one is easy to check.
formats::CarriedBytes<115> StoredTail() {
  formats::CarriedBytes<115> tail{};
  for (std::size_t i = 0; i < tail.size(); ++i) {
    tail[i] = static_cast<std::uint8_t>(0x41 + i * 37);
  }
  formats::EncodeReal(tail.data() + 4, 0.85f);  // the second Texas real
  formats::EncodeReal(tail.data() + 14 + 4 * 6, 999.0f);
  return tail;
}

class TexasPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareStoredPolicyBlock(block_, "TX0692");
    tables_.packageRowTable = {{{0, 0, 1, 0}, {6, 0, 3, 0}, {}, {}, {}, {}, {1, 0, 0, 0}}};
    for (auto& row : tables_.rateFactorTable3) row.fill(1.0f);
    tables_.savingWord = "Saving";
    tables_.readingWord = "Reading";
    options_.linesPerSubline = {2, 1, 1};
    block_.transactionCode = 2;
  }

  PolicyWorkFile Policy() {
    PolicyWorkFile file = fixtures::BuildPolicyWorkFile(options_);
    file.header.headerInts[31] = 1;  // the class refresh is done
    for (auto& record : file.records) {
      if (auto* manual = std::get_if<ManualLinesRecord>(&record)) manual->carriedTail = tail_;
    }
    return file;
  }

  PolicyWorkFile Run(const BuildSettings& build, const PolicyWorkFile& file, int handOverMode = 1,
                     platform::Screen* screen = nullptr) {
    tables_.build = &build;
    block_.layout = build.forms.blockLayout;
    PolicyWorkFile stored = file;
    PolicyPass pass(block_, tables_, handOverMode, screen);
    const PolicyFileImage refreshed =
        pass.Refresh(PolicyFileImage::FromBytes(formats::EncodePolicyWorkFile(stored, true)));
    return formats::DecodePolicyWorkFile(refreshed.Bytes(), true);
  }

  static const ManualLinesRecord& Manual(const PolicyWorkFile& file) {
    for (const auto& record : file.records) {
      if (const auto* m = std::get_if<ManualLinesRecord>(&record)) return *m;
    }
    throw std::runtime_error("no manual-coverage record");
  }

  RaterSharedBlock block_;
  PolicyPassTables tables_;
  fixtures::PolicyFixtureOptions options_;
  formats::CarriedBytes<115> tail_ = StoredTail();
};

TEST_F(TexasPassTest, TheTexasFieldsAreHandedOnAndWrittenBackByteForByte) {
  for (int handOverMode : {1, 3}) {
    SCOPED_TRACE(handOverMode);
    block_ = {};
    SetUp();
    const PolicyWorkFile after = Run(kGlrc5Settings, Policy(), handOverMode);
    const ManualLinesRecord& manual = Manual(after);
    // Bytes 523-576 as they were stored; what follows them stays blank, as
    // every build writes the record.
    EXPECT_TRUE(std::equal(tail_.begin(), tail_.begin() + formats::kTexasManualFieldsSize,
                           manual.carriedTail.begin()));
    for (std::size_t i = formats::kTexasManualFieldsSize; i < manual.carriedTail.size(); ++i) {
      EXPECT_EQ(manual.carriedTail[i], ' ') << 523 + i;
    }
    // The block holds them as read, but for element 6 of the row.
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(Bits(block_.texasManualReals[i]), Bits(formats::DecodeReal(tail_.data() + 4 * i)))
          << i;
    }
    EXPECT_EQ(block_.texasManualCode, formats::DecodeInt16(tail_.data() + 12));
    for (std::size_t i = 0; i < 10; ++i) {
      if (i == 6) continue;
      EXPECT_EQ(Bits(block_.texasManualRow[i]),
                Bits(formats::DecodeReal(tail_.data() + 14 + 4 * i)))
          << i;
    }
    EXPECT_EQ(block_.texasManualRow[6], -0.85f);
    // A second pass over the written record finds the same fields.
    const formats::TexasManualFields first = formats::TexasManualFieldsOf(manual);
    const PolicyWorkFile again = Run(kGlrc5Settings, after, handOverMode);
    EXPECT_EQ(formats::TexasManualFieldsOf(Manual(again)), first);
  }
}

TEST_F(TexasPassTest, OtherBuildsNeitherTakeNorKeepTheTexasFields) {
  block_.texasManualCode = 77;
  block_.texasManualRow[6] = 5.0f;
  const PolicyWorkFile after = Run(kGlrc4Settings, Policy());
  EXPECT_EQ(Manual(after).carriedTail, formats::BlankBytes<115>());
  // Values the build does not set stay as received.
  EXPECT_EQ(block_.texasManualCode, 77);
  EXPECT_EQ(block_.texasManualRow[6], 5.0f);
}

TEST_F(TexasPassTest, APolicyWithoutManualCoveragesLeavesTheTexasValuesAsReceived) {
  options_.manualLines = false;
  block_.texasManualReals = {1.0f, 2.0f, 3.0f};
  const PolicyWorkFile after = Run(kGlrc5Settings, Policy());
  for (const auto& record : after.records) {
    EXPECT_FALSE(std::holds_alternative<ManualLinesRecord>(record));
  }
  EXPECT_EQ(block_.texasManualReals, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
}

std::string ScreenText(const platform::Screen& screen) {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += screen.RowText(row) + "\n";
  return text;
}

std::size_t Occurrences(const std::string& text, std::string_view word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++n;
  }
  return n;
}

TEST_F(TexasPassTest, ALineWithoutAClassCodeIsRefreshedWithoutAProgressLine) {
  PolicyWorkFile stored = Policy();
  for (auto& record : stored.records) {
    if (auto* line = std::get_if<formats::CoverageLineRecord>(&record)) {
      if (line->lineInts[formats::kLineIndex] != 2) line->lineFactors[0] = 0.0f;
    }
  }
  platform::Screen texas;
  const PolicyWorkFile after = Run(kGlrc5Settings, stored, 1, &texas);
  // Only line 2 (class code 41622) shows, read and saved.
  const std::string shown = ScreenText(texas);
  EXPECT_EQ(Occurrences(shown, "Reading"), 1u) << shown;
  EXPECT_EQ(Occurrences(shown, "Saving"), 1u) << shown;
  EXPECT_NE(shown.find("Reading   2"), std::string::npos) << shown;

  // Every other build shows every line, and refreshes the lines as Texas
  // does.
  EXPECT_NE(block_.refreshSteps(), 0);
  platform::Screen other;
  const PolicyWorkFile reference = Run(kGlrc4Settings, stored, 1, &other);
  const std::string all = ScreenText(other);
  EXPECT_EQ(Occurrences(all, "Reading"), 4u) << all;
  EXPECT_EQ(Occurrences(all, "Saving"), 4u) << all;
  ASSERT_EQ(after.records.size(), reference.records.size());
  for (std::size_t i = 0; i < after.records.size(); ++i) {
    if (const auto* line = std::get_if<formats::CoverageLineRecord>(&after.records[i])) {
      EXPECT_EQ(*line, std::get<formats::CoverageLineRecord>(reference.records[i])) << i;
    }
  }
}

}  // namespace
}  // namespace zq::glrate
