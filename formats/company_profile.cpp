/*
 * Converts a company profile between its two 384-byte records and a struct, and rewrites those
 * records inside the profile file. Decoding and encoding walk the fields in stored order without
 * naming offsets, so the order of the statements is the layout and both directions must change
 * together. The accessors turn program subscripts into array positions and split or join the
 * combined company codes. The file writer merges bytes the file already holds into a copy of the
 * profile before encoding it.
 */
#include "formats/company_profile.hpp"

#include <algorithm>
#include <vector>

#include "platform/subscript.hpp"
#include "platform/text_file.hpp"

namespace zq::formats {
namespace {

using P = CompanyProfileRecord;
// The widths of record 1 in stored order: 20 + 22 + 99 + 40 + 4 + 8 + 30 + 9 + 54 + 22 + 1 + 4 +
// 71 = 384. A changed count or width stops the build here instead of shifting every later field.
static_assert(20 + P::kSettingCount * 2 + P::kProfileNameCount * P::kProfileNameWidth + 4 * 10 + 4 +
                  8 + 3 * 10 + 3 * 3 +
                  P::kCompanyCount * (P::kNaicCodeWidth + P::kSecondCodeWidth) + 11 * 2 + 1 + 4 +
                  71 ==
              P::kRecordSize);
static_assert(P::kCompanyCount * P::kCompanyNameWidth + P::kCompanyCount + 18 == P::kRecordSize);

}  // namespace

CompanyProfileRecord CompanyProfileRecord::Decode(Bytes record1, Bytes record2) {
  // Both lengths are checked before the first field is read, so the readers below can run through
  // their records without testing for the end.
  CheckRecordLength(record1, kRecordSize, "company profile");
  CheckRecordLength(record2, kRecordSize, "company profile");
  CompanyProfileRecord r;
  FieldReader in(record1);
  in.Raw(r.carriedHead);
  for (auto& s : r.settings) s = in.Int16();
  for (auto& n : r.profileNames) n = in.Text(kProfileNameWidth);
  for (auto& t : r.profileTexts) t = in.Text(10);
  for (auto& v : r.profileCodes) v = in.Byte();
  for (auto& b : r.profileCodeTable) b = in.Byte();
  for (auto& t : r.longTexts) t = in.Text(10);
  for (auto& t : r.shortTexts) t = in.Text(3);
  for (auto& c : r.companyCodes) c = in.Text(kNaicCodeWidth + kSecondCodeWidth);
  for (auto& w : r.profileIntegers) w = in.Int16();
  r.digit = in.Byte();
  r.profileLong = in.Int32();
  in.Raw(r.carriedTail);

  FieldReader names(record2);
  for (auto& n : r.companyNames) n = names.Text(kCompanyNameWidth);
  for (auto& b : r.companyCodeBytes) b = names.Byte();
  names.Raw(r.carriedNamesTail);
  return r;
}

std::array<std::uint8_t, CompanyProfileRecord::kRecordSize> CompanyProfileRecord::EncodeRecord1()
    const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  out.Raw(carriedHead);
  for (auto s : settings) out.Int16(s);
  for (const auto& n : profileNames) out.Text(n, kProfileNameWidth);
  for (const auto& t : profileTexts) out.Text(t, 10);
  for (auto v : profileCodes) out.Byte(v);
  for (auto b : profileCodeTable) out.Byte(b);
  for (const auto& t : longTexts) out.Text(t, 10);
  for (const auto& t : shortTexts) out.Text(t, 3);
  for (const auto& c : companyCodes) out.Text(c, kNaicCodeWidth + kSecondCodeWidth);
  for (auto w : profileIntegers) out.Int16(w);
  out.Byte(digit);
  out.Int32(profileLong);
  out.Raw(carriedTail);
  return record;
}

std::array<std::uint8_t, CompanyProfileRecord::kRecordSize> CompanyProfileRecord::EncodeRecord2()
    const {
  std::array<std::uint8_t, kRecordSize> record{};
  FieldWriter out(record.data());
  for (const auto& n : companyNames) out.Text(n, kCompanyNameWidth);
  for (auto b : companyCodeBytes) out.Byte(b);
  out.Raw(carriedNamesTail);
  return record;
}

