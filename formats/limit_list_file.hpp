// Limit-list files of a revision (revision file names 5, 7, 8, 9 and 14; in
// the builds without the New York tables also name 6): random access,
// 10-byte records; only record 1 is read.
//
//   record 1   bytes 1-10: five int16 limits, limit j at bytes 2j + 1, 2j + 2
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/coding.hpp"

namespace zq::formats {

struct LimitListRecord {
  static constexpr std::size_t kLimitCount = 5;
  static constexpr std::size_t kRecordSize = 10;
  static_assert(kLimitCount * 2 == kRecordSize);

  std::array<std::int16_t, kLimitCount> limits{};

  static LimitListRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
};

// LimitLists(j, list): limits 0-4 of lists 0-6, stored [j][list]. List 0
// from name 5, list 1 a copy of list 0 (New York), lists 2-4 from names 7-9,
// list 5 from name 14; list 6 is not set here.
using LimitLists = std::array<std::array<std::int16_t, 7>, 5>;

// The 16 names of the revision record, 12 characters each as stored.
using RevisionFileNames = std::span<const std::string, 16>;

// True when the 12-character name is all blanks.
bool IsBlankName(std::string_view name);

// The New York limit-list reader: name 5 (always; copied to list 1), names
// 7-9 when not blank, name 14. A missing file is error 53.
void ReadNyFactorFiles(std::string_view programDrive, RevisionFileNames revisionFileNames,
                       LimitLists& limitLists);

// The reader of the builds without the New York tables: names 5 to 9 each
// when not blank (a blank name 6 copies list 0 into list 1), then name 14.
void ReadFactorFileList(std::string_view programDrive, RevisionFileNames revisionFileNames,
                        LimitLists& limitLists);

// The generation-16 family's reader: names 5 to 9 into lists 0 to 4, then
// name 14 into list 5, every one read; list 1 is never copied from list 0.
// A blank name is refused as the name check refuses it (error 64) rather
// than opened as a name of blanks.
void ReadEveryLimitList(std::string_view programDrive, RevisionFileNames revisionFileNames,
                        LimitLists& limitLists);

}  // namespace zq::formats
