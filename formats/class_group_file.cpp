/*
 * Loads the active class groups of a file into numbered list entries and gives access to the reals
 * inside a record. The reader walks the records in file order, takes one real per column at the
 * place ValuePosition computes, and keeps a group when all of them are above zero. Entry 0 of
 * column 0 receives the number kept once the walk is done.
 */
#include "formats/class_group_file.hpp"

#include <cstdlib>

#include "formats/rating_table_io.hpp"
#include "platform/dos_error.hpp"
#include "platform/subscript.hpp"

namespace zq::formats {

long long ClassGroupRecord::ValuePosition(int column, int lineOfBusiness, int columnCount,
                                          int lineCount, int byteOffset) {
  long long block = 0;
  if (columnCount > 1) block += static_cast<long long>(column - 1) * lineCount;
  if (lineCount > 1) block += lineOfBusiness - 1;
  return 96 * block + byteOffset + 1;
}

ClassGroupRecord ClassGroupRecord::Blank(int columnCount, int lineCount) {
  ClassGroupRecord record;
  record.bytes.assign(RecordSize(columnCount, lineCount), 0);
  record.SetNameField("");
  record.bytes[2] = ' ';
  return record;
}

std::string ClassGroupRecord::Name() const {
  const std::string field = NameField();
  const std::size_t end = field.find("  ");
  return end == std::string::npos ? field : field.substr(0, end);
}

// A real takes four bytes, so the last valid start is the size less 3: position 125 in a record of
// 128.
float ClassGroupRecord::RealAt(long long position) const {
  platform::CheckSubscript(position, 1, static_cast<long long>(bytes.size()) - 3,
                           "class-group value");
  return DecodeReal(bytes.data() + position - 1);
}

void ClassGroupRecord::SetRealAt(long long position, float value) {
  platform::CheckSubscript(position, 1, static_cast<long long>(bytes.size()) - 3,
                           "class-group value");
  EncodeReal(bytes.data() + position - 1, value);
}

void ReadClassGroupFile(std::string_view classGroupFileName, std::string_view programDrive,
                        int columnCount, int lineCount, ClassGroupList& list,
                        int classGroupSelector, int classGroupByteOffset, int lineOfBusiness) {
  const std::size_t recordSize = ClassGroupRecord::RecordSize(columnCount, lineCount);
  platform::RecordFile file = OpenTableFile(programDrive, classGroupFileName, recordSize);
  for (std::size_t k = 0; k <= ClassGroupList::kMaxColumns; ++k) list.value[k][1] = 1.0f;
  if (columnCount > ClassGroupList::kMaxColumns) {
    // Called with a count already known to be too high, so that it raises the subscript error
    // before any value is stored.
    platform::CheckSubscript(columnCount, 0, ClassGroupList::kMaxColumns, "class-group columns");
  }

  int count = 0;
  // The division drops an incomplete record at the end of the file.
  const std::int64_t records = static_cast<std::int64_t>(file.Lof() / recordSize);
  std::vector<std::uint8_t> buffer(recordSize);
  std::array<float, ClassGroupList::kMaxColumns + 1> values{};
  for (std::int64_t n = 1; n <= records; ++n) {
    file.Get(n, buffer);
    const ClassGroupRecord record = ClassGroupRecord::Decode(buffer);
    if (record.ActiveWord() == 0) continue;
    bool kept = true;
    for (int k = 1; k <= columnCount; ++k) {
      // Each column is read even after one has failed the test, so a position outside the record
      // is an error in any active record.
      values[static_cast<std::size_t>(k)] = record.RealAt(ClassGroupRecord::ValuePosition(
          k, lineOfBusiness, columnCount, lineCount, classGroupByteOffset));
      kept = kept && values[static_cast<std::size_t>(k)] > 0.0f;
    }
    // Every active group is written into the next entry; a dropped one
    // gives the entry back, so the next kept group takes it and, when none
    // follows, the entry holds the dropped group. Past the last entry there
    // is nothing to write a dropped group into, and it is no error.
    ++count;
    if (!kept && count > ClassGroupList::kMaxEntries) {
      --count;
      continue;
    }
    platform::CheckSubscript(count, 1, ClassGroupList::kMaxEntries, "class groups");
    const auto e = static_cast<std::size_t>(count);
    list.names[e] = record.Name();
    if (classGroupSelector > 1) {
      // The sign is dropped: code -12 becomes "(12)". Widening to int first lets -32768 be negated
      // too.
      list.codeTexts[e] =
          "(" + std::to_string(std::abs(static_cast<int>(record.GroupCode()))) + ")";
    } else {
      list.codeTexts[e] = "(10)";
    }
    list.codeBytes[e] = record.CodeByte();
    for (int k = 1; k <= columnCount; ++k) {
      list.value[static_cast<std::size_t>(k)][e] = values[static_cast<std::size_t>(k)];
    }
    if (!kept) --count;
  }
  file.Close();
  // Set after the last record, so an error on the way leaves the count as it was.
  list.value[0][0] = static_cast<float>(count);
}

}  // namespace zq::formats
