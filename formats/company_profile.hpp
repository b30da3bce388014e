// The company profile file (named by N(0) of ZQWORK, on the data drive):
// records 1 and 2 of a random-access file of 384-byte records.
//
// Record 1 (offsets from 0; int16 little-endian signed; texts blank-padded).
// These positions are the installed offices' files and must not change.
//
//   offset width  field
//        0    20  not written by the system (carried)
//       20    22  settings S(10)..S(20), 11 x int16
//       42    99  profileNames, 11 x 9 characters
//      141    40  4 texts of 10 characters
//      181     4  code bytes V(0)..V(3)
//      185     8  profileCodeTable: byte 4i + j is the code of cell (V(j), i), i 0..1, j 0..3
//      193    30  3 texts of 10 characters
//      223     9  3 texts of 3 characters
//      232    54  companyCodes, 6 x 9: 5-character NAIC code, 4-character second code
//      286    22  W(0)..W(10), 11 x int16
//      308     1  one digit character
//      309     4  int32
//      313    71  not written by the system (carried)
//
// Record 2:
//
//   offset width  field
//        0   360  companyNames, 6 x 60 characters
//      360     6  company code bytes, one per company
//      366    18  not written by the system (carried)
//
// Company c (0..5) of the profile is company number c + 1 in the programs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "formats/coding.hpp"
#include "formats/record_fields.hpp"

namespace zq::formats {

struct CompanyProfileRecord {
  static constexpr std::size_t kRecordSize = 384;
  static constexpr int kFirstSetting = 10;
  static constexpr int kLastSetting = 20;
  static constexpr std::size_t kSettingCount = kLastSetting - kFirstSetting + 1;
  static constexpr std::size_t kProfileNameCount = 11;
  static constexpr std::size_t kProfileNameWidth = 9;
  static constexpr std::size_t kCompanyCount = 6;
  static constexpr std::size_t kCompanyNameWidth = 60;
  static constexpr std::size_t kNaicCodeWidth = 5;
  static constexpr std::size_t kSecondCodeWidth = 4;

  // Record 1.
  std::array<std::uint8_t, 20> carriedHead{};
  CheckedArray<std::int16_t, kSettingCount> settings;  // settings[0] is S(10); see Setting()
  CheckedArray<std::string, kProfileNameCount> profileNames;
  CheckedArray<std::string, 4> profileTexts;   // 10 characters each
  CheckedArray<std::uint8_t, 4> profileCodes;  // V(0)..V(3)
  CheckedArray<std::uint8_t, 8> profileCodeTable;
  CheckedArray<std::string, 3> longTexts;                 // 10 characters each
  CheckedArray<std::string, 3> shortTexts;                // 3 characters each
  CheckedArray<std::string, kCompanyCount> companyCodes;  // 9 characters each
  CheckedArray<std::int16_t, 11> profileIntegers;         // W(0)..W(10)
  std::uint8_t digit = '0';
  std::int32_t profileLong = 0;
  std::array<std::uint8_t, 71> carriedTail{};

  // Record 2.
  CheckedArray<std::string, kCompanyCount> companyNames;  // 60 characters each
  CheckedArray<std::uint8_t, kCompanyCount> companyCodeBytes;
  std::array<std::uint8_t, 18> carriedNamesTail{};

  // DosError 62 unless each record is exactly kRecordSize bytes.
  static CompanyProfileRecord Decode(Bytes record1, Bytes record2);
  std::array<std::uint8_t, kRecordSize> EncodeRecord1() const;
  std::array<std::uint8_t, kRecordSize> EncodeRecord2() const;

  // S(i) for i = 10..20; DosError 9 outside.
  std::int16_t Setting(int i) const;
  void SetSetting(int i, std::int16_t value);
  // Cell (V(j), i) of the code table, i 0..1, j 0..3.
  std::uint8_t CodeTableByte(int i, int j) const;
  // The two parts of companyCodes entry c (0..5).
  std::string NaicCode(int c) const;
  std::string SecondCode(int c) const;
  void SetCompanyCode(int c, std::string_view naicCode, std::string_view secondCode);

  friend bool operator==(const CompanyProfileRecord&, const CompanyProfileRecord&) = default;
};

// Rewrites records 1 and 2 of the company profile at hostPath from profile.
// The positions the system does not write keep what the file holds (the
// profile's own carried bytes when the file is missing or short); anything
// after record 2 is kept too. Written beside the file and renamed over it,
// so a failing disk leaves the old profile whole (DosError from the write).
void WriteCompanyProfileFile(const std::filesystem::path& hostPath,
                             const CompanyProfileRecord& profile);

}  // namespace zq::formats
