/*
 * Compares the policy values in a shared block with the policy work file and returns a message for
 * each disagreement. PolicyValueDisagreements hands one Checker through the header, the line
 * table, the current line and then the package, manual-coverage and memo records, and the Checker
 * gathers the messages in that order. A disagreement does not stop the run, so one call can report
 * many. Record and line numbers are range-checked before they are used as an index, because either
 * side may hold a wrong one.
 */
#include "glrate/block_policy_check.hpp"

#include <bit>
#include <cstdint>
#include <string_view>
#include <variant>

#include "formats/coding.hpp"
#include "formats/single_module_policy_records.hpp"
#include "platform/ascii_text.hpp"

namespace zq::glrate {
namespace {

using formats::CoverageLineRecord;
using formats::PolicyRecord;
using formats::PolicyWorkFile;

// The Stored counts are how many leading entries of an array are compared; what lies behind them
// is left alone. kFirstStoredGroupCode works the other way round: group codes 0 to 3 are skipped.
constexpr std::size_t kStoredHeaderInts = 44;
constexpr std::size_t kStoredGroupInts = 9;
constexpr std::size_t kLimitTableRow = 8;
constexpr std::size_t kFirstStoredGroupCode = 4;
constexpr std::size_t kStoredLineInts = 30;
constexpr std::size_t kStoredLineAmounts = 5;
constexpr std::int16_t kThirdRowLineType = 7301;

// Collects the disagreements, each named by the value and where it sits.
class Checker {
 public:
  // The wide parameters let 16-bit values and 64-bit record numbers share this one method.
  void Int(const std::string& what, long long block, long long file) {
    if (block != file) Note(what, std::to_string(block), std::to_string(file));
  }
  // Reals agree bit for bit: the block carries them as the file does.
  void Real(const std::string& what, float block, float file) {
    // By bits, 0.0 and -0.0 disagree while two equal NaN patterns agree. The message keeps six
    // decimals, so two reals that differ only in their last bits can print alike.
    if (std::bit_cast<std::uint32_t>(block) != std::bit_cast<std::uint32_t>(file)) {
      Note(what, std::to_string(block), std::to_string(file));
    }
  }
  // Texts are stored blank-padded: trailing blanks do not count.
  void Text(const std::string& what, std::string_view block, std::string_view file) {
    const std::string b = platform::TrimRight(block, platform::kBlanksAndZeros);
    const std::string f = platform::TrimRight(file, platform::kBlanksAndZeros);
    if (b != f) Note(what, "\"" + b + "\"", "\"" + f + "\"");
  }
  // The two arrays may differ in length; count must not exceed either, as nothing here checks it.
  template <typename T, std::size_t N, std::size_t M>
  void Ints(const std::string& what, const std::array<T, N>& block, const std::array<T, M>& file,
            std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Int(Index(what, i), block[i], file[i]);
  }
  template <std::size_t N>
  void Reals(const std::string& what, const std::array<float, N>& block,
             const std::array<float, N>& file, std::size_t count = N) {
    for (std::size_t i = 0; i < count; ++i) Real(Index(what, i), block[i], file[i]);
  }
  template <std::size_t N>
  void Texts(const std::string& what, const std::array<std::string, N>& block,
             const std::array<std::string, N>& file) {
    for (std::size_t i = 0; i < N; ++i) Text(Index(what, i), block[i], file[i]);
  }
  // For disagreements that are not a pair of values, such as a record number that leads nowhere.
  void Fault(std::string text) { messages.push_back(std::move(text)); }

  static std::string Index(const std::string& what, std::size_t i) {
    return what + "(" + std::to_string(i) + ")";
  }

  std::vector<std::string> messages;

