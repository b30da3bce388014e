// The main sequence of the pass and its hand-over.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "glrate/error_handler.hpp"
#include "glrate/pass_step.hpp"
#include "glrate/policy_level_steps.hpp"
#include "glrate/policy_pass.hpp"
#include "glrate/prompt_field_table.hpp"
#include "glrate/rater_pass.hpp"
#include "glrate/rating_tables_loader.hpp"
#include "glrate/single_module_steps.hpp"
#include "platform/basic_number.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/program_runner.hpp"

namespace zq::glrate {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

// Ends the pass from inside a step with the program's exit status.
struct PassEnded {
  int status;
};

}  // namespace

bool LossCostMarked(std::string_view name5) {
  const std::size_t p = name5.find(".OC");
  if (p == std::string_view::npos || p == 0) return false;
  return static_cast<unsigned char>(name5[p - 1]) > static_cast<unsigned char>('O');
}

int SetHandOverValues(RaterSharedBlock& block, bool storedPolicy, int handOverMode) {
  const std::int16_t t3 = block.isTransaction3 != 0 ? -1 : 0;
  const std::int16_t one3 = t3 != 0 ? 1 : 0;
  if (!storedPolicy) {
    block.handOver1() = one3;
    block.handOver3() = t3;
    block.classRefreshDone() = 1;
    return 2;
  }
  switch (handOverMode) {
    case 1:
      block.handOver1() = one3;
      block.handOver3() = t3;
      block.handOver4() = t3;
      break;
    case 2:
      block.handOver1() = 1;
      if (t3 != 0) block.handOver3() = block.handOver4() = -1;
      break;
    case 3:
      block.handOver2() = 1;
      break;
    case 4:
      block.handOver1() = 1;
      block.handOver2() = 1;
      if (t3 != 0) block.handOver3() = block.handOver4() = -1;
      break;
    default:
      break;
  }
  return 3;
}

void MakePolicyFileNames(RaterSharedBlock& block, bool thirdWorksheetRowSwitch,
                         bool setsTransaction3) {
  block.transactionCode = platform::RoundToInt16(platform::BasicValue(block.regionStrings[12]));
  block.labelMode = platform::RoundToInt16(platform::BasicValue(block.regionStrings[16]));
  if (setsTransaction3) block.isTransaction3 = block.transactionCode == 3 ? -1 : 0;
  block.policyFileName =
      block.policyDrive() + "G" + block.regionStrings[8] + block.parameterStrings[0];
  block.regionFileName = block.policyDrive() + "RGN" + block.parameterStrings[0];
  if (thirdWorksheetRowSwitch) block.thirdWorksheetRow = -1;
}

RaterPass::RaterPass(platform::Console& console, ChainFunction chain, const BuildSettings& settings)
    : console_(console),
      chain_(std::move(chain)),
      settings_(settings),
      programData_(settings.forms.programData) {
  passTables_.build = &settings_;
  block_.layout = settings_.forms.blockLayout;
}

const std::array<std::int16_t, 7>& RaterPass::ProductRow() const {
  return block_.ProductRow(LineOfBusiness());
}

void RaterPass::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const DosError& e) {
    errorDetail_ = std::string(e.what()) + " (error " + std::to_string(e.code()) + " in step " +
                   std::to_string(CurrentStep()) + ")";
    const HandlerOutcome outcome =
        RaterErrorHandler(console_, block_, e.code(), CurrentStep(), settings_.forms.errorScreen);
    if (outcome == HandlerOutcome::kResume) return;
    throw PassEnded{platform::kExitErrorHandler};
  }
}

int RaterPass::Run(bool receiveHandOver) {
  try {
    try {
      if (receiveHandOver) {
        Guarded([&] {
          Step(0);
          platform::HandOver handOver = platform::ReceiveHandOver();
          if (handOver.block) {
            block_ = RaterSharedBlock::Decode(*handOver.block, settings_.forms.blockLayout);
          }
        });
      }
      for (const MainStep step : settings_.forms.mainSteps) {
        Guarded([&] { RunStep(step); });
      }
    } catch (const platform::UserBreak&) {
      // Ctrl-C at a prompt: the line below the screen says why the pass
      // ended (after an error, the error is what it names).
      if (errorDetail_.empty())
        errorDetail_ = "ended by Ctrl-C in step " + std::to_string(CurrentStep());
      return platform::kExitErrorHandler;
    } catch (const platform::ScriptExhausted&) {
      if (errorDetail_.empty())
        errorDetail_ = "the keys ran out in step " + std::to_string(CurrentStep());
      return platform::kExitScriptRanOut;
    }
  } catch (const PassEnded& ended) {
    return ended.status;
  }
  return platform::kExitNormal;
}

