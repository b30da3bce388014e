/*
 * Converts the 54-entry state index of the experience-rating file between memory and its three
 * 38-byte records, computes it from data records, and tests or rewrites generation file names.
 * Build finds the entry for a state code through ExperienceStateTableIndex and needs its input
 * sorted. Encode and Decode repeat the same offset calculation, so a change to one must be made in
 * the other.
 */
#include "formats/experience_rating_file.hpp"

#include <cctype>

#include "platform/dos_error.hpp"

namespace zq::formats {

int ExperienceStateTableIndex(std::string_view stateCode) {
  // Entry 53 can stay out of the loop: "CW" gets 53 from the fall-through, as unknown codes do.
  for (int i = 0; i < 53; ++i) {
    if (kExperienceStateTable[static_cast<std::size_t>(i)] == stateCode) return i;
  }
  return 53;
}

std::string ExperienceRecord::MatchKey(const std::uint8_t* record) {
  std::string key(reinterpret_cast<const char*>(record), kKeyWidth);
  key.append(reinterpret_cast<const char*>(record + kSecondKeyOffset), kSecondKeyWidth);
  return key;
}

ExperienceStateIndex ExperienceStateIndex::Decode(Bytes records) {
  CheckRecordLength(records, kRecords * ExperienceRecord::kSize, "experience-rating index");
  ExperienceStateIndex index;
  for (std::size_t i = 0; i < kEntries; ++i) {
    const std::size_t at = 2 * i;
    const std::size_t record = at / kBytesPerRecord;
    // Entry 18 has at = 36, which gives record 1 and offset 38 + 2 + 0 = 40. As 36 is even, no
    // entry is split between two records.
    const std::size_t offset = record * ExperienceRecord::kSize + 2 + at % kBytesPerRecord;
    index.firstRecord[static_cast<long long>(i)] = DecodeFixed16(records.data() + offset);
  }
  return index;
}

std::array<std::uint8_t, ExperienceStateIndex::kRecords * ExperienceRecord::kSize>
ExperienceStateIndex::Encode() const {
  std::array<std::uint8_t, kRecords * ExperienceRecord::kSize> out{};
  for (std::size_t r = 0; r < kRecords; ++r) {
    out[r * ExperienceRecord::kSize] = ' ';
    out[r * ExperienceRecord::kSize + 1] = ' ';
  }
  for (std::size_t i = 0; i < kEntries; ++i) {
    const std::size_t at = 2 * i;
    const std::size_t record = at / kBytesPerRecord;
    const std::size_t offset = record * ExperienceRecord::kSize + 2 + at % kBytesPerRecord;
    EncodeFixed16(out.data() + offset, firstRecord[static_cast<long long>(i)]);
  }
  return out;
}

ExperienceStateIndex ExperienceStateIndex::Build(Bytes records) {
  ExperienceStateIndex index;
  const std::size_t size = ExperienceRecord::kSize;
  std::string_view previous;
  for (std::size_t at = 0, n = 0; at + size <= records.size(); at += size, ++n) {
    const std::string_view state(reinterpret_cast<const char*>(records.data() + at), 2);
    // Comparing with the previous record is enough only for sorted input; a state that came back
    // later would overwrite its first number.
    if (n > 0 && state == previous) continue;
    previous = state;
    const std::uint64_t number = kFirstDataRecord + n;
    if (number > 0xFFFF) {
      throw platform::DosError(
          platform::dos_error::kOverflow,
          "experience-rating record " + std::to_string(number) + " does not fit its 16-bit index");
    }
    index.firstRecord[ExperienceStateTableIndex(state)] = static_cast<std::uint16_t>(number);
  }
  return index;
}

bool IsExperienceFileName(std::string_view name) {
  // The length is tested first so that name[8] exists. The first six characters are not checked.
  if (name.size() != 12 || name[8] != '.' || name.substr(9) != "REV") return false;
  return std::isdigit(static_cast<unsigned char>(name[6])) != 0 &&
         std::isdigit(static_cast<unsigned char>(name[7])) != 0;
}

std::string ExperienceBaseName(std::string_view generationName) {
  std::string base(generationName);
  if (base.size() >= 8) base.replace(6, 2, "00");
  return base;
}

bool IsExperienceBaseName(std::string_view name) {
  return name.size() >= 8 && name.substr(6, 2) == "00";
}

}  // namespace zq::formats
