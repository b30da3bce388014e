// Consolidation of multi-part files (names and mark in
// formats/consolidation_mark.hpp). As the disks of a multi-part revision
// are loaded its parts gather on the program drive; the disk that brings
// the last one has them joined into the target, the parts removed and the
// revision list entry marked "LOADED".
//
// The joined file is written in full beside its target and renamed into
// place; only then are the parts deleted. Any failure before that leaves
// every part and any earlier target as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/revision_record.hpp"
#include "revload/load_output.hpp"

namespace zq::revload {

// Results of AppendFileHandles and of the consolidation. 1-8 are the join
// routine's own and must not change; the others are shown with
// "Consolidate Error" too.
namespace join_status {
inline constexpr int kDone = 0;
inline constexpr int kPartNotOpened = 1;
inline constexpr int kTargetNotCreated = 2;
inline constexpr int kReadFailed = 3;
inline constexpr int kWriteFailed = 4;
inline constexpr int kRenameFailed = 5;  // the joined file could not take the target's name
inline constexpr int kCloseFailed = 6;
inline constexpr int kBadCount = 7;
inline constexpr int kBadName = 8;          // empty, longer than 64, no plain DOS name, or a part's
inline constexpr int kStampsOverlap = 9;    // a part too short for the stamps it carries
inline constexpr int kNoLeadingStamp = 10;  // a part that does not begin with its release stamp
inline constexpr int kBadPartCount = 11;    // the name's sixth character is no digit 1-9
inline constexpr int kNoTargetSlot = 12;    // the ".OOM" name stands in slot 16
// Not errors: the consolidation waits or gives up without a message.
inline constexpr int kIncomplete = -1;   // a part is still missing ("File Incomplete")
inline constexpr int kPartsDiffer = -2;  // the parts' stamps differ: not one shipment
}  // namespace join_status

// AppendFileHandles: names[0] is the target, names[1..count] the parts (DOS
// paths). Each part's leading release stamp is left out, and the trailing
// stamp of every part but the last. With `deleteParts` the parts are
// deleted once the target is in place. 0 or a status above.
int AppendFileHandles(int count, const std::vector<std::string>& names, bool deleteParts);

// The consolidation of the entry in memory: `slot` is the ".OOM" slot of
// the disk record. Copies the disk's names into the entry, takes the
// target from the slot behind (blanking it in `diskRecord`, so the copy
// does not look for it on the disk), blanks the entry's slot and, when
// every part is present and of one shipment, joins them and marks the
// slot "LOADED". Prints what the loader shows; returns 0 or a status.
// With `joinedParts` the parts are not deleted but listed there, for the
// caller to delete once the marked entry is written: until then a failure
// leaves them for the join to be done again.
int ConsolidateParts(const LoadContext& context, formats::RevisionRecord& diskRecord,
                     formats::RevisionRecord& entry, int slot, const LoadOutput& output,
                     std::vector<std::string>* joinedParts = nullptr);

// ConsolidateRevisionFile: the same on the revision list entry at record
// `entryRecord` of ZQREV, read and written back, with the list's
// attributes cleared before and set after; the parts are deleted once the
// entry is written.
int ConsolidateRevisionFile(const LoadContext& context, std::int64_t entryRecord,
                            formats::RevisionRecord& diskRecord, int slot,
                            const LoadOutput& output);

}  // namespace zq::revload