void RaterPass::RunStep(MainStep step) {
  const GenerationForms& forms = settings_.forms;
  if (const int number = forms.stepNumbers[static_cast<std::size_t>(step)]; number >= 0) {
    Step(number);
  }
  switch (step) {
    case MainStep::kHideKeyLine:
      console_.screen().SetKeyLineVisible(false);
      return;
    case MainStep::kWorkDrive:
      block_.drivePrefixes[3] = forms.workDrive == WorkDriveForm::kEnvironmentLookup
                                    ? SingleModuleWorkDrive()
                                    : platform::EnvironmentValue("ZQD");
      return;
    case MainStep::kWorkFile:
      LoadWorkFile();
      return;
    case MainStep::kCompanyProfile:
      ReadCompanyProfileRecords();
      return;
    case MainStep::kStandbyTitle: {
      platform::Screen& screen = console_.screen();
      block_.titleCursorRow = forms.standbyRow;
      block_.titleText = "General Liability";
      ShowTitleHeader(screen, block_);
      UseColour(screen, block_.colourAttributes[5]);
      screen.PrintLine("Please Standby");
      UseColour(screen, block_.colourAttributes[0]);
      block_.titleCursorRow = 6;
      console_.Present();
      return;
    }
    case MainStep::kParameterFile:
      LoadParameterFile();
      return;
    case MainStep::kRegionFile:
      ReadRegionFile();
      return;
    case MainStep::kRevisionRecord:
      ReadRevisionRecord();
      return;
    case MainStep::kRateTable:
      PresetRateFactorTables(block_);
      ReadRateTableStep(block_);
      return;
    case MainStep::kClassGroups:
      ReadClassGroupStep(block_);
      return;
    case MainStep::kLossCostCheck:
      CheckLossCostMultipliers();
      return;
    case MainStep::kCodeFactorFile:
      ReadCodeFactorStep(block_, settings_);
      return;
    case MainStep::kRatingTables:
      LoadRatingTables();
      return;
    case MainStep::kDataTables:
      ReadDataTables();
      return;
    case MainStep::kPromptTable:
      BuildPromptTable(programData_, settings_, block_);
      return;
    case MainStep::kPolicyFileNames:
      MakePolicyFileNames(block_, forms.thirdWorksheetRowSwitch, forms.setsTransaction3);
      return;
    case MainStep::kRefreshPolicy:
      RefreshPolicyFile();
      return;
    case MainStep::kHandOver:
      HandOverAndChain();
      return;
  }
  throw DosError(dos_error::kIllegalFunctionCall, "no such step of the main sequence");
}

void RaterPass::LoadRatingTables() {
  // The overlays take the header that the loss-cost check found; the file
  // is still open for the chained program.
  std::vector<std::uint8_t> header;
  if (block_.lossCostFlag != 0 && multiplierFile_.IsOpen()) header = multiplierFile_.Get(1);
  glrate::LoadRatingTables(block_, header, settings_);
}

void RaterPass::ReadDataTables() {
  ReadDataTablesStep(block_, programData_, &console_, settings_);
  // ReadDataTables2 carries the number behind the step walker's definitions.
  Step(5660);
  ReadDataTables2Step(block_, programData_);
  if (settings_.forms.SingleModule()) SetSingleModuleProgramData(block_.startupTables);
  if (settings_.texasWorksheetLists) SetTexasWorksheetLists(block_);
  // What the pass over the policy work file takes of them.
  passTables_.packageRowTable = block_.startupTables.packageRowTable;
  passTables_.rateFactorTable3 = block_.rateTables.rateFactorTable3;
  passTables_.savingWord = block_.startupTables.promptDictionary[31];
  passTables_.readingWord = block_.startupTables.promptDictionary[32];
  // Generation 17's factor choice reads its override switch from the block.
  if (settings_.forms.overrideSwitchInBlock) passTables_.overrideSwitch = block_.overrideSwitch;
  // The policy-level factor steps read the revision's tables in the block.
  limitState_ = std::make_shared<LimitFactorState>();
  levelSteps_ = MakePolicyLevelSteps(
      {block_.classGroupList, block_.rateTables.rateTableInts, block_.ratingMatrix,
       block_.ratingTableKeys, passTables_.overrideSwitch, settings_.unroundedFlaggedProducts,
       settings_.forms.arithmetic, settings_.forms.modifierProducts},
      limitState_);
}

