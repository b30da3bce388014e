// QUOTE.EXE: the quote program stand-in. Started without a chain it takes
// a stored quote (its policy work and region files are in place), writes
// the quote values of ZQP and runs the re-rating pass:
//
//   QUOTE [suffix [handOverMode [pass]]]     (defaults: ZQP's suffix, 1, GLRA1.EXE)
//
// When the pass chains to it, it prints what it received: the hand-over
// values, the open files under their numbers, the revision id, a summary
// of the refreshed policy in the work file it received open as file 2, and
// the policy values of the shared block beside it, checked against the file.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "formats/parameter_file.hpp"
#include "formats/policy_work_file.hpp"
#include "formats/single_module_policy_records.hpp"
#include "formats/work_file.hpp"
#include "glrate/block_policy_check.hpp"
#include "glrate/program_data.hpp"
#include "glrate/rater_shared_block.hpp"
#include "platform/ascii_text.hpp"
#include "platform/chain.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/program_runner.hpp"
#include "platform/record_file.hpp"

namespace {

using namespace zq;

// The status names as the pass's program data holds them (items 444-454).
std::array<std::string, 11> StatusNames() {
  glrate::ProgramDataReader data(glrate::kProgramData);
  // The reader goes forward one item at a time, so the 443 items before the names have to be read
  // and dropped to reach item 444.
  for (int item = 1; item < 444; ++item) data.ReadText();
  std::array<std::string, 11> names;
  for (std::string& name : names) name = data.ReadText();
  return names;
}

// Gives the number and, for 0 to 10, the name behind it. A status outside that range is shown as a
// bare number, so an unexpected value in a file can still be printed.
std::string Status(std::int16_t status) {
  // The program data is read at the first call and the names are kept for the calls that follow.
  static const std::array<std::string, 11> names = StatusNames();
  std::string text = std::to_string(status);
  if (status >= 0 && status <= 10) text += " " + names[static_cast<std::size_t>(status)];
  return text;
}

// The format must take one double, as the float is widened before it is passed on. The default
// shows factors to three places; callers pass "%.2f" for amounts and "%.0f" for whole numbers such
// as class codes.
std::string Number(float value, const char* format = "%.3f") {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<double>(value));
  return text;
}

// What the loss-cost multipliers laid over the rating tables: the minimums
// in the places of index-table keys 16 and 17, and the factor rows' second
// values (1,000 times minimum premium 28).
std::string LossCostOverlay(const glrate::RaterSharedBlock& b) {
  std::string text;
  for (int key : {16, 17}) {
    text += "key " + std::to_string(key) + ":";
    // The key is looked up first to get a column of the rating matrix. Column 0 or less, or one
    // past the matrix, is reported as "none" and the next key is tried.
    const int c = b.ratingTableKeys[static_cast<std::size_t>(key)];
    if (c <= 0 || c >= static_cast<int>(b.ratingMatrix[0].size())) {
      text += " none, ";
      continue;
    }
    // Two cells of that column say where the values stand: row 7 holds the target row less one,
    // row 6 the first place in it. With 8 and 40 there, the three values are read from row 9,
    // places 40 to 42.
    const int row = b.ratingMatrix[7][static_cast<std::size_t>(c)] + 1;
    const int place = b.ratingMatrix[6][static_cast<std::size_t>(c)];
    for (int i = 0; i <= 2; ++i) {
      // The row and place come out of the block's own data, so both are tested for each value. One
      // that falls outside the matrix shows as "?" and the other values are still printed.
      if (row < 0 || row >= static_cast<int>(b.ratingMatrix.size()) || place + i < 0 ||
          place + i >= static_cast<int>(b.ratingMatrix[0].size())) {
        text += " ?";
        continue;
      }
      text +=
          " " +
          std::to_string(
              b.ratingMatrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(place + i)]);
    }
    text += ", ";
  }
  return text + "factor row value " + Number(b.factorRows[1][1], "%.0f");
}

