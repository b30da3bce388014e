// Multi-part revision files in the revision record. A file too large for
// one diskette travels in parts on several disks of one revision: each
// disk's record names its part in a slot ending ".OOM" and, in the slot
// behind it, the file the parts build. The consolidation name's sixth
// character is the number of parts n (1-9); part k is the name with its
// fifth character replaced by the digit k. The revision list entry's
// ".OOM" slot is blank until the parts are joined and then reads the
// mark below, which the offices' lists hold and must not change.
#pragma once

#include <string>
#include <string_view>

#include "formats/revision_record.hpp"

namespace zq::formats {

// "LOADED" and six blanks.
inline constexpr std::string_view kConsolidatedMark = "LOADED      ";

// The first slot (1-16) whose name contains ".OOM"; 0 when none.
int ConsolidationSlot(const RevisionRecord& record);
// True when a slot of the stored entry reads the mark: the revision's
// parts were joined, so a new load of it replaces the entry as any other.
bool IsConsolidatedEntry(const RevisionRecord& stored);
// Writes the mark into slot i.
void MarkConsolidated(RevisionRecord& entry, int slot);

// The number of parts, from the name's sixth character; 0 when that is
// not a digit from 1 to 9 (or the name is shorter).
int ConsolidationPartCount(std::string_view consolidationName);
// Part k (1-9) of the consolidation name, trailing blanks dropped.
std::string ConsolidationPartName(std::string_view consolidationName, int k);

}  // namespace zq::formats