 private:
  void Note(const std::string& what, const std::string& block, const std::string& file) {
    messages.push_back(what + ": block " + block + ", file " + file);
  }
};

void CheckHeader(Checker& c, const formats::PolicyHeaderRecord& b,
                 const formats::PolicyHeaderRecord& h) {
  c.Ints("headerInts", b.headerInts, h.headerInts, kStoredHeaderInts);
  c.Texts("header text", b.headerTexts, h.headerTexts);
  c.Reals("header real", b.headerReals, h.headerReals);
  c.Reals("further real", b.furtherReals, h.furtherReals);
  c.Ints("further integer", b.furtherInts, h.furtherInts, b.furtherInts.size());
  for (std::size_t g = 0; g < h.groups.size(); ++g) {
    const formats::PolicyHeaderGroup& mine = b.groups[g];
    const formats::PolicyHeaderGroup& group = h.groups[g];
    const std::string name = "group " + std::to_string(g) + " ";
    c.Ints(name + "integer", mine.ints, group.ints, kStoredGroupInts);
    // Only row 8 of twinInts is compared, both of its elements.
    c.Ints(name + "limit table", mine.twinInts[kLimitTableRow], group.twinInts[kLimitTableRow], 2);
    c.Reals(name + "real", mine.reals, group.reals);
    c.Int(name + "word", mine.word, group.word);
    for (std::size_t k = kFirstStoredGroupCode; k < group.codes.size(); ++k) {
      c.Int(Checker::Index(name + "code", k), mine.codes[k], group.codes[k]);
    }
    c.Reals(name + "factor", mine.factors, group.factors);
  }
}

// Gives nullptr for a number outside 2 to RecordCount and for a record of another kind, so callers
// can pass a table entry unchecked, 0 included.
const CoverageLineRecord* LineAt(const PolicyWorkFile& file, std::int64_t number) {
  if (number < 2 || number > static_cast<std::int64_t>(file.RecordCount())) return nullptr;
  return std::get_if<CoverageLineRecord>(&file.At(number));
}

void CheckLineTable(Checker& c, const RaterSharedBlock& b, const PolicyWorkFile& file) {
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    const std::int64_t number = PolicyWorkFile::RecordNumberOf(i);
    const PolicyRecord& record = file.records[i];
    const std::string where = " of record " + std::to_string(number);
    if (const auto* line = std::get_if<CoverageLineRecord>(&record)) {
      const int n = line->lineInts[formats::kLineIndex];
      if (n < 0 || n > b.layout.LastLineNumber()) {
        c.Fault("line number " + std::to_string(n) + where + " is outside the line table");
        continue;
      }
      const auto at = static_cast<std::size_t>(n);
      const std::string entry = "lineTable(%, " + std::to_string(n) + ")";
      auto name = [&](int row) {
        std::string text = entry;
        text.replace(text.find('%'), 1, std::to_string(row));
        return text;
      };
      c.Int(name(0), b.lineTable[0][at], number);
      c.Int(name(1), b.lineTable[1][at], line->lineInts[formats::kSublineKind]);
      // Row 3 is not compared with the file.
      c.Int(name(2), b.lineTable[2][at], line->lineInts[formats::kLineStatus]);
    } else if (const auto* secondary = std::get_if<formats::SecondaryLineRecord>(&record);
               secondary != nullptr && b.layout.lineTableRows > 4) {
      // A layout without row 4 notes no secondary lines.
      const int n = secondary->lineIndex;
      if (n < 0 || n > b.layout.LastLineNumber()) {
        c.Fault("line number " + std::to_string(n) + where + " is outside the line table");
        continue;
      }
      c.Int("lineTable(4, " + std::to_string(n) + ")", b.lineTable[4][static_cast<std::size_t>(n)],
            number);
    }
  }
  // No entry names a record that does not hold its line.
  for (int n = 0; n <= b.layout.LastLineNumber(); ++n) {
    const auto at = static_cast<std::size_t>(n);
    const std::int64_t number = b.lineTable[0][at];
    // A zero entry means that no record is noted for the line.
    if (number != 0) {
      const CoverageLineRecord* line = LineAt(file, number);
      if (line == nullptr || line->lineInts[formats::kLineIndex] != n) {
        c.Fault("lineTable(0, " + std::to_string(n) + ") names record " + std::to_string(number) +
                ", which holds no coverage line " + std::to_string(n));
      }
    }
    // This runs under every layout, so even where the fifth row does not travel, a non-zero entry
    // must name a secondary line.
    const std::int64_t secondary = b.lineTable[4][at];
    if (secondary != 0) {
      const formats::SecondaryLineRecord* record =
          secondary >= 2 && secondary <= static_cast<std::int64_t>(file.RecordCount())
              ? std::get_if<formats::SecondaryLineRecord>(&file.At(secondary))
              : nullptr;
      if (record == nullptr || record->lineIndex != n) {
        c.Fault("lineTable(4, " + std::to_string(n) + ") names record " +
                std::to_string(secondary) + ", which holds no secondary line " + std::to_string(n));
      }
    }
  }
}

// The current line is the last one the pass unpacked; when it was not
// dropped, its record holds it as packed (the sub-status apart, which the
// subline step sets afterwards).
void CheckSlot(Checker& c, const RaterSharedBlock& b, const PolicyWorkFile& file) {
  // With class refresh not ON and no refresh steps, the slot is not compared at all.
  if (b.classRefresh != "ON" && b.refreshSteps() == 0) return;
  const int n = b.slot.lineInts[formats::kLineIndex];
  if (n < 0 || n > b.layout.LastLineNumber()) return;
  // A dropped line has a zero entry in the table, so LineAt gives nullptr and the check ends
  // without a message.
  const CoverageLineRecord* line = LineAt(file, b.lineTable[0][static_cast<std::size_t>(n)]);
  if (line == nullptr) return;
  c.Ints("lineInts", b.slot.lineInts, line->lineInts, kStoredLineInts);
  for (std::size_t t = 0; t < b.slot.lineTexts.size(); ++t) {
    c.Text(Checker::Index("line text", t), b.slot.lineTexts[t], line->lineTexts[t]);
  }
  c.Reals("line factor", b.slot.lineFactors, line->lineFactors);
  // Both conditions are needed: a record of type 7301 with the block's switch at 0 has only rows 0
  // and 1 compared.
  const bool thirdRow = b.thirdWorksheetRow != 0 && line->recordType == kThirdRowLineType;
  for (std::size_t row = 0; row < (thirdRow ? 3u : 2u); ++row) {
    c.Reals("worksheet row " + std::to_string(row) + " step", b.slot.worksheet[row],
            line->worksheet[row]);
  }
  c.Reals("line amount", b.slot.lineAmounts, line->lineAmounts, kStoredLineAmounts);
  for (std::size_t set = 0; set < 2; ++set) {
    // Cell 0 of each set is left out.
    for (std::size_t cell = 1; cell <= 2; ++cell) {
      c.Reals("limit cell set " + std::to_string(set) + " j " + std::to_string(cell) + " group",
              b.slot.limitCells[set][cell], line->limitCells[set][cell]);
    }
  }
  // The single-module passes store no line flags, nor do the older
  // generation-17 codecs, which leave bytes 618-619 blank.
  constexpr std::int16_t kBlankWord = 0x2020;
  // 0x2020 is two blanks. Under generation 17 a flag word of just that value, 8224, counts as not
  // stored and is passed over.
  const bool flagsStored = !b.layout.singleModuleTables &&
                           !(b.layout == kGeneration17Layout && line->lineFlags == kBlankWord);
  if (flagsStored) c.Int("line flags", b.slot.lineFlags, line->lineFlags);
  c.Text("line code 1", b.slot.lineCodes[1], line->lineCodes[1]);
}

// The record of a kind that the block's record number names: nullptr when
// the number is 0 or names a freed slot; every other record of the kind is
// a disagreement.
template <typename Record>
const Record* NamedRecord(Checker& c, const PolicyWorkFile& file, std::int16_t number,
                          const char* what) {
  const Record* named = nullptr;
  // The scan runs to the end even after the named record is found, to report strays: with number 0
  // and a memo at record 7 the message is "the file holds a memo record at 7, the block names 0".
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    const std::int64_t at = PolicyWorkFile::RecordNumberOf(i);
    const auto* record = std::get_if<Record>(&file.records[i]);
    if (at == number) {
      if (record != nullptr) {
        // Type 0 marks a freed slot, which is no disagreement; named then stays nullptr and the
        // caller skips the record's values.
        named = record;
      } else if (formats::TypeOf(file.records[i]) != 0) {
        c.Fault(std::string(what) + " record number " + std::to_string(number) +
                " names a record of type " + std::to_string(formats::TypeOf(file.records[i])));
      }
    } else if (record != nullptr) {
      c.Fault(std::string("the file holds a ") + what + " record at " + std::to_string(at) +
              ", the block names " + std::to_string(number));
    }
  }
  // Zero passes, as it stands for no record. Number 1, negative numbers and numbers past the last
  // record match nothing in the loop and are reported here.
  if (number < 0 || number > static_cast<std::int64_t>(file.RecordCount()) || number == 1) {
    c.Fault(std::string(what) + " record number " + std::to_string(number) +
            " is not a record of the file");
  }
  return named;
}

}  // namespace