// The policy values the pass left in the shared block, statuses by name,
// and whether they agree with the file it handed over open.
void PrintBlockPolicy(const glrate::RaterSharedBlock& b, const formats::PolicyWorkFile& policy) {
  // The same header places are printed here from the block and in PrintPolicy from the file: 11
  // for the policy status and 0 to 2 for the sublines. A change of place in one has to be made in
  // the other for the two listings to stay comparable.
  std::cout << "  policy values in the shared block\n"
            << "    policy status " << Status(b.policy.header.headerInts[11])
            << "; subline statuses " << Status(b.policy.header.headerInts[0]) << ", "
            << Status(b.policy.header.headerInts[1]) << ", "
            << Status(b.policy.header.headerInts[2]) << "; active lines " << b.activeLines(0)
            << ", " << b.activeLines(1) << ", " << b.activeLines(2) << "; refresh steps "
            << b.refreshSteps() << ", class refresh " << b.classRefresh << "\n";
  for (int n = 0; n <= b.layout.LastLineNumber(); ++n) {
    const auto at = static_cast<std::size_t>(n);
    // An entry is passed over when it has neither a line record nor a secondary line record. One
    // of the two is enough to have it printed.
    if (b.lineTable[0][at] == 0 && b.lineTable[4][at] == 0) continue;
    std::cout << "    block line " << n << ": record " << b.lineTable[0][at] << ", subline "
              << b.lineTable[1][at] << ", status " << Status(b.lineTable[2][at])
              << ", secondary line record " << b.lineTable[4][at] << "\n";
  }
  std::cout << "    block current line " << b.slot.lineInts[formats::kLineIndex] << ", class "
            << Number(b.slot.lineFactors[0], "%.0f") << ", sub-status "
            << Status(b.slot.lineSubStatus) << "\n";
  // A record number of 0 means that the policy has no such record, here and for the
  // manual-coverage and memo records below. Their values in the block are then left unprinted.
  if (b.statusRecordNumber() != 0) {
    std::cout << "    block package record " << b.statusRecordNumber() << ": statuses";
    for (std::int16_t status : b.policy.package.packageStatuses) std::cout << " " << status;
    std::cout << "\n";
  }
  if (b.manualRecordNumber() != 0) {
    std::cout << "    block manual-coverage record " << b.manualRecordNumber() << ": sub-status "
              << Status(b.policy.manual.manualSubStatus) << ":";
    for (std::size_t m = 0; m < b.policy.manual.manualReals.size(); ++m) {
      // A coverage is left out when both of its amounts are exactly zero. One with 0.00 -> 125.00
      // is still shown, because one side is set.
      if (b.policy.manual.manualReals[m][0] == 0.0f && b.policy.manual.manualReals[m][1] == 0.0f)
        continue;
      std::cout << " [" << platform::TrimRight(b.policy.manual.manualLabels[m]) << " "
                << Number(b.policy.manual.manualReals[m][0], "%.2f") << " -> "
                << Number(b.policy.manual.manualReals[m][1], "%.2f") << "]";
    }
    std::cout << "\n";
  }
  if (b.memoRecordNumber() != 0) {
    std::cout << "    block memo record " << b.memoRecordNumber() << ": \""
              << platform::TrimRight(b.policy.memo.memoText) << "\"\n";
  }
  // The listing above is for the reader; this comparison decides the verdict. Each entry it
  // returns is one line of text, and an empty list means agreement.
  const std::vector<std::string> disagreements = glrate::PolicyValueDisagreements(b, policy);
  if (disagreements.empty()) {
    std::cout << "  the block's policy values agree with file #2\n";
    return;
  }
  std::cout << "  the block's policy values DISAGREE with file #2 (" << disagreements.size()
            << "):\n";
  // Keeps a block that differs widely from flooding the output. With 23 disagreements, 20 are
  // listed and the last line says "and 3 more", while the heading gives the full count.
  constexpr std::size_t kShown = 20;
  for (std::size_t i = 0; i < disagreements.size() && i < kShown; ++i) {
    std::cout << "    " << disagreements[i] << "\n";
  }
  if (disagreements.size() > kShown) {
    std::cout << "    and " << disagreements.size() - kShown << " more\n";
  }
}

