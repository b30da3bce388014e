/*
 * Brings a delivered generation of fixed-length rating records into the base file it belongs to.
 * UpdateExperienceFile leads: a first generation is simply copied, while for a later one both
 * files are read into memory, merged by key and handed to SortExperienceFile. The sort goes
 * through a work file, after which the state index at the front is rebuilt and the result replaces
 * the base. The base's contents on disk change only in that last step, so an earlier failure
 * leaves the old data in place.
 */
#include "revload/experience_rating.hpp"

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string_view>

#include "common/files/block_copy.hpp"
#include "common/files/locks.hpp"
#include "common/files/record_sorter.hpp"
#include "formats/experience_rating_file.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/text_file.hpp"
#include "revload/file_copy.hpp"

namespace zq::revload {
namespace {

using formats::ExperienceRecord;
using formats::ExperienceStateIndex;
constexpr std::size_t kRecord = ExperienceRecord::kSize;
// Record numbers count from 1, hence the subtraction. With records of 38 bytes and data from
// record 4 on, the first data byte is at 3 * 38 = 114.
constexpr std::size_t kFirstData = (ExperienceStateIndex::kFirstDataRecord - 1) * kRecord;
constexpr std::string_view kTitle = "New Program Disk";

// First record (by place) of each match key among the records given to it:
// open addressing over record places with a tag of each key's hash, sized
// once for every record that may come, so a lookup touches a record only
// when its tag matches.
class KeyPlaces {
 public:
  // The size is a power of two, so that the mask can stand in for a remainder, and at least twice
  // the expected count: 600 records get 2048 slots. The table never grows, and both searches end
  // only at a match or an empty slot, so adding more keys than expected could make them run
  // forever. The record vector is held by reference and must outlive this object.
  KeyPlaces(const std::vector<std::uint8_t>& records, std::size_t expected) : records_(records) {
    std::size_t size = 1024;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
  }

  // The place of the first record added with the record's key, or npos.
  std::size_t Find(const std::uint8_t* record) const {
    const std::uint64_t h = Hash(record);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    // The low bits of the hash choose the first slot and the high half is the tag. An empty slot
    // proves the key absent, which holds because entries are never taken out.
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.place == 0) return npos;
      if (slot.tag == tag && SameKey(record, At(slot.place - 1))) return slot.place - 1;
    }
  }
  // Adds the record at `place` unless its key is there already.
  void Add(std::size_t place) {
    const std::uint8_t* record = At(place);
    const std::uint64_t h = Hash(record);
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.place == 0) {
        // Place 0 is stored as 1, because 0 marks an empty slot.
        slot = {static_cast<std::uint32_t>(place + 1), tag};
        return;
      }
      // The earlier record keeps the key, so of several base records with one key only the first
      // is found and updated.
      if (slot.tag == tag && SameKey(record, At(slot.place - 1))) return;
    }
  }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  struct Slot {
    std::uint32_t place = 0;  // record place + 1; 0 is an empty slot
    std::uint32_t tag = 0;
  };
  // The address is worked out from the vector at each use, so records appended later are reached
  // too.
  const std::uint8_t* At(std::size_t place) const { return records_.data() + place * kRecord; }
  // The key is two separate stretches of the record. Bytes outside them may differ and the records
  // still count as the same.
  static bool SameKey(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, ExperienceRecord::kKeyWidth) == 0 &&
           std::memcmp(a + ExperienceRecord::kSecondKeyOffset,
                       b + ExperienceRecord::kSecondKeyOffset,
                       ExperienceRecord::kSecondKeyWidth) == 0;
  }
  // Must cover exactly the bytes SameKey compares; with others included, equal keys could hash
  // apart and not be found.
  static std::uint64_t Hash(const std::uint8_t* record) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&](const std::uint8_t* p, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(record, ExperienceRecord::kKeyWidth);
    mix(record + ExperienceRecord::kSecondKeyOffset, ExperienceRecord::kSecondKeyWidth);
    // Folds high bits into the low ones, which choose the slot.
    return h ^ (h >> 31);
  }

  const std::vector<std::uint8_t>& records_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// So 5 becomes " 5 " and -5 becomes "-5 ", and messages need no blanks of their own around it.
std::string Number(int n) {
  // The runtime prints a number with a blank for its sign and one behind it.
  return (n < 0 ? "" : " ") + std::to_string(n) + " ";
}

