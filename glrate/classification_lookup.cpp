/*
 * Finds a coverage line's class by binary search in the classification file and marks the line
 * where its stored values differ. Control runs from ClassificationLookup::LookUp, which opens the
 * file on first use, through LookUpClassification to FindClassRecord; TakeClass turns a hit into a
 * main record with joined text, and ClassLineWord compares that with the line. The search relies
 * on codes ascending through the file, continuation records included, since a probe may land on
 * one. The form argument selects the rules for both joining and comparing, so one lookup passes
 * the same form to both.
 */
#include "glrate/classification_lookup.hpp"

#include "glrate/numerics.hpp"
#include "glrate/pass_step.hpp"
#include "platform/dos_error.hpp"

namespace zq::glrate {

using formats::ClassContinuationRecord;
using formats::ClassificationFile;
using formats::ClassificationRecordBuffer;
using formats::ClassMainRecord;
using platform::DosError;
namespace dos_error = platform::dos_error;

namespace {

// A class has at most two continuation records behind its main record.
constexpr int kMaxContinuations = 2;
// Descriptions are compared only when both lie on the same side of this.
constexpr std::size_t kDescriptionCompareLength = 71;
// The generation-16 form compares the first 70 characters.
constexpr std::size_t kGeneration16DescriptionLength = 70;

std::string AsText(const ClassificationRecordBuffer& record, std::size_t offset,
                   std::size_t width) {
  return std::string(reinterpret_cast<const char*>(record.data() + offset), width);
}

[[noreturn]] void Damaged(const ClassificationFile& file, const std::string& what) {
  throw DosError(dos_error::kBadRecordNumber,
                 "Classification file " + file.Path().filename().string() + ": " + what);
}

ClassSearchResult TakeClass(const ClassificationFile& file, std::int64_t hit,
                            ClassificationRecordBuffer record, ClassificationForm form) {
  const bool generation16 = form == ClassificationForm::kGeneration16;
  // For a hit on record 5 with negative kinds at 5 and 4, the loop reads 4, then 3, and stops
  // there with mainNumber 3.
  std::int64_t mainNumber = hit;
  // The generation-16 form steps back while the kind is negative, so that
  // a file with two continuations never gives description bytes as the
  // class values.
  for (int step = 0;
       (generation16 || step < kMaxContinuations) && formats::ClassRecordKind(record) < 0; ++step) {
    // Leaving here keeps the header from being read as a class. The kind is still negative, so the
    // check after the loop reports the damage.
    if (mainNumber - 1 < ClassificationFile::kFirstClassRecord) break;
    record = file.ReadClassRecord(--mainNumber);
  }
  if (formats::ClassRecordKind(record) < 0) {
    Damaged(file, "record " + std::to_string(hit) + " continues no class record");
  }
  ClassSearchResult result;
  result.classFound = 1;
  result.mainRecordNumber = mainNumber;
  result.main = ClassMainRecord::Decode(record);
  result.classRecordText = AsText(record, 0, record.size());
  const int count = result.main.continuationCount;
  if (generation16) {
    // A count of 2 appends nothing in this form, so the text stays at 128 characters.
    if (count == 1) {
      if (mainNumber + 1 > file.LastClassRecord()) {
        Damaged(file, "the class at record " + std::to_string(mainNumber) +
                          " counts a continuation record beyond the last record");
      }
      result.classRecordText +=
          AsText(file.ReadClassRecord(mainNumber + 1), ClassContinuationRecord::kTextOffset,
                 ClassContinuationRecord::kTextWidth);
    }
    return result;
  }
  // Any other count, such as 3, is no error: the text is then the main record alone.
  if (count == 1 || count == 2) {
    // Checked before any read, so a main record at 9 with count 1 in a file ending at 9 gives the
    // error that names the class.
    if (mainNumber + count > file.LastClassRecord()) {
      Damaged(file, "the class at record " + std::to_string(mainNumber) + " counts " +
                        std::to_string(count) + " continuation records beyond the last record");
    }
    result.classRecordText +=
        AsText(file.ReadClassRecord(mainNumber + 1), ClassContinuationRecord::kTextOffset,
               ClassContinuationRecord::kTextWidth);
    if (count == 2) {
      result.classRecordText +=
          AsText(file.ReadClassRecord(mainNumber + 2), ClassContinuationRecord::kTextOffset,
                 ClassContinuationRecord::kLastTextWidth);
    }
  }
  return result;
}

}  // namespace

ClassSearchResult FindClassRecord(const ClassificationFile& file, float classKey,
                                  ClassificationForm form) {
  const StepScope numbered(19100);
  // The bounds never take in record 1: the header is not a class, however
  // the search narrows (a key below every code once reached record 1).
  std::int64_t lo = ClassificationFile::kFirstClassRecord;
  std::int64_t hi = file.LastClassRecord();
  while (lo <= hi) {
    // With records 2 to 9 and B's code 20 on its continuation at 5, key 40 probes 5 first, moves
    // lo to 6, then probes 7.
    const std::int64_t mid = lo + (hi - lo) / 2;
    const ClassificationRecordBuffer record = file.ReadClassRecord(mid);
    const float code = formats::ClassRecordCode(record);
    if (classKey == code) return TakeClass(file, mid, record, form);
    if (classKey < code) {
      hi = mid - 1;
    } else {
      // A NaN key fails both comparisons and lands here each time, so lo passes hi and the result
      // is not found.
      lo = mid + 1;
    }
  }
  return ClassSearchResult{};
}

std::int16_t ClassLineWord(const ClassSearchResult& found, std::int16_t lineInt15,
                           std::string_view lineDescription, ClassificationForm form) {
  // Starting from 0 drops bits left in the line by an earlier lookup.
  std::int16_t word = 0;
  if (found.main.classValues[0] != lineInt15) word = SetBit(word, kClassValueChangedBit);
  const std::string_view text = found.classRecordText;
  if (form == ClassificationForm::kGeneration16) {
    // The main record's own description, never a continuation's bytes.
    const std::string_view description =
        text.substr(std::min(text.size(), formats::ClassMainRecord::kDescriptionOffset),
                    kGeneration16DescriptionLength);
    // The lengths count too: a line description must come padded to 70 characters, or "Alpha"
    // alone would differ from "Alpha" with its blanks.
    if (description != lineDescription) word = SetBit(word, kClassDescriptionChangedBit);
    return word;
  }
  // The offset is capped at the text's size because substr throws on a start beyond the end; a
  // short text gives an empty description.
  const std::string_view description =
      text.substr(std::min(text.size(), formats::ClassMainRecord::kDescriptionOffset));
  // A stored 70 against a description of 78 makes neither flag true, so bit 7 stays clear whatever
  // the texts hold.
  const bool bothShort = description.size() < kDescriptionCompareLength &&
                         lineDescription.size() < kDescriptionCompareLength;
  const bool bothLong = description.size() > kDescriptionCompareLength &&
                        lineDescription.size() > kDescriptionCompareLength;
  if ((bothShort || bothLong) && description != lineDescription) {
    word = SetBit(word, kClassDescriptionChangedBit);
  }
  return word;
}

void LookUpClassification(const ClassificationFile& file, formats::CoverageLineRecord& line,
                          ClassLookupValues& values, ClassificationForm form) {
  const StepScope numbered(19000);
  values.classLastRecord = file.LastRecord();
  // The three steps of the walk: the key, the search, the check.
  values.classKey = line.lineFactors[0];
  // If the search throws, the line, classFound and stepCounter keep their old values, while
  // classLastRecord and classKey are already set.
  const ClassSearchResult found = FindClassRecord(file, values.classKey, form);
  const StepScope check(19150);
  // Written on a miss as well; check it before using classRecordText, which may still belong to an
  // earlier class.
  values.classFound = found.classFound;
  if (found.classFound == 1) {
    values.classRecordText = found.classRecordText;
    line.lineInts[kClassValueLineInt] = found.main.lineValue;
    line.lineWord = ClassLineWord(found, line.lineInts[kComparedLineInt], line.lineTexts[0], form);
  }
  values.stepCounter = 4;
}

void ClassificationLookup::LookUp(formats::CoverageLineRecord& line, ClassLookupValues& values) {
  // A failed open throws before file_ is assigned, so IsOpen stays false and the next call tries
  // again.
  if (!file_) file_ = ClassificationFile::OpenOnDrive(programDrive_, paddedName_);
  LookUpClassification(*file_, line, values);
}

}  // namespace zq::glrate