// What the pass left in the policy work file it handed over open.
void PrintPolicy(const formats::PolicyWorkFile& policy) {
  const formats::PolicyHeaderRecord& h = policy.header;
  // The names stand in the order of the header's first three integers and of its groups, as one
  // index s is used for all three.
  static constexpr std::array<const char*, 3> kSublines = {
      "premises/operations", "products/completed operations", "owners/contractors protective"};
  std::cout << "  refreshed policy  " << platform::TrimRight(h.fileBaseName)
            << ", rated under revision " << platform::TrimRight(h.revisionId) << ", "
            << h.headerInts[9] << " records, policy status " << Status(h.headerInts[11]) << "\n";
  for (std::size_t s = 0; s < kSublines.size(); ++s) {
    std::cout << "    subline " << s << " " << kSublines[s] << ": " << Status(h.headerInts[s])
              << ", " << h.groups[s].ints[3] << " active lines, increased-limits factors "
              << Number(h.groups[s].reals[0]) << " " << Number(h.groups[s].reals[1]) << " "
              << Number(h.groups[s].reals[2]) << "\n";
  }
  for (std::size_t i = 0; i < policy.records.size(); ++i) {
    // Records are named by their number in the file, which is derived from the index in the
    // vector. These are the numbers to compare with the record numbers printed from the block.
    const auto number = formats::PolicyWorkFile::RecordNumberOf(i);
    const formats::PolicyRecord& record = policy.records[i];
    // Each record is tried against the kinds that have something to show. A record of another kind
    // prints nothing, except that type 0 is reported as a freed slot.
    if (const auto* line = std::get_if<formats::CoverageLineRecord>(&record)) {
      std::cout << "    line " << line->lineInts[formats::kLineIndex] << " (record " << number
                << ", subline " << line->lineInts[formats::kSublineKind] << ")  class "
                << Number(line->lineFactors[0], "%.0f") << "  "
                << Status(line->lineInts[formats::kLineStatus]) << "  line word " << line->lineWord
                << "  factors";
      // Starts at 1 because factor 0 is the class, already printed as a whole number at the head
      // of the line.
      for (std::size_t k = 1; k < line->lineFactors.size(); ++k) {
        std::cout << " " << Number(line->lineFactors[k]);
      }
      // The new and the old premium stand side by side in the first worksheet row, at places 18
      // and 19.
      std::cout << "\n      " << platform::TrimRight(line->lineTexts[0]) << "\n      premium New "
                << Number(line->worksheet[0][18], "%.2f") << ", Old "
                << Number(line->worksheet[0][19], "%.2f") << "\n";
    } else if (const auto* package = std::get_if<formats::PolicyStatusRecord>(&record)) {
      std::cout << "    package (record " << number << "): entry statuses";
      for (std::int16_t status : package->packageStatuses) std::cout << " " << status;
      std::cout << "\n";
    } else if (const auto* manual = std::get_if<formats::ManualLinesRecord>(&record)) {
      std::cout << "    manually rated coverages (record " << number << "), sub-status "
                << Status(manual->manualSubStatus) << ":";
      for (std::size_t m = 0; m < manual->manualReals.size(); ++m) {
        // The same rule as for the block's coverages, so that both listings show the same entries
        // when the values agree.
        if (manual->manualReals[m][0] == 0.0f && manual->manualReals[m][1] == 0.0f) continue;
        std::cout << " [" << platform::TrimRight(manual->manualLabels[m]) << " "
                  << Number(manual->manualReals[m][0], "%.2f") << " -> "
                  << Number(manual->manualReals[m][1], "%.2f") << "]";
      }
      std::cout << "\n";
    } else if (std::holds_alternative<formats::MemoRecord>(record)) {
      std::cout << "    memo (record " << number << ")\n";
    } else if (formats::TypeOf(record) == 0) {
      std::cout << "    freed slot (record " << number << ")\n";
    }
  }
  std::cout << "    totals            " << Number(h.headerReals[2], "%.2f") << ", "
            << Number(h.headerReals[6], "%.2f") << ", " << Number(h.headerReals[10], "%.2f") << ", "
            << Number(h.headerReals[35], "%.2f") << " (region record 2); modifier product "
            << Number(h.furtherReals[10]) << "\n";
}