// The name checked as a plain DOS name and an experience-rating file name.
bool UsableName(const std::string& name) {
  return platform::IsPlainDosName(name) && formats::IsExperienceFileName(name);
}

std::vector<std::uint8_t> ReadRecords(const std::string& dosPath) {
  return platform::ReadWholeFile(platform::HostPath(dosPath));
}

}  // namespace

// Updates base in memory and leaves its order and index stale; SortExperienceFile has to follow.
// The generation must not be a view into base, whose storage may move when room is reserved.
ExperienceMergeCounts MergeExperienceGeneration(std::vector<std::uint8_t>& base,
                                                std::span<const std::uint8_t> generation) {
  ExperienceMergeCounts counts;
  const std::size_t baseRecords = base.size() / kRecord;
  const std::size_t generationRecords = generation.size() / kRecord;
  // Cuts off a partial record at the end, so that appended records start on a record boundary: 100
  // bytes at 38 each become 76.
  base.resize(baseRecords * kRecord);
  // Room for every generation record, so that appending moves nothing.
  base.reserve(base.size() + generation.size());
  KeyPlaces places(base, baseRecords + generationRecords);
  for (std::size_t s = kFirstData / kRecord; s < baseRecords; ++s) {
    // Dropped records are not entered, so a delivered record with such a key is appended, not
    // written over the blanked one.
    if (!ExperienceRecord::IsDropped(base.data() + s * kRecord)) places.Add(s);
  }
  for (std::size_t r = kFirstData / kRecord; r < generationRecords; ++r) {
    const std::uint8_t* record = generation.data() + r * kRecord;
    if (ExperienceRecord::IsDropped(record)) continue;
    const std::size_t s = places.Find(record);
    if (s != KeyPlaces::npos) {
      // Only the replaced stretch is taken over; the bytes before it stay as the base has them. A
      // base record NY01 KEPTFRST met by a delivered NY01 KEPTSCND with the same second key keeps
      // KEPTFRST and gets the new data.
      std::memcpy(base.data() + s * kRecord + ExperienceRecord::kReplacedOffset,
                  record + ExperienceRecord::kReplacedOffset, ExperienceRecord::kReplacedWidth);
      ++counts.replaced;
    } else {
      base.insert(base.end(), record, record + kRecord);
      // Entered at once, so a later record of the same generation with this key replaces the data
      // instead of being appended twice. After the insert a base of six records gives place 5.
      places.Add(base.size() / kRecord - 1);
      ++counts.appended;
    }
  }
  return counts;
}

// Writes the merged records to the base in key order, behind a new index. Returns kDone, the
// sorter's status or the code of a DosError; on failure the work file is deleted and the code is
// both shown and returned.
int SortExperienceFile(const std::vector<std::uint8_t>& merged, const std::string& baseName,
                       const LoadContext& context, const LoadOutput& output) {
  output.Line("Please Standby", 5);
  output.Line("Sorting the Experience Rating Revision File...");
  output.Line("");
  output.Colour(0);
  const std::string sortName = context.programPrefix + std::string(formats::kExperienceSortName);
  const auto failed = [&](int status) {
    output.Line("Error in Sorting --- " + std::to_string(status));
    common::DeleteFile(sortName);
    return status;
  };

  common::SortControl control;
  control.recordLength = static_cast<std::int16_t>(kRecord);
  control.keyLength = static_cast<std::int16_t>(ExperienceRecord::kSortKeyWidth);
  control.allowDuplicates = 1;
  control.sortOperation = common::sort_operation::kStart;
  common::RecordSortCommand(control, sortName);
  if (control.sortOperation != 0) return failed(control.sortOperation);
  const auto add = [&](std::string_view record) {
    control.sortOperation = common::sort_operation::kAdd;
    common::RecordSortCommand(control, record);
    return control.sortOperation;
  };
  // Three records of zero bytes sort first: the places of the index.
  const std::string zero(kRecord, '\0');
  for (std::size_t i = 0; i < ExperienceStateIndex::kRecords; ++i) {
    if (const int status = add(zero); status != 0) return failed(status);
  }
  // The old index records and blanked records are dropped.
  for (std::size_t at = 0; at + kRecord <= merged.size(); at += kRecord) {
    if (ExperienceRecord::IsDropped(merged.data() + at)) continue;
    const std::string_view record(reinterpret_cast<const char*>(merged.data() + at), kRecord);
    if (const int status = add(record); status != 0) return failed(status);
  }
  control.sortOperation = common::sort_operation::kFinish;
  common::RecordSortCommand(control, "");
  if (control.sortOperation != 0) return failed(control.sortOperation);

  try {
    std::vector<std::uint8_t> sorted = ReadRecords(sortName);
    // A file with nothing behind the index gives an empty span, since a subspan may not start past
    // the end. The index is then built from no records at all.
    const std::span<const std::uint8_t> data =
        sorted.size() > kFirstData ? std::span<const std::uint8_t>(sorted).subspan(kFirstData)
                                   : std::span<const std::uint8_t>();
    const auto index = ExperienceStateIndex::Build(data).Encode();
    // Fits because the zero records put in above hold the front of the file. For one record each
    // of CA, NY and PA the index written here says 4, 5 and 6.
    std::copy(index.begin(), index.end(), sorted.begin());
    // Replaced by rename: the base is never deleted first.
    platform::ReplaceFile(platform::HostPath(baseName), sorted);
  } catch (const platform::DosError& e) {
    return failed(e.code());
  }
  common::DeleteFile(sortName);
  return experience_status::kDone;
}

