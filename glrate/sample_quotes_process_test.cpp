// Every stored quote of the bundled sample, one after another on the one
// installation: the quote program starts the quote's pass, which finds the
// quote's own revision and multipliers, refreshes its policy in its build's
// forms and chains back with its family's block layout.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <variant>

#include "fixtures/sample_installation.hpp"
#include "fixtures/texas_quote.hpp"
#include "formats/coding.hpp"
#include "formats/policy_work_file.hpp"
#include "formats/single_module_policy_records.hpp"
#include "glrate/build_settings.hpp"
#include "glrate/sample_process_test_support.hpp"
#include "glrate/state_steps.hpp"
#include "platform/program_runner.hpp"

namespace zq::glrate {
namespace {

constexpr std::size_t kLineFlagsOffset = 617;  // bytes 618-619 of a coverage line

const BuildSettings* SettingsOf(std::string_view build) {
  for (const BuildSettings* settings : kAllBuildSettings) {
    if (settings->dosName == build) return settings;
  }
  return nullptr;
}

const formats::ManualLinesRecord* Manual(const formats::PolicyWorkFile& file) {
  for (const auto& record : file.records) {
    if (const auto* m = std::get_if<formats::ManualLinesRecord>(&record)) return m;
  }
  return nullptr;
}

std::string Label(std::string_view text) {
  std::string label(text);
  label.resize(kManualLabelWidth, ' ');
  return label;
}

// Rates a stored quote with a pass and checks what it left: the chain
// back with the block of the build's family, the quote's own revision and
// multipliers found, and the refreshed policy in the build's forms.
void RateQuote(const fixtures::SampleInstallation& sample, const fixtures::StoredQuote& quote,
               const BuildSettings& settings, const std::string& program) {
  const std::filesystem::path policyPath = sample.HostPath("D:" + quote.PolicyFileName());
  const formats::PolicyWorkFile stored =
      formats::DecodePolicyWorkFile(platform::ReadWholeFile(policyPath), true);
  const std::string logName = "QUOTE" + std::string(quote.suffix);
  ASSERT_EQ(platform::RunCommandLine("C:QUOTE.EXE " + std::string(quote.suffix) + " 1 " + program +
                                     " >" + logName),
            0);
  const std::string log = ReadText(sample.HostPath("C:\\ZQ\\" + logName));
  EXPECT_NE(log.find("QUOTE: stored quote " + std::string(quote.suffix) +
                     ", hand-over mode 1; starting " + program + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("QUOTE: received the chain from the re-rating pass\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(BlockLayoutLine(settings)), std::string::npos) << log;
  // The region file led the pass to the quote's own revision and to its
  // state's multipliers.
  EXPECT_NE(log.find("  revision id       " + std::string(quote.revisionId) + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("  policy files      D:" + quote.PolicyFileName() +
                     ", D:" + quote.RegionFileName() + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(
      log.find("  loss-cost rating  1 (revision marks it: " +
               std::to_string(settings.forms.keepsLossCostRevision ? 1 : 0) + ", multiplier file " +
               fixtures::SampleMultiplierFileName(quote.stateCode) + ")\n"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("slot 148 \"" + StateQuestionOf(settings) + "\""), std::string::npos) << log;
  EXPECT_EQ(log.find("  worksheet rows    two") != std::string::npos,
            !settings.forms.thirdWorksheetRowSwitch)
      << log;
  EXPECT_NE(log.find("  the block's policy values agree with file #2\n"), std::string::npos) << log;

  // The refreshed policy, in the build's forms.
  const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(policyPath);
  const formats::PolicyWorkFile policy = formats::DecodePolicyWorkFile(bytes, true);
  EXPECT_EQ(policy.header.revisionId, quote.revisionId);
  EXPECT_EQ(platform::TrimRight(policy.header.fileBaseName), quote.PolicyFileName());
  // Only the newest codec writes the line flags.
  bool anyLine = false;
  for (std::size_t at = formats::kPolicyRecordSize; at < bytes.size();
       at += formats::kPolicyRecordSize) {
    if (!formats::IsCoverageLineType(formats::DecodeInt16(&bytes[at]))) continue;
    anyLine = true;
    const bool blank =
        bytes[at + kLineFlagsOffset] == ' ' && bytes[at + kLineFlagsOffset + 1] == ' ';
    EXPECT_EQ(blank, settings.forms.coverageLines != CoverageLineForm::kWithLineFlags) << at;
  }
  EXPECT_TRUE(anyLine);

  // Manual line 0 and the state question's answer.
  const formats::ManualLinesRecord* before = Manual(stored);
  const formats::ManualLinesRecord* after = Manual(policy);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  const std::int16_t answerBefore = stored.header.headerInts[kSurchargeAnswerInt];
  const std::int16_t answer = policy.header.headerInts[kSurchargeAnswerInt];
  const bool storedSurcharge = !quote.manualLine0Label.empty();
  EXPECT_EQ(answerBefore, storedSurcharge ? kAnswerYes : 0);
  if (settings.SurchargeBuild()) {
    // The state's own surcharge line stays on line 0; the coverage
    // behind it is not moved down.
    if (storedSurcharge) {
      EXPECT_EQ(quote.manualLine0Label, settings.surchargeLabel);
      EXPECT_EQ(after->manualLabels[0], Label(settings.surchargeLabel));
      EXPECT_EQ(after->manualLabels[1], before->manualLabels[1]);
    }
    if (settings.resetSurchargeAnswer) {
      // New Jersey: the assessment is asked again on the next rating.
      EXPECT_EQ(after->manualReals[0][0], 0.0f);
      EXPECT_EQ(answer, kAnswerNo);
    } else {
      EXPECT_EQ(answer, answerBefore);
    }
  } else if (settings.manualLines == ManualLineHandling::kTexasFields) {
    // Texas: the Texas fields of the record are written back as read.
    EXPECT_EQ(formats::TexasManualFieldsOf(*before), fixtures::TexasQuoteManualFields());
    EXPECT_EQ(formats::TexasManualFieldsOf(*after), fixtures::TexasQuoteManualFields());
    EXPECT_EQ(after->manualLabels[0], before->manualLabels[0]);
  } else if (settings.manualLines == ManualLineHandling::kStoredFirstAmount) {
    // The line stays where it is; its first amount goes on as stored
    // before transaction 4.
    EXPECT_EQ(after->manualLabels[0], before->manualLabels[0]);
    EXPECT_EQ(after->manualReals[0][0], before->manualReals[0][0]);
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f",
                  quote.transactionCode < "4" ? quote.manualLine0Amount : 0.0);
    EXPECT_NE(log.find(std::string("  stored surcharge  ") + amount + "\n"), std::string::npos)
        << log;
  } else if (settings.manualLines == ManualLineHandling::kCarriedLineCleared && storedSurcharge) {
    // A surcharge line another state's build left is cleared.
    EXPECT_EQ(after->manualLabels[0], Label(""));
    EXPECT_EQ(after->manualReals[0][0], 0.0f);
    EXPECT_EQ(answer, kAnswerNo);
  } else {
    EXPECT_EQ(after->manualLabels[0], before->manualLabels[0]);
    EXPECT_EQ(after->manualReals[0][0], before->manualReals[0][0]);
    EXPECT_EQ(answer, answerBefore);
  }
}

using SampleQuotesProcessTest = SampleProcessTest;

TEST_F(SampleQuotesProcessTest, EachStoredQuoteIsRefreshedByItsOwnBuild) {
  // The files of every quote as they stand before its pass.
  std::map<std::string, std::vector<std::uint8_t>> files;
  const auto quoteFiles = [&](const fixtures::StoredQuote& q) {
    return std::array{q.PolicyFileName(), q.RegionFileName()};
  };
  for (const fixtures::StoredQuote& q : fixtures::kSampleStoredQuotes) {
    for (const std::string& name : quoteFiles(q)) {
      files[name] = platform::ReadWholeFile(sample_.HostPath("D:" + name));
    }
  }
  for (const fixtures::StoredQuote& quote : fixtures::kSampleStoredQuotes) {
    SCOPED_TRACE(std::string(quote.suffix) + " " + std::string(quote.build));
    const BuildSettings* found = SettingsOf(quote.build);
    ASSERT_NE(found, nullptr);
    const BuildSettings& settings = *found;
    EXPECT_FALSE(settings.testTarget) << "a stored quote is for a delivered build";
    EXPECT_EQ(settings.stateCode, quote.stateCode);
    EXPECT_EQ(settings.ReadsCodeFactorFile(), quote.newYorkTables);
    EXPECT_EQ(settings.forms.limitLists == LimitListForm::kEveryName, quote.everyLimitList);

    RateQuote(sample_, quote, settings, quote.PassProgram());
    // The pass rewrote its own quote's files and no other's.
    for (const fixtures::StoredQuote& q : fixtures::kSampleStoredQuotes) {
      for (const std::string& name : quoteFiles(q)) {
        std::vector<std::uint8_t> now = platform::ReadWholeFile(sample_.HostPath("D:" + name));
        if (&q == &quote) {
          EXPECT_NE(now, files[name]) << name;
          files[name] = std::move(now);
        } else {
          EXPECT_EQ(now, files[name]) << name;
        }
      }
    }
  }
}

// The earlier releases of a deliverable, test programs, rate the stored
// quote of their deliverable.
TEST_F(SampleQuotesProcessTest, EachTestBuildRefreshesItsDeliverablesQuote) {
  const std::filesystem::path testPrograms =
      std::filesystem::path(platform::EnvironmentValue("ZQ_BUILD_DIR")) / "test-programs";
  for (const BuildSettings* settings : kAllBuildSettings) {
    if (!settings->testTarget) continue;
    const std::string program = std::string(settings->dosName) + ".EXE";
    SCOPED_TRACE(program);
    const std::string_view deliverable = settings->dosName.substr(0, settings->dosName.find('-'));
    const fixtures::StoredQuote* quote = nullptr;
    for (const fixtures::StoredQuote& q : fixtures::kSampleStoredQuotes) {
      if (q.build == deliverable) quote = &q;
    }
    ASSERT_NE(quote, nullptr) << deliverable;
    std::filesystem::copy_file(testPrograms / program, sample_.HostPath("C:\\ZQ\\" + program));
    RateQuote(sample_, *quote, *settings, program);
  }
}

}  // namespace
}  // namespace zq::glrate