// The Texas build's values: its worksheet lists and the Texas fields of
// the manual-coverage record (checked against the file with the policy).
void PrintTexasValues(const glrate::RaterSharedBlock& b) {
  std::cout << "  Texas values      worksheet";
  // The texts and formats are parallel lists: entry i of one belongs to entry i of the other, and
  // the length of the texts sets the count for both.
  for (std::size_t i = 0; i < b.texasWorksheetTexts.size(); ++i) {
    std::cout << " \"" << b.texasWorksheetTexts[i] << "\" " << b.texasWorksheetFormats[i];
  }
  std::cout << "; manual reals";
  for (float value : b.texasManualReals) std::cout << " " << Number(value, "%.2f");
  std::cout << ", code " << b.texasManualCode << ", row";
  for (float value : b.texasManualRow) std::cout << " " << Number(value, "%.2f");
  std::cout << "\n";
}

void PrintReceived(platform::HandOver& handOver) {
  std::cout << "QUOTE: received the chain from the re-rating pass\n";
  // Without a shared block nothing says how many worksheet rows the policy has, and three are
  // assumed.
  bool thirdWorksheetRow = true;
  // Declared outside the branch because the decoded block is needed again at the end, when its
  // policy values are compared with the file. It stays empty when no block was received.
  std::optional<glrate::RaterSharedBlock> block;
  if (!handOver.block) {
    std::cout << "  no shared block\n";
  } else {
    // The reference points into the optional above, so the decoded block is held once and the name
    // b is merely a short way to reach it.
    const glrate::RaterSharedBlock& b =
        block.emplace(glrate::RaterSharedBlock::Decode(*handOver.block));
    std::cout << "  block layout      version " << b.layout.version << ", line table of "
              << b.layout.lineTableEntries << " entries";
    // The layout decides which parts of the block carry values. Line-change words, the stored
    // surcharge and the Texas values are printed when the layout has them.
    if (b.layout.lineChangeWords) {
      std::cout << ", line-change words";
      for (const std::string& word : b.lineChangeWords) std::cout << " \"" << word << "\"";
    }
    // The counts of limit lists and line-table rows are mentioned when they differ from 7 and 5,
    // so a block with those counts gives a shorter line.
    if (b.layout.limitLists != 7) std::cout << ", " << b.layout.limitLists << " limit lists";
    if (b.layout.lineTableRows != 5)
      std::cout << ", " << b.layout.lineTableRows << " line-table rows";
    if (b.layout.texasValues) std::cout << ", Texas values";
    std::cout << "\n";
    std::cout << "  revision id       " << platform::TrimRight(b.revisionId) << "\n"
              << "  hand-over values  handOver1 " << b.handOver1() << ", handOver2 "
              << b.handOver2() << ", handOver3 " << b.handOver3() << ", handOver4 " << b.handOver4()
              << ", classRefreshDone " << b.classRefreshDone() << "\n"
              << "  transaction code  " << b.transactionCode << "\n"
              << "  policy files      " << b.policyFileName << ", " << b.regionFileName << "\n"
              << "  loss-cost rating  " << b.lossCostFlag
              << " (revision marks it: " << b.lossCostRevision << ", multiplier file "
              << platform::TrimRight(b.multiplierFileName) << ")\n"
              << "  rating tables     " << b.ratingMatrix[6][0] << " index columns, "
              << b.classGroupList.Count() << " class groups, " << b.codeFactorTables.CodeFactorCount
              << " codes, " << b.territoryTables.TerritoryCount << " territories, "
              << b.nyRatingRows.size() << " rating rows\n"
              << "  loss-cost overlay " << LossCostOverlay(b) << "\n"
              << "  program data      title \"" << b.titleText << "\", statuses \""
              << b.startupTables.statusNames[0] << "\" to \"" << b.startupTables.statusNames[10]
              << "\"\n"
              << "  prompt table      " << b.promptTable.slotCount << " slots, slot 148 \""
              << b.promptTable.texts[148] << "\", slot 154 \"" << b.promptTable.texts[154] << "\"\n"
              << "  state values      surcharge answer copy " << b.surchargeAnswerCopy
              << ", surcharge line amounts " << Number(b.surchargeLineAmounts[0], "%.2f") << " "
              << Number(b.surchargeLineAmounts[1], "%.2f") << "\n";
    if (b.layout.singleModuleTables) {
      std::cout << "  stored surcharge  " << Number(b.surchargeStoredAmount, "%.2f") << "\n";
    }
    if (b.layout.texasValues) PrintTexasValues(b);
    // Taken from the block before the policy file is read, since the reader below must know the
    // number of worksheet rows to find its way through a coverage line.
    thirdWorksheetRow = b.thirdWorksheetRow != 0;
    // A build without the third-row switch leaves it off: the policy is
    // read with two worksheet rows.
    if (!thirdWorksheetRow) std::cout << "  worksheet rows    two, no third row\n";
  }
  if (handOver.files.empty()) std::cout << "  no open files\n";
  for (platform::ReceivedFile& f : handOver.files) {
    // The received file is known by its open descriptor, so its name is found from what the
    // descriptor points to. The directory is dropped for printing.
    const std::string target = platform::DescriptorTarget(f.file.Descriptor());
    std::cout << "  open file #" << f.fileNumber << "      "
              << std::filesystem::path(target).filename().string() << ", record length "
              << f.file.RecordLength() << ", " << f.file.RecordCount() << " records, "
              << (f.file.Writable() ? "read/write" : "read only") << "\n";
  }
  if (platform::RecordFile* policy = handOver.File(2);
      policy != nullptr && policy->RecordCount() > 0) {
    // Reads from the file as it was handed over, without opening it again by name. A file without
    // records is skipped by the condition above, and then neither the policy nor the block's
    // policy values are printed.
    formats::PolicyWorkFile refreshed = formats::ReadPolicyWorkFile(*policy, thirdWorksheetRow);
    if (block && block->layout.singleModuleTables) {
      // A single-module pass wrote the coverage lines in its own form.
      for (std::size_t i = 0; i < refreshed.records.size(); ++i) {
        // The pointer leads into the record held in refreshed, so unpacking through it replaces
        // the values there, and the printing and comparison below see the new ones.
        auto* line = std::get_if<formats::CoverageLineRecord>(&refreshed.records[i]);
        if (line == nullptr) continue;
        // The bytes are fetched a second time because the general reader has already turned them
        // into fields by the other form.
        const std::vector<std::uint8_t> raw =
            policy->Get(formats::PolicyWorkFile::RecordNumberOf(i));
        // The buffer starts as zeros, so a record shorter than it leaves zeros behind its last
        // byte. The record must not be longer than the buffer.
        formats::PolicyRecordBuffer buffer{};
        std::copy(raw.begin(), raw.end(), buffer.begin());
        // The line status is passed as the general reader found it, so that reading has to come
        // first.
        formats::UnpackCoverageLineSingleModule(buffer, thirdWorksheetRow,
                                                line->lineInts[formats::kLineStatus], *line);
      }
    }
    // Printing waits until the coverage lines are unpacked; done earlier, it would show a
    // single-module policy by the wrong form.
    PrintPolicy(refreshed);
    if (block) PrintBlockPolicy(*block, refreshed);
  }
}