std::int16_t CompanyProfileRecord::Setting(int i) const {
  platform::CheckSubscript(i, kFirstSetting, kLastSetting, "profile settings");
  // S(13), for example, is settings[3] and is stored at byte 20 + 2 * 3 = 26.
  return settings[i - kFirstSetting];
}

void CompanyProfileRecord::SetSetting(int i, std::int16_t value) {
  platform::CheckSubscript(i, kFirstSetting, kLastSetting, "profile settings");
  settings[i - kFirstSetting] = value;
}

std::uint8_t CompanyProfileRecord::CodeTableByte(int i, int j) const {
  // Each subscript needs its own check: (0, 4) would give 4 * 0 + 4 = 4, which is a valid index
  // but belongs to cell (1, 0).
  platform::CheckSubscript(i, 0, 1, "profileCodeTable");
  platform::CheckSubscript(j, 0, 3, "profileCodeTable");
  return profileCodeTable[4 * i + j];
}

std::string CompanyProfileRecord::NaicCode(int c) const {
  std::string code = companyCodes[c];
  code.resize(kNaicCodeWidth + kSecondCodeWidth, ' ');
  return code.substr(0, kNaicCodeWidth);
}

std::string CompanyProfileRecord::SecondCode(int c) const {
  std::string code = companyCodes[c];
  // The entry of a new record is empty, and substr throws when it starts past the end of the
  // string; padding to nine characters first gives four blanks instead.
  code.resize(kNaicCodeWidth + kSecondCodeWidth, ' ');
  return code.substr(kNaicCodeWidth);
}

void CompanyProfileRecord::SetCompanyCode(int c, std::string_view naicCode,
                                          std::string_view secondCode) {
  std::string code(kNaicCodeWidth + kSecondCodeWidth, ' ');
  // Exactly as many characters are replaced as are inserted, so the string stays nine long:
  // "12345" and "AB" give "12345AB" and two blanks.
  code.replace(0, std::min(naicCode.size(), kNaicCodeWidth), naicCode.substr(0, kNaicCodeWidth));
  code.replace(kNaicCodeWidth, std::min(secondCode.size(), kSecondCodeWidth),
               secondCode.substr(0, kSecondCodeWidth));
  companyCodes[c] = code;
}

void WriteCompanyProfileFile(const std::filesystem::path& hostPath,
                             const CompanyProfileRecord& profile) {
  constexpr std::size_t size = CompanyProfileRecord::kRecordSize;
  std::vector<std::uint8_t> bytes;
  std::error_code ec;
  if (std::filesystem::is_regular_file(hostPath, ec)) bytes = platform::ReadWholeFile(hostPath);
  // The carried bytes are merged into a copy, so the caller's profile is not altered.
  CompanyProfileRecord merged = profile;
  if (bytes.size() >= size) {
    std::copy_n(bytes.begin(), merged.carriedHead.size(), merged.carriedHead.begin());
    std::copy_n(bytes.begin() + (size - merged.carriedTail.size()), merged.carriedTail.size(),
                merged.carriedTail.begin());
  }
  // Tested apart from record 1: a file of 500 bytes supplies the carried head and tail above, but
  // the names tail still comes from the profile.
  if (bytes.size() >= 2 * size) {
    std::copy_n(bytes.begin() + (2 * size - merged.carriedNamesTail.size()),
                merged.carriedNamesTail.size(), merged.carriedNamesTail.begin());
  }
  // Only ever grows the buffer, so bytes past 768 stay in place and are written back.
  if (bytes.size() < 2 * size) bytes.resize(2 * size);
  const auto one = merged.EncodeRecord1();
  const auto two = merged.EncodeRecord2();
  std::copy(one.begin(), one.end(), bytes.begin());
  std::copy(two.begin(), two.end(), bytes.begin() + size);
  platform::ReplaceFile(hostPath, bytes);
}

}  // namespace zq::formats