// An empty result means that all values compared agree. The block's layout decides what is looked
// at, so it must be set before the call.
std::vector<std::string> PolicyValueDisagreements(const RaterSharedBlock& b,
                                                  const PolicyWorkFile& file) {
  Checker c;
  CheckHeader(c, b.policy.header, file.header);
  CheckLineTable(c, b, file);
  CheckSlot(c, b, file);

  // NamedRecord reports a wrong record number itself; the values are compared only when it returns
  // a record.
  if (const auto* package =
          NamedRecord<formats::PolicyStatusRecord>(c, file, b.statusRecordNumber(), "package")) {
    c.Ints("package integer", b.policy.package.packageInts, package->packageInts,
           b.policy.package.packageInts.size());
    c.Ints("package status", b.policy.package.packageStatuses, package->packageStatuses,
           b.policy.package.packageStatuses.size());
    c.Texts("package code", b.policy.package.packageCodes, package->packageCodes);
    for (std::size_t k = 0; k < b.policy.package.packageCouples.size(); ++k) {
      c.Reals(Checker::Index("package couple", k) + " element", b.policy.package.packageCouples[k],
              package->packageCouples[k]);
    }
    for (std::size_t r = 0; r < b.policy.package.packageRows.size(); ++r) {
      c.Reals(Checker::Index("package row", r) + " element", b.policy.package.packageRows[r],
              package->packageRows[r]);
    }
  }
  if (const auto* manual = NamedRecord<formats::ManualLinesRecord>(c, file, b.manualRecordNumber(),
                                                                   "manual-coverage")) {
    c.Texts("manual label", b.policy.manual.manualLabels, manual->manualLabels);
    for (std::size_t m = 0; m < b.policy.manual.manualReals.size(); ++m) {
      c.Reals(Checker::Index("manual line", m) + " amount", b.policy.manual.manualReals[m],
              manual->manualReals[m]);
    }
    c.Int("manual sub-status", b.policy.manual.manualSubStatus, manual->manualSubStatus);
    if (b.layout.texasValues) {
      // The Texas fields as the record keeps them; the block's element 6 of
      // the row is the second real negated.
      const formats::TexasManualFields texas = formats::TexasManualFieldsOf(*manual);
      for (std::size_t i = 0; i < texas.reals.size(); ++i) {
        c.Real(Checker::Index("Texas manual real", i), b.texasManualReals[i], texas.reals[i]);
      }
      c.Int("Texas manual code", b.texasManualCode, texas.code);
      for (std::size_t i = 0; i < texas.row.size(); ++i) {
        // A second real of 2.5 makes the expected element 6 -2.5; a zero makes it -0.0, which Real
        // tells apart from 0.0.
        c.Real(Checker::Index("Texas manual row element", i), b.texasManualRow[i],
               i == 6 ? -texas.reals[1] : texas.row[i]);
      }
    }
  }
  if (const auto* memo = NamedRecord<formats::MemoRecord>(c, file, b.memoRecordNumber(), "memo")) {
    c.Text("memo text", b.policy.memo.memoText, memo->memoText);
    for (std::size_t g = 0; g < b.policy.memo.memoReals.size(); ++g) {
      for (std::size_t j = 0; j < b.policy.memo.memoReals[g].size(); ++j) {
        c.Reals("memo real (" + std::to_string(g) + ", " + std::to_string(j) + ")",
                b.policy.memo.memoReals[g][j], memo->memoReals[g][j]);
      }
    }
    // The memo record carries the manual sub-status too, so with both records present each must
    // match the same block value.
    c.Int("memo record's manual sub-status", b.policy.manual.manualSubStatus,
          memo->manualSubStatus);
  }
  // The messages are a member of c, so without the move the return would copy them.
  return std::move(c.messages);
}

}  // namespace zq::glrate
