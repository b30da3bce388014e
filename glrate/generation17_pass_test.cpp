// The generation-17 builds end to end on a sample installation made for
// each: where they differ from generation 18 (the block layout, the line
// table of 201 entries, the line-change words, the older codec and loader
// forms) and that their forms give the records they should.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures/sample_installation.hpp"
#include "formats/coding.hpp"
#include "formats/policy_work_file.hpp"
#include "glrate/factor_selection.hpp"
#include "glrate/numerics.hpp"
#include "glrate/rater_pass.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"

namespace zq::glrate {
namespace {

constexpr std::size_t kLineFlagsOffset = 617;  // bytes 618-619 of a coverage line

// What one run leaves behind. `block` keeps its defaults unless the pass chained, so tests check
// `chained` before reading it.
struct PassRun {
  int status = -1;
  bool chained = false;
  RaterSharedBlock block;
  std::vector<std::uint8_t> storedPolicy;
  std::vector<std::uint8_t> policy;
};

using Damage = std::function<void(formats::PolicyWorkFile&)>;

// Builds a sample installation for the build, optionally alters its policy, runs the pass and
// returns the results as bytes and values, so that nothing refers to the temporary directory
// afterwards.
PassRun RunBuild(const BuildSettings& build, const Damage& damage = {}) {
  platform::TempDir dir;
  fixtures::SampleOptions options;
  options.quotes = {fixtures::SingleBuildQuote(build.dosName, build.stateCode, build.state,
                                               build.ReadsCodeFactorFile(), false)};
  const fixtures::SampleInstallation sample =
      fixtures::BuildSampleInstallation(dir.path(), options);
  // The drive table and ZQD are shared settings that the next run overwrites, so they must be set
  // before the pass starts.
  platform::Drives() = sample.drives;
  platform::SetEnvironment("ZQD", "C:");
  // Puts an ordinary host program in the place of QUOTE.EXE; the callback below starts nothing and
  // only records the hand-over.
  std::filesystem::copy_file("/bin/true", sample.HostPath("C:\\ZQ\\QUOTE.EXE"));
  const std::filesystem::path policyPath = sample.HostPath("D:\\G01.001");
  if (damage) {
    formats::PolicyWorkFile file =
        formats::DecodePolicyWorkFile(platform::ReadWholeFile(policyPath), true);
    damage(file);
    platform::ReplaceFile(policyPath, formats::EncodePolicyWorkFile(file, true));
  }

  PassRun run;
  // Read after the damage, so a test that expects an untouched policy compares with the altered
  // file and not with the sample.
  run.storedPolicy = platform::ReadWholeFile(policyPath);
  // One Return is enough for the error screen, which waits for a single key when a pass fails.
  platform::Console console(platform::MakeScriptBackend(platform::ParseKeyScript("\n"), ""));
  RaterPass pass(
      console,
      [&](std::string_view, const std::filesystem::path&, const platform::HandOverBlock& block,
          std::span<const platform::HandedOverFile>) {
        run.chained = true;
        // As the quote program reads it: any layout it knows.
        run.block = RaterSharedBlock::Decode(block.Bytes());
      },
      build);
  run.status = pass.Run();
  run.policy = platform::ReadWholeFile(policyPath);
  return run;
}

// The record numbers of the coverage lines in the file's bytes.
std::vector<std::size_t> CoverageLineOffsets(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::size_t> offsets;
  // Collects byte offsets. The search starts at the second record, reads the type from the first
  // two bytes of each and ignores an incomplete record at the end; a file of one record gives an
  // empty list.
  for (std::size_t at = formats::kPolicyRecordSize; at + formats::kPolicyRecordSize <= bytes.size();
       at += formats::kPolicyRecordSize) {
    if (formats::IsCoverageLineType(formats::DecodeInt16(&bytes[at]))) offsets.push_back(at);
  }
  return offsets;
}

// GLRB1-C is not in this list because it hands on the single-module layout; it has its own test
// below.
const std::array<const BuildSettings*, 4> kGeneration17 = {&kGlrb1Settings, &kGlrb1BSettings,
                                                           &kGlrb2Settings, &kGlrb3Settings};

TEST(Generation17Passes, EachBuildHandsOnItsLayoutAndWritesItsForms) {
  for (const BuildSettings* build : kGeneration17) {
    SCOPED_TRACE(build->dosName);
    const PassRun run = RunBuild(*build);
    ASSERT_EQ(run.status, platform::kExitNormal);
    ASSERT_TRUE(run.chained);
    const RaterSharedBlock& b = run.block;
    EXPECT_EQ(b.layout, kGeneration17Layout);
    EXPECT_EQ(b.lineChangeWords,
              (std::array<std::string, 4>{"Unchanged", "Added", "Amended", "Deleted"}));
    EXPECT_EQ(b.overrideSwitch, 0);
    // The sample's rate-reduction file ends with the keyword: only the
    // newest form reads it.
    EXPECT_EQ(b.rateReductionTables.rateReductionEnabled != 0,
              build->forms.rateReduction == RateReductionForm::kWithKeyword);
    // The line flags: written by the newest codec only.
    const std::vector<std::size_t> lines = CoverageLineOffsets(run.policy);
    // Without this check, a policy with no coverage lines would pass the loop below untested.
    ASSERT_FALSE(lines.empty());
    for (const std::size_t at : lines) {
      const bool blank =
          run.policy[at + kLineFlagsOffset] == ' ' && run.policy[at + kLineFlagsOffset + 1] == ' ';
      // Both flag bytes must be blank in the older forms, and at least one must be filled in the
      // form with line flags.
      EXPECT_EQ(blank, build->forms.coverageLines != CoverageLineForm::kWithLineFlags)
          << "record at " << at;
    }
  }
}

// GLRB1-C on the sample: GLRC1's family layout and record forms, with no
// third-row switch and no isTransaction3 of its own.
TEST(Generation17Passes, TheEarliestCountrywideBuildHandsOnTheSingleModuleLayout) {
  const PassRun run = RunBuild(kGlrb1CSettings);
  ASSERT_EQ(run.status, platform::kExitNormal);
  ASSERT_TRUE(run.chained);
  const RaterSharedBlock& b = run.block;
  EXPECT_EQ(b.layout, kSingleModuleLayout);
  EXPECT_EQ(b.lineChangeWords,
            (std::array<std::string, 4>{"Unchanged", "Added", "Amended", "Deleted"}));
  EXPECT_EQ(b.rateReductionTables.rateReductionEnabled, 0);
  EXPECT_EQ(b.thirdWorksheetRow, 0);
  EXPECT_EQ(b.isTransaction3, 0);
  EXPECT_NE(b.transactionCode, 0);
  EXPECT_EQ(b.startupTables.roundingBases[4], 1000.0f);
  EXPECT_EQ(b.promptTable.texts[154],
            "Does the \\1Louisiana Payroll Limitation Exception \\0Apply?");
  EXPECT_EQ(b.promptTable.columns[154][0], 0);
  EXPECT_EQ(b.promptTable.texts[148], "");
  const std::vector<std::size_t> lines = CoverageLineOffsets(run.policy);
  ASSERT_FALSE(lines.empty());
  for (const std::size_t at : lines) {
    const std::int16_t kind = formats::DecodeInt16(&run.policy[at + 4]);
    // The record type follows from the kind stored at byte offset 4: kind 2, for example, needs
    // type 7101 + 200 = 7301.
    EXPECT_EQ(formats::DecodeInt16(&run.policy[at]), 7101 + 100 * kind) << "record at " << at;
    // These eight bytes take in the two line-flag bytes at 617 and 618, so this build writes no
    // flags either.
    for (std::size_t p = 615; p < 623; ++p) EXPECT_EQ(run.policy[at + p], ' ') << at << " " << p;
  }
}

TEST(Generation17Passes, NebraskaWritesWhatTheEarlierCountrywideBuildWrites) {
  const PassRun earlier = RunBuild(kGlrb1BSettings);
  const PassRun nebraska = RunBuild(kGlrb3Settings);
  // Both runs must have succeeded before the comparison means anything, since two failed passes
  // could leave equal files as well.
  ASSERT_EQ(earlier.status, platform::kExitNormal);
  ASSERT_EQ(nebraska.status, platform::kExitNormal);
  EXPECT_EQ(nebraska.policy, earlier.policy);
  // Nebraska has no third-row switch: the block keeps what it had.
  EXPECT_EQ(nebraska.block.thirdWorksheetRow, 0);
  EXPECT_EQ(earlier.block.thirdWorksheetRow, -1);
}

// Renumbers the last coverage line and its secondary line.
Damage Renumber(std::int16_t lineNumber) {
  // The number is captured by value because the returned function runs later, inside RunBuild.
  return [lineNumber](formats::PolicyWorkFile& file) {
    formats::CoverageLineRecord* last = nullptr;
    for (auto& record : file.records) {
      if (auto* line = std::get_if<formats::CoverageLineRecord>(&record)) last = line;
    }
    // A failed assertion leaves only this lambda: the test is marked as failed, but RunBuild goes
    // on with the unchanged file.
    ASSERT_NE(last, nullptr);
    // The old number is saved before it is overwritten, because it is the only link to the
    // secondary records. If the last line was 3, secondaries holding 3 follow it to the new number
    // and the others stay.
    const std::int16_t old = last->lineInts[formats::kLineIndex];
    last->lineInts[formats::kLineIndex] = lineNumber;
    for (auto& record : file.records) {
      auto* secondary = std::get_if<formats::SecondaryLineRecord>(&record);
      if (secondary != nullptr && secondary->lineIndex == old) secondary->lineIndex = lineNumber;
    }
  };
}

TEST(Generation17Passes, ALineAbove200EndsThePassAndKeepsThePolicy) {
  for (const BuildSettings* build : kGeneration17) {
    SCOPED_TRACE(build->dosName);
    // A table of 201 entries has subscripts 0 to 200, so 201 is the first line number that does
    // not fit and 200 the last that does.
    const PassRun above = RunBuild(*build, Renumber(201));
    EXPECT_EQ(above.status, platform::kExitErrorHandler);
    EXPECT_FALSE(above.chained);
    // The pass must stop before it writes anything: the file is compared byte for byte.
    EXPECT_EQ(above.policy, above.storedPolicy);

    const PassRun highest = RunBuild(*build, Renumber(200));
    EXPECT_EQ(highest.status, platform::kExitNormal);
    ASSERT_TRUE(highest.chained);
    // The highest line must have reached the last slot of the table, not merely have been
    // accepted.
    EXPECT_NE(highest.block.lineTable[0][200], 0);
  }
  // Generation 18 holds the line.
  const PassRun generation18 = RunBuild(kGlra9Settings, Renumber(201));
  EXPECT_EQ(generation18.status, platform::kExitNormal);
  EXPECT_NE(generation18.block.lineTable[0][201], 0);
}

TEST(Generation17Factors, FlaggedProductsUnroundedAndTheFactorChoiceAsGeneration18) {
  formats::PolicyHeaderRecord header;
  header.furtherReals.fill(1.0f);
  header.furtherReals[0] = 1.1f;
  header.furtherReals[1] = 1.05f;
  header.furtherReals[4] = 1.07f;
  std::array<std::int16_t, 45> rateTableInts{};
  rateTableInts[24] = rateTableInts[25] = 0x03FF;  // every modifier
  for (const BuildSettings* build : kGeneration17) {
    SCOPED_TRACE(build->dosName);
    // Each build starts from a fresh copy, so products left by the one before cannot satisfy the
    // checks.
    formats::PolicyHeaderRecord h = header;
    ComputeModifierProducts(h, rateTableInts, build->unroundedFlaggedProducts);
    // 1.1 x 1.05 x 1.07 = 1.23585, which rounding to 3 decimals would make 1.236. The next check
    // rules that value out for the flagged product.
    EXPECT_NEAR(h.headerReals[24], 1.23585f, 1e-6f);
    EXPECT_NE(h.headerReals[24], 1.236f);
    EXPECT_EQ(h.headerReals[25], h.headerReals[24]);
    EXPECT_EQ(h.furtherReals[10], 1.236f) << "the plain product keeps its rounding";
  }
  // The override switch the block carries is 0: the choice is the
  // reference one.
  const std::int16_t overrideSwitch = RaterSharedBlock{}.overrideSwitch;
  // The entered -1.25 is kept against a table value of 1.0, gives way to 1.25 because the amounts
  // agree, and gives way to -1.0 because that table value is itself negative.
  EXPECT_EQ(ChooseFactor(-1.25f, 1.0f, overrideSwitch), -1.25f);
  EXPECT_EQ(ChooseFactor(-1.25f, 1.25f, overrideSwitch), 1.25f);
  EXPECT_EQ(ChooseFactor(-1.25f, -1.0f, overrideSwitch), -1.0f);
}

}  // namespace
}  // namespace zq::glrate
