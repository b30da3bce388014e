// Helpers shared by the record codecs: checked tables, the one length
// check at the record boundary, and sequential field readers and writers so
// that Decode and Encode walk the same layout in the same order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/coding.hpp"
#include "platform/dos_error.hpp"
#include "platform/subscript.hpp"

namespace zq::formats {

// A fixed-size table indexed from 0 whose subscripts are checked: an index
// outside it is DosError 9, as the runtime raised it.
template <typename T, std::size_t N>
class CheckedArray {
 public:
  using value_type = T;

  T& operator[](long long i) {
    platform::CheckSubscript(i, 0, static_cast<long long>(N) - 1, "table");
    return values_[static_cast<std::size_t>(i)];
  }
  const T& operator[](long long i) const {
    platform::CheckSubscript(i, 0, static_cast<long long>(N) - 1, "table");
    return values_[static_cast<std::size_t>(i)];
  }
  static constexpr std::size_t size() { return N; }
  auto begin() { return values_.begin(); }
  auto end() { return values_.end(); }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }
  void fill(const T& value) { values_.fill(value); }

  friend bool operator==(const CheckedArray&, const CheckedArray&) = default;

 private:
  std::array<T, N> values_{};
};

// A record handed to a decoder must have the record length of its file.
// A shorter one means the input ended inside the record (DosError 62); a
// longer one is not a record of this file either.
inline void CheckRecordLength(Bytes record, std::size_t recordSize, const char* what) {
  if (record.size() != recordSize) {
    throw platform::DosError(platform::dos_error::kInputPastEnd,
                             std::string(what) + " record is " + std::to_string(record.size()) +
                                 " bytes, not " + std::to_string(recordSize));
  }
}

// Reads consecutive fields of a record; the length was checked beforehand.
class FieldReader {
 public:
  explicit FieldReader(Bytes record) : data_(record.data()) {}

  std::int16_t Int16() {
    const std::int16_t v = DecodeInt16(data_ + pos_);
    pos_ += 2;
    return v;
  }
  std::int32_t Int32() {
    const std::int32_t v = DecodeInt32(data_ + pos_);
    pos_ += 4;
    return v;
  }
  float Real() {
    const float v = DecodeReal(data_ + pos_);
    pos_ += 4;
    return v;
  }
  std::uint8_t Byte() { return data_[pos_++]; }
  // A text field as stored, blanks kept.
  std::string Text(std::size_t width) {
    std::string v = DecodeBlankPadded(data_ + pos_, width);
    pos_ += width;
    return v;
  }
  template <std::size_t N>
  void Raw(std::array<std::uint8_t, N>& out) {
    for (std::size_t i = 0; i < N; ++i) out[i] = data_[pos_ + i];
    pos_ += N;
  }
  std::size_t Position() const { return pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t pos_ = 0;
};

// Writes consecutive fields of a record.
class FieldWriter {
 public:
  explicit FieldWriter(std::uint8_t* record) : data_(record) {}

  void Int16(std::int16_t v) {
    EncodeInt16(data_ + pos_, v);
    pos_ += 2;
  }
  void Int32(std::int32_t v) {
    EncodeInt32(data_ + pos_, v);
    pos_ += 4;
  }
  void Real(float v) {
    EncodeReal(data_ + pos_, v);
    pos_ += 4;
  }
  void Byte(std::uint8_t v) { data_[pos_++] = v; }
  // Blank-padded, cut at the field width.
  void Text(std::string_view text, std::size_t width) {
    EncodeBlankPadded(data_ + pos_, width, text);
    pos_ += width;
  }
  template <std::size_t N>
  void Raw(const std::array<std::uint8_t, N>& in) {
    for (std::size_t i = 0; i < N; ++i) data_[pos_ + i] = in[i];
    pos_ += N;
  }
  std::size_t Position() const { return pos_; }

 private:
  std::uint8_t* data_;
  std::size_t pos_ = 0;
};

}  // namespace zq::formats
