// The work file ZQWORK: record 1 of a random-access file of 512-byte records,
// the installation's settings and its drive table.
//
// Layout of SystemWorkRecord (offsets from 0; int16 little-endian signed;
// texts blank-padded). These positions are the installed offices' files and
// must not change.
//
//   offset width  field
//        0    42  settings S(0)..S(20), 21 x int16
//       42    12  colourAttributes C(0)..C(5), 6 x int16
//       54    14  frameCharacters F(0)..F(13), 1 byte each
//       68   110  packedStrings: bytes 0..8 the lengths of P(0)..P(8), the
//                 texts one after another from byte 9 (101 characters at most)
//      178    60  installerTexts T(0)
//      238    30  T(1)
//      268    30  T(2)
//      298    19  T(3)
//      317     2  T(4)
//      319     9  T(5)
//      328     5  T(6)
//      333    10  T(7)
//      343    48  systemFileNames N(0)..N(3), 4 x 12 characters
//                 (company profile ".ENV", security ".SEC", producer ".PRO", spare)
//      391    84  driveTable entries 1..6, 14 bytes each: drive letter, colon, 12 carried
//      475    25  carriedText25
//      500     2  not set by the system (carried)
//      502     2  drive entry 7: letter and colon
//      504     2  carriedCode2
//      506     6  not used by the system (carried)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/coding.hpp"
#include "formats/record_fields.hpp"

namespace zq::formats {

struct SystemWorkRecord {
  static constexpr std::size_t kRecordSize = 512;
  static constexpr std::size_t kSettingCount = 21;
  static constexpr std::size_t kColourCount = 6;
  static constexpr std::size_t kFrameCharacterCount = 14;
  static constexpr std::size_t kPackedStringCount = 9;
  static constexpr std::size_t kPackedBlockSize = 110;
  // Texts start behind the nine length bytes.
  static constexpr std::size_t kPackedTextCapacity = kPackedBlockSize - kPackedStringCount;
  static constexpr std::size_t kInstallerTextCount = 8;
  static constexpr std::array<std::size_t, kInstallerTextCount> kInstallerTextWidths = {
      60, 30, 30, 19, 2, 9, 5, 10};
  static constexpr std::size_t kSystemFileNameCount = 4;
  static constexpr std::size_t kFileNameWidth = 12;
  static constexpr std::size_t kDriveEntryCount = 6;
  static constexpr std::size_t kDriveEntryWidth = 14;

  // Settings the system interprets; every other one is carried.
  static constexpr int kInstallationTypeSetting = 0;  // 2 single machine in \ZQ, 3 network
  static constexpr int kDiskLoopControlSetting = 1;   // 1 another disk may follow, 2 finish
  static constexpr int kNetworkKindSetting = 6;       // 1 or 3 lock directories; 3 read-only too
  static constexpr int kNumberOfCompaniesSetting = 13;

  // Drive entries by role (1-based, as the drive table numbers them).
  static constexpr int kProgramDriveEntry = 1;
  static constexpr int kPolicyDriveEntry = 2;
  static constexpr int kDataDriveEntry = 3;
  static constexpr int kWorkDriveEntry = 4;
  static constexpr int kSourceDriveEntry = 5;
  static constexpr int kLockDriveEntry = 6;

  CheckedArray<std::int16_t, kSettingCount> settings;
  CheckedArray<std::int16_t, kColourCount> colourAttributes;
  CheckedArray<std::uint8_t, kFrameCharacterCount> frameCharacters;
  // The counted block as stored; read and set through PackedString(s).
  std::array<std::uint8_t, kPackedBlockSize> packedStrings{};
  CheckedArray<std::string, kInstallerTextCount> installerTexts;    // as stored, full width
  CheckedArray<std::string, kSystemFileNameCount> systemFileNames;  // 12 characters as stored
  CheckedArray<std::string, kDriveEntryCount> driveTable;  // 14 bytes each, index 0 = entry 1
  std::string carriedText25;
  std::array<std::uint8_t, 2> unset501{};  // positions 501-502
  std::string driveEntry7;                 // letter and colon
  std::string carriedCode2;
  std::array<std::uint8_t, 6> unused507{};  // positions 507-512

  // DosError 62 unless the record is exactly kRecordSize bytes.
  static SystemWorkRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;

  std::int16_t installationType() const { return settings[kInstallationTypeSetting]; }
  std::int16_t diskLoopControl() const { return settings[kDiskLoopControlSetting]; }
  std::int16_t networkKind() const { return settings[kNetworkKindSetting]; }
  std::int16_t numberOfCompanies() const { return settings[kNumberOfCompaniesSetting]; }

  // P(k), k = 0..8, read as the passes read it: each text takes its length
  // from where the one before ended and is cut at the end of the field.
  std::string PackedString(int k) const;
  CheckedArray<std::string, kPackedStringCount> PackedStrings() const;
  // Packs the nine texts; what does not fit in the 101 characters is cut
  // (later texts then get the length that is left). The rest is blank.
  void SetPackedStrings(const CheckedArray<std::string, kPackedStringCount>& texts);

  // Drive entry k = 1..6: byte 1 the letter, byte 2 a colon.
  char DriveLetter(int entry) const;
  // The prefix the programs put before a file name: the letter and ":".
  std::string DrivePrefix(int entry) const;
  // Sets the letter and the colon; bytes 3-14 of the entry are kept.
  void SetDriveLetter(int entry, char letter);

  // The company profile file name N(0), 12 characters as stored.
  const std::string& companyProfileFileName() const { return systemFileNames[0]; }

  friend bool operator==(const SystemWorkRecord&, const SystemWorkRecord&) = default;
};

}  // namespace zq::formats
