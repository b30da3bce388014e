// The re-rating pass of General Liability: the main sequence, whose steps
// each build's settings name (New York's is RaterMainNY), its start-up and
// the hand-over.
// The steps live in several sources, one per concern: settings_loaders.cpp,
// region_loader.cpp, revision_lookup.cpp and main_sequence.cpp.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "glrate/build_settings.hpp"
#include "glrate/pass_step.hpp"
#include "glrate/policy_pass_inputs.hpp"
#include "glrate/program_data.hpp"
#include "glrate/rater_shared_block.hpp"
#include "platform/chain.hpp"
#include "platform/record_file.hpp"
#include "platform/screen.hpp"

namespace zq::glrate {

// The chain at the end of the pass: platform::ChainTo in the program;
// tests record what would be handed over.
// The program comes as its DOS path and as the host file that
// ResolveSystemProgram found for it.
using ChainFunction = std::function<void(
    std::string_view dosProgramPath, const std::filesystem::path& hostProgram,
    const platform::HandOverBlock& block, std::span<const platform::HandedOverFile> files)>;

// File numbers the chained program receives. They must not change: the
// programs named in the revision record find the files under them.
inline constexpr int kPolicyFileNumber = 2;
inline constexpr int kMultiplierFileNumber = 4;
inline constexpr std::size_t kPolicyRecordLength = 640;
inline constexpr std::size_t kMultiplierRecordLength = 384;

// The four messages of the loss-cost check.
inline constexpr std::string_view kRevisionNotFound = "LOSS COST MULTIPLIER REVISION NOT FOUND";
inline constexpr std::string_view kRevisionFileNotFound =
    "LOSS COST MULTIPLIER REVISION FILE NOT FOUND";
inline constexpr std::string_view kMultiplierFileNotFound = "LOSS COST MULTIPLIER FILE NOT FOUND";
inline constexpr std::string_view kNoGeneralLiability =
    "LOSS COST MULTIPLIER FILE DOES NOT CONTAIN GENERAL LIABILITY MULTIPLIERS";

// True when the character just before the first ".OC" of revision name 5
// sorts after "O". A name without ".OC", or with it at its start, marks no
// loss-cost rating.
bool LossCostMarked(std::string_view name5);

// Steps 22 and 23: the hand-over values by stored policy, transaction and
// hand-over mode. Returns the revision file name to chain to (2 or 3).
int SetHandOverValues(RaterSharedBlock& block, bool storedPolicy, int handOverMode);

// Sets transactionCode, isTransaction3 (unless the build has none: GLRB1-C
// leaves it as the block holds it), the label mode, policyFileName,
// regionFileName and, in a build that has the switch, thirdWorksheetRow.
void MakePolicyFileNames(RaterSharedBlock& block, bool thirdWorksheetRowSwitch,
                         bool setsTransaction3 = true);

struct LimitFactorState;

class RaterPass {
 public:
  RaterPass(platform::Console& console, ChainFunction chain,
            const BuildSettings& settings = kGlra1Settings);

  // The steps the build's settings name, in their order, each under the
  // error handler. Returns the exit status when the pass ends through the
  // error handler or a script that ran out; after a chain it returns only
  // when the chain function does (tests).
  int Run(bool receiveHandOver = false);
  // What the last error said, for the log behind the screen.
  const std::string& errorDetail() const { return errorDetail_; }

  const BuildSettings& settings() const { return settings_; }
  RaterSharedBlock& block() { return block_; }
  const RaterSharedBlock& block() const { return block_; }
  int step() const { return CurrentStep(); }
  const platform::RecordFile& policyFile() const { return policyFile_; }
  const platform::RecordFile& multiplierFile() const { return multiplierFile_; }
  int handOverMode() const { return handOverMode_; }

  // One step of the main sequence. Each raises DosError.
  void RunStep(MainStep step);
  void LoadWorkFile();
  void ReadCompanyProfileRecords();
  void LoadParameterFile();
  void ReadRegionFile();
  void ReadRevisionRecord();
  void CheckLossCostMultipliers();
  // Step 16 and step 17: the revision's rating tables, the program data tables.
  void LoadRatingTables();
  void ReadDataTables();
  void RefreshPolicyFile();
  void HandOverAndChain();

 private:
  void Step(int number) { MarkStep(number); }
  // Runs one step under the error handler: a printer error lets the pass
  // go on after it, every other error ends the pass.
  void Guarded(const std::function<void()>& step);
  void LossCostMiss(std::string_view message);
  const std::array<std::int16_t, 7>& ProductRow() const;
  int LineOfBusiness() const { return block_.parameterIntegers[3]; }

  platform::Console& console_;
  ChainFunction chain_;
  // The build this program is: fixed when it is built.
  const BuildSettings& settings_;
  RaterSharedBlock block_;
  platform::RecordFile policyFile_;
  platform::RecordFile multiplierFile_;
  int handOverMode_ = 0;
  // What the pass over the policy work file reads besides the block, and
  // the policy-level factor steps it runs.
  PolicyPassTables passTables_;
  PolicyLevelSteps levelSteps_;
  std::shared_ptr<LimitFactorState> limitState_;
  // The program data, read on from item 1 by the start-up table steps.
  ProgramDataReader programData_;
  std::string errorDetail_;
};

// The program: the pass of one build on the process's console, chaining
// for real. RaterMainNY is the New York build's.
int RaterMain(const BuildSettings& settings);
int RaterMainNY();

}  // namespace zq::glrate
