/*
 * Converts the 512-byte work record to and from its fields and gives access to the two parts with
 * a structure of their own, the packed strings and the drive table. Decode and Encode go through
 * the fields in the same order, and that order alone sets the offsets. The packed strings stay in
 * memory as the stored block and are taken apart on request, so a record that is only read and
 * written back keeps its bytes.
 */
#include "formats/work_file.hpp"

#include <algorithm>

#include "platform/subscript.hpp"

namespace zq::formats {
namespace {

constexpr std::size_t InstallerTextsWidth() {
  std::size_t sum = 0;
  for (std::size_t w : SystemWorkRecord::kInstallerTextWidths) sum += w;
  return sum;
}

// The field widths must fill the record exactly: 42 + 12 + 14 + 110 + 165 + 48 + 84 + 25 + 2 + 2 +
// 2 + 6 = 512. A changed width stops the build here before it can shift the later fields.
static_assert(SystemWorkRecord::kSettingCount * 2 + SystemWorkRecord::kColourCount * 2 +
                  SystemWorkRecord::kFrameCharacterCount + SystemWorkRecord::kPackedBlockSize +
                  InstallerTextsWidth() +
                  SystemWorkRecord::kSystemFileNameCount * SystemWorkRecord::kFileNameWidth +
                  SystemWorkRecord::kDriveEntryCount * SystemWorkRecord::kDriveEntryWidth + 25 + 2 +
                  2 + 2 + 6 ==
              SystemWorkRecord::kRecordSize);
static_assert(InstallerTextsWidth() == 165);

}  // namespace

SystemWorkRecord SystemWorkRecord::Decode(Bytes record) {
  // Must come before the first read, as the fields below rely on a full record.
  CheckRecordLength(record, kRecordSize, "ZQWORK");
  SystemWorkRecord r;
  FieldReader in(record);
  for (auto& s : r.settings) s = in.Int16();
  for (auto& c : r.colourAttributes) c = in.Int16();
  for (auto& f : r.frameCharacters) f = in.Byte();
  in.Raw(r.packedStrings);
  for (std::size_t i = 0; i < kInstallerTextCount; ++i) {
    r.installerTexts[static_cast<long long>(i)] = in.Text(kInstallerTextWidths[i]);
  }
  for (auto& n : r.systemFileNames) n = in.Text(kFileNameWidth);
  for (auto& d : r.driveTable) d = in.Text(kDriveEntryWidth);
  r.carriedText25 = in.Text(25);
  in.Raw(r.unset501);
  r.driveEntry7 = in.Text(2);
  r.carriedCode2 = in.Text(2);
  in.Raw(r.unused507);
  return r;
}

// Mirror of Decode: a field added, dropped or moved in one has to change in the other, or the
// fields behind it land at wrong offsets.
std::array<std::uint8_t, SystemWorkRecord::kRecordSize> SystemWorkRecord::Encode() const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  for (auto s : settings) out.Int16(s);
  for (auto c : colourAttributes) out.Int16(c);
  for (auto f : frameCharacters) out.Byte(f);
  out.Raw(packedStrings);
  for (std::size_t i = 0; i < kInstallerTextCount; ++i) {
    out.Text(installerTexts[static_cast<long long>(i)], kInstallerTextWidths[i]);
  }
  for (const auto& n : systemFileNames) out.Text(n, kFileNameWidth);
  for (const auto& d : driveTable) out.Text(d, kDriveEntryWidth);
  out.Text(carriedText25, 25);
  out.Raw(unset501);
  out.Text(driveEntry7, 2);
  out.Text(carriedCode2, 2);
  out.Raw(unused507);
  return record;
}

std::string SystemWorkRecord::PackedString(int k) const {
  platform::CheckSubscript(k, 0, kPackedStringCount - 1, "packedStrings");
  std::size_t position = kPackedStringCount;
  // Text k starts behind the nine length bytes and the texts before it. With lengths 60, 60, 60,
  // text 1 starts at 9 + 60 = 69 and is cut to 110 - 69 = 41; text 2 would start at 129 and is
  // empty.
  for (int i = 0; i < k; ++i) position += packedStrings[static_cast<std::size_t>(i)];
  // Has to precede the subtraction below, which is unsigned and would wrap round for a position
  // past the block.
  if (position >= kPackedBlockSize) return {};
  const std::size_t length = std::min<std::size_t>(packedStrings[static_cast<std::size_t>(k)],
                                                   kPackedBlockSize - position);
  return std::string(reinterpret_cast<const char*>(packedStrings.data() + position), length);
}

CheckedArray<std::string, SystemWorkRecord::kPackedStringCount> SystemWorkRecord::PackedStrings()
    const {
  CheckedArray<std::string, kPackedStringCount> texts;
  for (int k = 0; k < static_cast<int>(kPackedStringCount); ++k) texts[k] = PackedString(k);
  return texts;
}

void SystemWorkRecord::SetPackedStrings(
    const CheckedArray<std::string, kPackedStringCount>& texts) {
  packedStrings.fill(static_cast<std::uint8_t>(' '));
  std::size_t position = kPackedStringCount;
  for (std::size_t k = 0; k < kPackedStringCount; ++k) {
    const std::string& text = texts[static_cast<long long>(k)];
    // The length is capped at the room left, so position never passes 110 and the subtraction
    // cannot wrap. After a text of 90 characters position is 99, and a text of 20 is cut to 11.
    const std::size_t length = std::min(text.size(), kPackedBlockSize - position);
    packedStrings[k] = static_cast<std::uint8_t>(length);
    std::copy_n(text.begin(), length,
                packedStrings.begin() + static_cast<std::ptrdiff_t>(position));
    position += length;
  }
}

char SystemWorkRecord::DriveLetter(int entry) const {
  platform::CheckSubscript(entry, 1, kDriveEntryCount, "driveTable");
  const std::string& e = driveTable[entry - 1];
  // Entries are empty strings until they are decoded or set; such an entry counts as a blank
  // letter.
  return e.empty() ? ' ' : e[0];
}

std::string SystemWorkRecord::DrivePrefix(int entry) const {
  return std::string(1, DriveLetter(entry)) + ":";
}

void SystemWorkRecord::SetDriveLetter(int entry, char letter) {
  platform::CheckSubscript(entry, 1, kDriveEntryCount, "driveTable");
  std::string& e = driveTable[entry - 1];
  // An entry not yet filled is empty, so it is widened to 14 before its first two characters are
  // set.
  e.resize(kDriveEntryWidth, ' ');
  e[0] = letter;
  e[1] = ':';
}

}  // namespace zq::formats
