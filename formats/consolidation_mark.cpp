/*
 * Finds the slot naming a part file, reads or writes the mark for joined parts, and works out part
 * names from single characters of the consolidation name.
 */
#include "formats/consolidation_mark.hpp"

#include "platform/ascii_text.hpp"

namespace zq::formats {

int ConsolidationSlot(const RevisionRecord& record) {
  for (int i = 1; i <= static_cast<int>(RevisionRecord::kFileNameCount); ++i) {
    // A match anywhere in the slot counts, so blanks after the extension do no harm.
    if (record.FileName(i).find(".OOM") != std::string::npos) return i;
  }
  return 0;
}

bool IsConsolidatedEntry(const RevisionRecord& stored) {
  for (const std::string& name : stored.fileList) {
    if (name == kConsolidatedMark) return true;
  }
  return false;
}

void MarkConsolidated(RevisionRecord& entry, int slot) {
  entry.SetFileName(slot, kConsolidatedMark);
}

int ConsolidationPartCount(std::string_view consolidationName) {
  if (consolidationName.size() < 6) return 0;
  const char c = consolidationName[5];
  return c >= '1' && c <= '9' ? c - '0' : 0;
}

std::string ConsolidationPartName(std::string_view consolidationName, int k) {
  std::string name = platform::TrimRight(consolidationName);
  // Index 4 is the fifth character: part 2 of "RATE13.OOM" is "RATE23.OOM". A short name or a k
  // outside 1 to 9 returns the trimmed name unchanged.
  if (name.size() >= 5 && k >= 1 && k <= 9) name[4] = static_cast<char>('0' + k);
  return name;
}

}  // namespace zq::formats