// Decides between refusing, copying and merging, and returns an experience_status value or the
// failure code of the sort.
int UpdateExperienceFile(const std::string& generationName, const LoadContext& context,
                         const LoadOutput& output) {
  const std::string name = platform::TrimRight(generationName);
  // The name is checked before it is joined to the program prefix, so no file is touched under a
  // name that fails.
  if (!UsableName(name)) {
    output.Line("  " + name + " is no experience rating file name");
    return experience_status::kBadName;
  }
  const std::string generation = context.programPrefix + name;
  const std::string base = context.programPrefix + formats::ExperienceBaseName(name);
  // Run on each return once the read-only attribute may have been cleared; a new return further
  // down has to call it as well.
  const auto setAttributes = [&] {
    int attributes = context.DataAttributes();
    common::SetDataFileAttributes(base, attributes);
  };
  std::error_code ec;
  if (!std::filesystem::exists(platform::HostPath(base), ec)) {
    // The first generation becomes the base as it is.
    const int status = CopyFileKeepDate(generation, base);
    if (status != 0) {
      output.Line("   Copy error" + Number(status) + formats::ExperienceBaseName(name));
      return experience_status::kCopyFailed;
    }
    setAttributes();
    return experience_status::kDone;
  }
  // A delivered file that bears the base's own name is the base already in place, so merging would
  // read the same file twice.
  if (formats::IsExperienceBaseName(name)) return experience_status::kBaseNotMerged;
  // The read-only attribute has to go before the base can be updated; a result of zero or less
  // leaves nothing to clear.
  if (common::GetFileAttributes(base) > 0) {
    int mask = common::dos_attribute::kReadOnly;
    common::ClearFileAttributes(base, mask);
  }
  output.Header(kTitle);
  output.Line("Please Standby", 5);
  output.Line("Updating the Experience Rating Revision File...");
  output.Line("");
  output.Colour(0);

  std::vector<std::uint8_t> merged = ReadRecords(base);
  const std::vector<std::uint8_t> delivered = ReadRecords(generation);
  const auto whole = [&](const std::vector<std::uint8_t>& file, const std::string& which) {
    // Checked before the merge, which would quietly cut a partial record off. With 38-byte records
    // a file of 80 bytes leaves 4 over and is refused, while an empty file passes.
    if (file.size() % kRecord == 0) return true;
    output.Line("  " + which + " is damaged: its length is no whole number of records");
    return false;
  };
  // The base is tested first, and when it is damaged the delivered file is not examined, so one
  // message appears.
  if (!whole(merged, formats::ExperienceBaseName(name)) || !whole(delivered, name)) {
    setAttributes();
    return experience_status::kDamaged;
  }
  MergeExperienceGeneration(merged, delivered);
  const int status = SortExperienceFile(merged, base, context, output);
  // Comes before the status is returned, so a failed sort also leaves the base with its proper
  // attributes.
  setAttributes();
  return status;
}

}  // namespace zq::revload
