// The experience-rating update: a newly installed generation file
// (ECWVUXnn.REV) is merged into the cumulative base file (ECWVUX00.REV),
// which is then sorted through the record sorter and given its state index
// (layouts in formats/experience_rating_file.hpp).
//
// The base changes only by replacement: the merged records are sorted into
// ECWVUX00.TMP, the index is laid into its first three records, and the
// result is written beside the base and renamed over it. A sort or a
// replacement that fails is reported and leaves the previous base and its
// index as they were; the generation file stays for a later load.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "revload/load_output.hpp"

namespace zq::revload {

// Results of UpdateExperienceFile besides the sorter's statuses (shown as
// "Error in Sorting --- n") and the DOS error codes of a replacement.
namespace experience_status {
inline constexpr int kDone = 0;
inline constexpr int kBaseNotMerged = -1;  // the generation is the base ("00"): nothing done
inline constexpr int kBadName = -2;        // not an experience-rating file name
inline constexpr int kDamaged = -3;        // a file that is not whole 38-byte records
inline constexpr int kCopyFailed = -4;     // the first generation could not become the base
}  // namespace experience_status

struct ExperienceMergeCounts {
  std::int64_t replaced = 0;
  std::int64_t appended = 0;
};

// Merges the generation's records (from its record 4) into the base's
// bytes: a record whose key (bytes 1-4 and 19-28) a base record from
// record 4 on has gives that record its bytes 13-38; any other is appended.
// Every base record is looked at, sorted or not, so a record is never
// appended beside one of its key; of several base records of one key the
// first takes the data. Records with blank first bytes take no part.
ExperienceMergeCounts MergeExperienceGeneration(std::vector<std::uint8_t>& base,
                                                std::span<const std::uint8_t> generation);

// UpdateExperienceFile: `generationName` is the file's name as the
// revision lists it (in the current directory of the program drive).
// Without a base the generation is copied to the base name with its date
// and time; a base is merged, sorted and indexed. The base's data-file
// attributes are set after either. Returns 0 or the status above.
int UpdateExperienceFile(const std::string& generationName, const LoadContext& context,
                         const LoadOutput& output);

// The sort and the index alone: `merged` holds the records of a base file
// from record 1 (its old index records included), `baseName` the DOS path
// of the base it replaces. 0, or the status that was reported.
int SortExperienceFile(const std::vector<std::uint8_t>& merged, const std::string& baseName,
                       const LoadContext& context, const LoadOutput& output);

}  // namespace zq::revload