constexpr const char* kUsage =
    "usage: QUOTE.EXE [suffix [hand-over mode 1 to 4 [pass]]]  (defaults: ZQP's suffix, 1, "
    "GLRA1.EXE)";

// The hand-over mode as ZQP's 16-bit integer 5; anything else is refused
// before ZQP is touched.
std::optional<std::int16_t> HandOverModeArgument(const std::string& text) {
  std::int16_t mode = 0;
  const char* end = text.data() + text.size();
  // The parse has to use up the whole text. "2x" stops before the end, an empty text or "+2" gives
  // no number, and 40000 is past the 16-bit range, so all of these are refused.
  const auto [at, ec] = std::from_chars(text.data(), end, mode);
  if (ec != std::errc{} || at != end) return std::nullopt;
  return mode;
}

// Checks the arguments, reads the program drive, updates ZQP and runs the pass, in that order. The
// pass is started after ZQP is written, because the file carries the quote suffix and the
// hand-over mode. The exit status of the pass becomes the result.
int StartPass(int argc, char** argv) {
  if (argc > 4 ||
      (argc > 1 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help" ||
                    std::string_view(argv[1]) == "/?"))) {
    std::cerr << kUsage << "\n";
    // Asking for help is a normal end, too many arguments is an error, though both print the same
    // text.
    return argc > 4 ? platform::kExitErrorHandler : platform::kExitNormal;
  }
  std::int16_t handOverMode = 1;
  if (argc > 2) {
    const std::optional<std::int16_t> mode = HandOverModeArgument(argv[2]);
    if (!mode) {
      std::cerr << "QUOTE: the hand-over mode is a whole number (1 to 4), not \"" << argv[2]
                << "\"\n"
                << kUsage << "\n";
      return platform::kExitErrorHandler;
    }
    handOverMode = *mode;
  }
  // The pass and the suffix are checked before ZQP is written: a bad name
  // changes nothing (the suffix ends the region file's name "RGN" + suffix).
  const std::string pass = platform::CheckedDosName(argc > 3 ? argv[3] : "GLRA1.EXE");
  // The checked name itself is not kept; the call is made for its refusal of a suffix that would
  // give a bad file name.
  if (argc > 1) platform::CheckedDosName(std::string("RGN") + argv[1]);
  const std::string workDrive = platform::EnvironmentValue("ZQD");
  platform::RecordFile workFile = platform::RecordFile::Open(
      platform::HostPath(workDrive + "ZQWORK"), formats::SystemWorkRecord::kRecordSize,
      platform::OpenMode::kReadOnly);
  // Record 1 is decoded into a value of its own, so the drive entries can still be used after the
  // file is closed.
  const formats::SystemWorkRecord work = formats::SystemWorkRecord::Decode(workFile.Get(1));
  workFile.Close();
  // The pass is started from the drive that the work record names for programs, which need not be
  // the work drive where ZQWORK and ZQP are.
  const std::string programDrive = work.DrivePrefix(formats::SystemWorkRecord::kProgramDriveEntry);

  const std::filesystem::path zqpPath = platform::HostPath(workDrive + "ZQP");
  // ZQP is read whole, changed in a few places and written back, so the values not set here go
  // back as they were read.
  formats::ParameterFile zqp = formats::ParameterFile::Read(zqpPath);
  // Without a suffix argument the one already in ZQP stays, and the message below shows which
  // quote that is.
  if (argc > 1) zqp.SetString(0, argv[1]);
  zqp.SetInteger(formats::ParameterFile::kLineOfBusiness, 7);
  zqp.SetInteger(formats::ParameterFile::kHandOverMode, handOverMode);
  zqp.Write(zqpPath);

  std::cout << "QUOTE: stored quote " << zqp.quoteSuffix() << ", hand-over mode "
            << zqp.handOverMode() << "; starting " << pass << "\n";
  // What is still in the buffer has to go out before the pass starts, or this message could appear
  // behind the output of the pass.
  std::cout.flush();
  const int status = platform::RunCommandLine(programDrive + pass);
  // A failing pass is reported here and its status is also returned, so a batch file that started
  // the program can test it.
  if (status != platform::kExitNormal) {
    std::cout << "QUOTE: " << pass << " ended with exit status " << status << "\n";
  }
  return status;
}

}  // namespace

// One program serves both ends of the chain, and the environment tells them apart. With the
// shared-block variable set it receives and prints, and the command line is not looked at; without
// it, it starts the pass. This test must come first, or a chained start would write ZQP and run
// the pass again.
int main(int argc, char** argv) {
  try {
    if (platform::FindEnvironment(platform::kSharedBlockVariable)) {
      // The hand-over holds the open files, so it is kept in a variable until the printing is
      // done.
      platform::HandOver handOver = platform::ReceiveHandOver();
      PrintReceived(handOver);
      return platform::kExitNormal;
    }
    return StartPass(argc, argv);
  } catch (const platform::DosError& e) {
    // This kind of error has a number besides its text, and both are printed. The handler below
    // has just the text to show, but ends with the same exit status.
    std::cerr << "QUOTE: " << e.what() << " (error " << e.code() << ")\n";
    return platform::kExitErrorHandler;
  } catch (const std::exception& e) {
    std::cerr << "QUOTE: " << e.what() << "\n";
    return platform::kExitErrorHandler;
  }
}
