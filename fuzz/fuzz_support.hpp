// What the fuzz targets share: a scratch drive C for the readers that take
// their input from a file, and the runtime's error exception taken as the
// normal end of a reader given bad input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/dos_error.hpp"

namespace zq::fuzz {

using Input = std::span<const std::uint8_t>;

// Drive C over a scratch directory of the process, current at its root.
const std::filesystem::path& ScratchDrive();
// Writes the bytes as the file `name` of the scratch drive.
void Put(std::string_view name, Input bytes);

// Runs the reader; a DosError is its own error path and ends it normally.
template <typename F>
bool Reads(F&& reader) {
  try {
    reader();
    return true;
  } catch (const platform::DosError&) {
    return false;
  }
}

// A property that failed: the fuzzer reports the input.
[[noreturn]] inline void Broken(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

// A record codec with Decode and Encode: the first kRecordSize bytes decode
// (or fail through the error path), and re-encoding what an encoded record
// decodes to gives the same bytes.
template <typename Record>
void CheckRecordCodec(Input data) {
  if (data.size() < Record::kRecordSize) return;
  data = data.first(Record::kRecordSize);
  std::array<std::uint8_t, Record::kRecordSize> once{};
  if (!Reads([&] { once = Record::Decode(data).Encode(); })) return;
  if (!Reads([&] {
        if (Record::Decode(once).Encode() != once) Broken("re-encoding is not stable");
      })) {
    Broken("an encoded record does not decode");
  }
}

}  // namespace zq::fuzz
