// Code-factor file of the New York builds (revision file name 6): random
// access, 14-byte records.
//
//   1-2    2   int16: record 1 the number of codes n, records 2 to n + 1 a code
//   3-6    4   real factor 1 (record 1: header factor 1)
//   7-10   4   real factor 2
//   11-14  4   real factor 3
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/coding.hpp"

namespace zq::formats {

struct CodeFactorRecord {
  static constexpr std::size_t kRecordSize = 14;
  static constexpr std::size_t kFactorsOffset = 2;
  static_assert(kFactorsOffset + 3 * 4 == kRecordSize);

  std::int16_t code = 0;
  std::array<float, 3> factors{};

  static CodeFactorRecord Decode(Bytes record);
  std::array<std::uint8_t, kRecordSize> Encode() const;
};

// Codes and factors numbered from 1 (element 0 unused).
struct CodeFactorTables {
  static constexpr int kMaxCodes = 100;
  std::int16_t CodeFactorCount = 0;
  std::array<float, 4> headerFactors{};                           // 1-3
  std::array<std::int16_t, kMaxCodes + 1> CodeFactorCodes{};      // 1-100
  std::array<std::array<float, kMaxCodes + 1>, 4> CodeFactors{};  // [factor 1-3][code 1-100]

  friend bool operator==(const CodeFactorTables&, const CodeFactorTables&) = default;
};

// Reads the code-factor file. A missing file is error 53, code records past
// the end error 63, more than 100 codes error 9.
void ReadCodeFactorFile(std::string_view programDrive, std::string_view name,
                        CodeFactorTables& tables);

}  // namespace zq::formats
