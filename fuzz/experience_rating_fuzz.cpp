// The experience-rating file and its update. The input is a base file and a
// generation file: two bytes (little-endian) give the base's length in
// records (FFFF: there is no base), the base follows, the generation is the
// rest.
//
// The state index decodes to what it encodes and re-encodes stably; a merge
// keeps every base record's key and kept bytes, replaces or appends exactly
// the generation's live records, finds each of them afterwards and changes
// nothing when it is done again on an indexed base; the whole update either leaves the base
// as it was with nothing beside it, or replaces it with the merged live
// records sorted, behind the index they build.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/experience_rating_file.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/text_file.hpp"
#include "revload/experience_rating.hpp"

namespace {

using namespace zq;
using formats::ExperienceRecord;
using formats::ExperienceStateIndex;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kRecord = ExperienceRecord::kSize;
constexpr std::size_t kIndexBytes = ExperienceStateIndex::kRecords * kRecord;

bool SameKey(const std::uint8_t* a, const std::uint8_t* b) {
  return ExperienceRecord::MatchKey(a) == ExperienceRecord::MatchKey(b);
}

void CheckIndexCodec(fuzz::Input file) {
  if (file.size() < kIndexBytes) return;
  const ExperienceStateIndex index = ExperienceStateIndex::Decode(file.first(kIndexBytes));
  const auto encoded = index.Encode();
  if (ExperienceStateIndex::Decode(encoded) != index) fuzz::Broken("the index does not decode");
  if (ExperienceStateIndex::Decode(encoded).Encode() != encoded) {
    fuzz::Broken("re-encoding the index is not stable");
  }
}

// The live records of a file from its record 4 on.
std::vector<const std::uint8_t*> LiveRecords(const Bytes& file) {
  std::vector<const std::uint8_t*> live;
  for (std::size_t at = kIndexBytes; at + kRecord <= file.size(); at += kRecord) {
    if (!ExperienceRecord::IsDropped(file.data() + at)) live.push_back(file.data() + at);
  }
  return live;
}

Bytes CheckMerge(const Bytes& base, const Bytes& generation) {
  Bytes merged = base;
  const revload::ExperienceMergeCounts counts =
      revload::MergeExperienceGeneration(merged, generation);
  const std::size_t wholeBase = base.size() / kRecord * kRecord;
  if (merged.size() != wholeBase + kRecord * static_cast<std::size_t>(counts.appended)) {
    fuzz::Broken("the merged base is not the base and the appended records");
  }
  const std::vector<const std::uint8_t*> delivered = LiveRecords(generation);
  if (static_cast<std::size_t>(counts.replaced + counts.appended) != delivered.size()) {
    fuzz::Broken("a live generation record was neither replaced nor appended");
  }
  for (std::size_t at = 0; at < wholeBase; at += kRecord) {
    const std::size_t kept = at < kIndexBytes || ExperienceRecord::IsDropped(base.data() + at)
                                 ? kRecord
                                 : ExperienceRecord::kReplacedOffset;
    if (std::memcmp(merged.data() + at, base.data() + at, kept) != 0) {
      fuzz::Broken("a merge changed what a base record keeps");
    }
  }
  // Each live generation record's data stands in the first live record of
  // its key, unless a later one of the same key replaced it. Records are
  // looked up from record 4 on, and among those appended (which take the
  // index's places of a base shorter than its index).
  std::vector<const std::uint8_t*> now;
  for (std::size_t at = 0; at + kRecord <= merged.size(); at += kRecord) {
    if ((at >= kIndexBytes || at >= wholeBase) &&
        !ExperienceRecord::IsDropped(merged.data() + at)) {
      now.push_back(merged.data() + at);
    }
  }
  for (std::size_t g = 0; g < delivered.size(); ++g) {
    const std::uint8_t* record = delivered[g];
    const bool later =
        std::any_of(delivered.begin() + static_cast<std::ptrdiff_t>(g) + 1, delivered.end(),
                    [&](const std::uint8_t* r) { return SameKey(r, record); });
    if (later) continue;
    const auto first = std::find_if(now.begin(), now.end(),
                                    [&](const std::uint8_t* r) { return SameKey(r, record); });
    if (first == now.end()) fuzz::Broken("a merged record cannot be found");
    if (std::memcmp(*first + ExperienceRecord::kReplacedOffset,
                    record + ExperienceRecord::kReplacedOffset,
                    ExperienceRecord::kReplacedWidth) != 0) {
      fuzz::Broken("a merged record does not hold the generation's data");
    }
  }
  // Again into a base that has its index records (a shorter one gets them
  // only from the sort).
  Bytes again = merged;
  if (wholeBase >= kIndexBytes &&
      (revload::MergeExperienceGeneration(again, generation).appended != 0 || again != merged)) {
    fuzz::Broken("merging a generation twice changed the base");
  }
  return merged;
}

std::vector<std::string> Sorted(std::vector<std::string> records) {
  std::sort(records.begin(), records.end());
  return records;
}

// Without a base (`noBase`) the generation becomes the base as it is.
void CheckUpdate(const Bytes& base, const Bytes& generation, const Bytes& merged, bool noBase) {
  constexpr const char* kBase = "ECWVUX00.REV";
  constexpr const char* kGeneration = "ECWVUX05.REV";
  const std::filesystem::path drive = fuzz::ScratchDrive();
  std::filesystem::remove(drive / formats::kExperienceSortName);
  if (noBase) {
    std::filesystem::remove(drive / kBase);
  } else {
    fuzz::Put(kBase, base);
  }
  fuzz::Put(kGeneration, generation);
  const revload::LoadContext context{"C:", "C:", 0};
  int status = 0;
  if (!fuzz::Reads([&] { status = revload::UpdateExperienceFile(kGeneration, context, {}); })) {
    status = -100;
  }
  const Bytes now = platform::ReadWholeFile(drive / kBase);
  if (platform::ReadWholeFile(drive / kGeneration) != generation) {
    fuzz::Broken("the update changed the generation file");
  }
  if (std::filesystem::exists(drive / formats::kExperienceSortName)) {
    fuzz::Broken("the sort's file is left beside the base");
  }
  if (noBase) {
    if (status != revload::experience_status::kDone || now != generation) {
      fuzz::Broken("the first generation did not become the base");
    }
    return;
  }
  const bool damaged = base.size() % kRecord != 0 || generation.size() % kRecord != 0;
  if (damaged != (status == revload::experience_status::kDamaged)) {
    fuzz::Broken("a damaged file is not told as damaged");
  }
  if (status != revload::experience_status::kDone) {
    if (now != base) fuzz::Broken("an update that failed changed the base");
    return;
  }
  if (now.size() % kRecord != 0 || now.size() < kIndexBytes) {
    fuzz::Broken("the new base is no whole index and records");
  }
  // Every live record of the merge (the old index records are not live,
  // other records in their places are), sorted by their first ten bytes.
  std::vector<std::string> expected;
  for (std::size_t at = 0; at + kRecord <= merged.size(); at += kRecord) {
    if (!ExperienceRecord::IsDropped(merged.data() + at)) {
      expected.emplace_back(reinterpret_cast<const char*>(merged.data() + at), kRecord);
    }
  }
  std::vector<std::string> records;
  for (std::size_t at = kIndexBytes; at + kRecord <= now.size(); at += kRecord) {
    records.emplace_back(reinterpret_cast<const char*>(now.data() + at), kRecord);
    if (records.size() > 1 &&
        records[records.size() - 2].compare(0, 10, records.back(), 0, 10) > 0) {
      fuzz::Broken("the new base is not sorted");
    }
  }
  if (Sorted(records) != Sorted(expected)) fuzz::Broken("the new base lost or gained records");
  const fuzz::Input data = fuzz::Input(now).subspan(kIndexBytes);
  if (ExperienceStateIndex::Decode(fuzz::Input(now).first(kIndexBytes)) !=
      ExperienceStateIndex::Build(data)) {
    fuzz::Broken("the new base's index is not the index of its records");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t baseRecords = data[0] | (std::size_t{data[1]} << 8);
  const bool noBase = baseRecords == 0xFFFF;
  const fuzz::Input rest(data + 2, size - 2);
  const std::size_t baseSize = std::min(rest.size(), baseRecords * kRecord);
  const Bytes base(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(baseSize));
  const Bytes generation(rest.begin() + static_cast<std::ptrdiff_t>(baseSize), rest.end());
  CheckIndexCodec(base);
  CheckIndexCodec(generation);
  const Bytes merged = CheckMerge(base, generation);
  CheckUpdate(base, generation, merged, noBase);
  return 0;
}
