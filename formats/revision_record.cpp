/*
 * Converts 256-byte revision records and the revision list header between disk bytes and structs.
 * Each Decode checks the length, then reads the fields in layout order; Encode writes them in the
 * same order, so moving one line shifts the fields behind it. Match keys are cut from the encoded
 * bytes, and RevisionStateIndex gives the subscript that FirstRecordOf uses in the header's state
 * table.
 */
#include "formats/revision_record.hpp"

#include "platform/subscript.hpp"

namespace zq::formats {
namespace {

using R = RevisionRecord;
// 4 + 6 + 36 + 192 + 18 = 256: a changed width stops the build instead of moving fields in
// installed files.
static_assert(2 + 2 + R::kRevisionIdWidth + R::kDescriptionWidth +
                  R::kFileNameCount * R::kFileNameWidth + 18 ==
              R::kRecordSize);
static_assert(2 + 2 + 2 + 10 + RevisionListHeader::kStateIndexCount * 2 ==
              RevisionListHeader::kRecordSize);

}  // namespace

int RevisionStateIndex(std::string_view stateCode) {
  for (std::size_t i = 0; i < kRevisionStateTable.size(); ++i) {
    if (kRevisionStateTable[i] == stateCode) return static_cast<int>(i);
  }
  // 60 is still a valid subscript of the 120-entry stateIndexTable, so unknown states share that
  // entry.
  return static_cast<int>(kRevisionStateTable.size());
}

std::string ListStateCode(std::string_view diskState) {
  std::string state(diskState.substr(0, 2));
  // Padding comes before the comparison so that an empty or one-blank state also becomes "CW"; "N"
  // becomes "N ".
  state.resize(2, ' ');
  return state == "  " ? std::string("CW") : state;
}

RevisionRecord RevisionRecord::Decode(Bytes record) {
  CheckRecordLength(record, kRecordSize, "revision");
  RevisionRecord r;
  FieldReader in(record);
  r.stateCode = in.Text(2);
  r.programCode = in.Int16();
  r.revisionId = in.Text(kRevisionIdWidth);
  r.description = in.Text(kDescriptionWidth);
  for (auto& name : r.fileList) name = in.Text(kFileNameWidth);
  in.Raw(r.unused);
  return r;
}

std::array<std::uint8_t, RevisionRecord::kRecordSize> RevisionRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Text(stateCode, 2);
  out.Int16(programCode);
  out.Text(revisionId, kRevisionIdWidth);
  out.Text(description, kDescriptionWidth);
  for (const auto& name : fileList) out.Text(name, kFileNameWidth);
  out.Raw(unused);
  return record;
}

std::string RevisionRecord::FileName(int i) const {
  platform::CheckSubscript(i, 1, kFileNameCount, "revision file names");
  std::string name = fileList[i - 1];
  // A new record holds empty names, and fileList can be assigned directly, so the width is
  // restored here.
  name.resize(kFileNameWidth, ' ');
  return name;
}

void RevisionRecord::SetFileName(int i, std::string_view name) {
  platform::CheckSubscript(i, 1, kFileNameCount, "revision file names");
  std::string padded(name.substr(0, kFileNameWidth));
  padded.resize(kFileNameWidth, ' ');
  fileList[i - 1] = padded;
}

std::string RevisionRecord::MatchKey() const {
  const auto bytes = Encode();
  // The length, 2 + 2 + 6, is explicit because the program code can hold a zero byte: 7 is stored
  // as 07 00. Keys compare byte by byte, so code 256 (00 01) sorts before code 1 (01 00).
  return std::string(reinterpret_cast<const char*>(bytes.data()), 10);
}

RevisionListHeader RevisionListHeader::Decode(Bytes record) {
  CheckRecordLength(record, kRecordSize, "revision list header");
  RevisionListHeader h;
  FieldReader in(record);
  h.marker = in.Text(2);
  in.Raw(h.sortedFlag);
  h.lastRecord = in.Int16();
  in.Raw(h.reserved);
  for (auto& entry : h.stateIndexTable) entry = in.Int16();
  return h;
}

std::array<std::uint8_t, RevisionListHeader::kRecordSize> RevisionListHeader::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Text(marker, 2);
  out.Raw(sortedFlag);
  out.Int16(lastRecord);
  out.Raw(reserved);
  for (auto entry : stateIndexTable) out.Int16(entry);
  return record;
}

bool RevisionListHeader::IsSorted() const {
  // The two blanks that MarkUnsorted writes decode as 0x2020 = 8224, not -1.
  return marker == "  " && DecodeInt16(sortedFlag.data()) == kSortedMark;
}

// Restores both marks that IsSorted tests; lastRecord and stateIndexTable are left for the caller
// to bring up to date.
void RevisionListHeader::MarkSorted() {
  marker = "  ";
  EncodeInt16(sortedFlag.data(), kSortedMark);
}

}  // namespace zq::formats