void RaterPass::RefreshPolicyFile() {
  // The name is made from the region file and ZQP: it must be a plain
  // name before anything is opened or deleted under it.
  const std::string name =
      platform::CheckedDosName("G" + block_.regionStrings[8] + block_.parameterStrings[0]);
  const std::filesystem::path host = platform::HostPath(block_.policyDrive() + name);
  policyFile_.Close();
  CheckNotReadOnly(block_.policyDrive() + name);
  if (ProductRow()[0] == 0) {
    // No stored policy for this line: the work file starts again empty.
    std::error_code ec;
    std::filesystem::remove(host, ec);
    if (ec) platform::ThrowErrno(ec.value(), "delete", host.string());
    policyFile_ =
        platform::RecordFile::Open(host, kPolicyRecordLength, platform::OpenMode::kUpdate);
    return;
  }
  // A stored policy must be there. It is refreshed in memory and written
  // back only when the whole pass has succeeded; then it is opened again
  // for the program the pass chains to.
  if (!std::filesystem::exists(host)) {
    throw DosError(dos_error::kFileNotFound, "File not found: " + block_.policyDrive() + name);
  }
  // The table factors are the answers of prompt slots 11-13, 116-117 and
  // 141-142: the steps start from what the block holds and hand theirs on.
  // So do the other working values of those steps.
  if (limitState_) LoadLimitFactorState(block_, *limitState_);
  RefreshStoredPolicy(block_, passTables_, handOverMode_, &console_.screen(), levelSteps_, host);
  if (limitState_) StoreLimitFactorState(*limitState_, block_);
  policyFile_ =
      platform::RecordFile::Open(host, kPolicyRecordLength, platform::OpenMode::kUpdateExisting);
}

void RaterPass::HandOverAndChain() {
  console_.ClearFunctionKeyTexts();
  const bool storedPolicy = ProductRow()[0] != 0;
  const int nameNumber = settings_.forms.handOver == HandOverForm::kSingleModule
                             ? SetHandOverValuesSingleModule(block_, storedPolicy, handOverMode_)
                             : SetHandOverValues(block_, storedPolicy, handOverMode_);
  const std::string program =
      block_.programDrive() + platform::CheckedDosName(block_.RevisionFileName(nameNumber));
  // A program that is not there fails here, before anything is handed over.
  const std::filesystem::path host = platform::ResolveSystemProgram(program);
  platform::HandOverBlock handed(block_.EncodedBlockSize());
  block_.EncodeInto(handed.Bytes());
  std::vector<platform::HandedOverFile> files;
  if (policyFile_.IsOpen()) files.push_back({kPolicyFileNumber, &policyFile_});
  if (multiplierFile_.IsOpen()) files.push_back({kMultiplierFileNumber, &multiplierFile_});
  console_.Finish();
  chain_(program, host, handed, files);
}

int RaterMain(const BuildSettings& settings) {
  platform::Console* consoleMade = nullptr;
  try {
    consoleMade = &platform::TheConsole();
  } catch (const DosError& e) {
    // No console, no error screen: an unattended run whose keys file is
    // missing says so and ends as through the error handler.
    std::fprintf(stderr, "%s: the keys of ZQ_KEYS cannot be read: %s (error %d)\n",
                 std::string(settings.dosName).c_str(), e.what(), e.code());
    return platform::kExitErrorHandler;
  }
  platform::Console& console = *consoleMade;
  RaterPass pass(
      console,
      [](std::string_view program, const std::filesystem::path& host,
         const platform::HandOverBlock& block, std::span<const platform::HandedOverFile> files) {
        platform::ChainTo(program, host, block, files);
      },
      settings);
  const int status = pass.Run(/*receiveHandOver=*/true);
  console.Finish();
  if (!pass.errorDetail().empty()) {
    std::fprintf(stderr, "%s: %s\n", std::string(settings.dosName).c_str(),
                 pass.errorDetail().c_str());
  }
  return status;
}

int RaterMainNY() { return RaterMain(kGlra1Settings); }

}  // namespace zq::glrate
