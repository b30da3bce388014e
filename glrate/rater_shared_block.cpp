#include "glrate/rater_shared_block.hpp"

#include "formats/coding.hpp"
#include "platform/dos_error.hpp"

namespace zq::glrate {
namespace {

using platform::DosError;
namespace dos_error = platform::dos_error;

constexpr std::size_t kPreambleSize = 6;

// Walks the members in layout order; the same walk encodes, decodes and
// measures, so the three cannot drift apart.
template <typename Io, typename Block>
void VisitMembers(Io& io, Block& b) {
  io.Ints(b.settings);
  io.Ints(b.colourAttributes);
  io.Bytes(b.frameCharacters);
  io.Texts(b.packedStrings, RaterSharedBlock::kPackedStringCapacity);
  io.Text(b.profileFileName, RaterSharedBlock::kFileNameCapacity);
  io.Texts(b.drivePrefixes, 2);

  io.Texts(b.profileNames, 9);
  io.Ints(b.profileCodes);
  io.Ints(b.companyCodes);

  io.Texts(b.parameterStrings, RaterSharedBlock::kParameterTextCapacity);
  io.Text(b.rateTableFileName, RaterSharedBlock::kParameterTextCapacity);
  io.Text(b.classGroupFileName, RaterSharedBlock::kParameterTextCapacity);
  io.Ints(b.parameterIntegers);

  io.Texts(b.regionStrings, RaterSharedBlock::kRegionTextCapacity);
  io.Byte(b.regionFlag);
  for (auto& row : b.productTable) io.Ints(row);
  for (auto& totals : b.regionTotals) io.Reals(totals);
  io.Ints(b.regionCodes);

  io.Text(b.revisionId, 6);
  io.Texts(b.revisionFileNames, RaterSharedBlock::kFileNameCapacity);
  io.Int(b.lossCostFlag);
  io.Int(b.lossCostRevision);
  io.Int(b.multiplierIndexRecord);
  io.Text(b.multiplierFileName, RaterSharedBlock::kFileNameCapacity);

  io.Ints(b.passRegisters);
  io.Ints(b.headerInts);
  io.Int(b.transactionCode);
  io.Int(b.isTransaction3);
  io.Int(b.labelMode);
  io.Int(b.thirdWorksheetRow);
  io.Text(b.titleText, RaterSharedBlock::kRegionTextCapacity);
  io.Int(b.titleCursorRow);
  io.Int(b.tablesReadMarker);
  io.Text(b.policyFileName, RaterSharedBlock::kPathCapacity);
  io.Text(b.regionFileName, RaterSharedBlock::kPathCapacity);
}

class Measurer {
 public:
  void Int(const std::int16_t&) { size += 2; }
  template <std::size_t N>
  void Ints(const std::array<std::int16_t, N>&) {
    size += 2 * N;
  }
  template <std::size_t N>
  void Reals(const std::array<float, N>&) {
    size += 4 * N;
  }
  void Byte(const std::uint8_t&) { size += 1; }
  template <std::size_t N>
  void Bytes(const std::array<std::uint8_t, N>&) {
    size += N;
  }
  void Text(const std::string&, std::size_t capacity) { size += 1 + capacity; }
  template <std::size_t N>
  void Texts(const std::array<std::string, N>&, std::size_t capacity) {
    size += N * (1 + capacity);
  }
  std::size_t size = 0;
};

class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
  void Int(const std::int16_t& v) {
    std::uint8_t b[2];
    formats::EncodeInt16(b, v);
    out_.insert(out_.end(), b, b + 2);
  }
  template <std::size_t N>
  void Ints(const std::array<std::int16_t, N>& a) {
    for (const std::int16_t& v : a) Int(v);
  }
  template <std::size_t N>
  void Reals(const std::array<float, N>& a) {
    for (float v : a) {
      std::uint8_t b[4];
      formats::EncodeReal(b, v);
      out_.insert(out_.end(), b, b + 4);
    }
  }
  void Byte(const std::uint8_t& v) { out_.push_back(v); }
  template <std::size_t N>
  void Bytes(const std::array<std::uint8_t, N>& a) {
    out_.insert(out_.end(), a.begin(), a.end());
  }
  void Text(const std::string& text, std::size_t capacity) {
    if (text.size() > capacity) {
      throw DosError(dos_error::kOverflow, "text too long for the shared block: \"" + text + "\"");
    }
    out_.push_back(static_cast<std::uint8_t>(text.size()));
    out_.insert(out_.end(), text.begin(), text.end());
    out_.insert(out_.end(), capacity - text.size(), 0);
  }
  template <std::size_t N>
  void Texts(const std::array<std::string, N>& a, std::size_t capacity) {
    for (const std::string& t : a) Text(t, capacity);
  }

 private:
  std::vector<std::uint8_t>& out_;
};

class Reader {
 public:
  explicit Reader(const std::uint8_t* data) : data_(data) {}
  void Int(std::int16_t& v) {
    v = formats::DecodeInt16(data_ + pos_);
    pos_ += 2;
  }
  template <std::size_t N>
  void Ints(std::array<std::int16_t, N>& a) {
    for (std::int16_t& v : a) Int(v);
  }
  template <std::size_t N>
  void Reals(std::array<float, N>& a) {
    for (float& v : a) {
      v = formats::DecodeReal(data_ + pos_);
      pos_ += 4;
    }
  }
  void Byte(std::uint8_t& v) { v = data_[pos_++]; }
  template <std::size_t N>
  void Bytes(std::array<std::uint8_t, N>& a) {
    for (std::uint8_t& v : a) v = data_[pos_++];
  }
  void Text(std::string& text, std::size_t capacity) {
    const std::size_t length = data_[pos_];
    if (length > capacity) {
      throw DosError(dos_error::kInputPastEnd,
                     "damaged shared block: text length " + std::to_string(length));
    }
    text.assign(reinterpret_cast<const char*>(data_ + pos_ + 1), length);
    pos_ += 1 + capacity;
  }
  template <std::size_t N>
  void Texts(std::array<std::string, N>& a, std::size_t capacity) {
    for (std::string& t : a) Text(t, capacity);
  }

 private:
  const std::uint8_t* data_;
  std::size_t pos_ = 0;
};

}  // namespace

const std::string& RaterSharedBlock::RevisionFileName(int i) const {
  if (i < 1 || i > 16) {
    throw DosError(dos_error::kSubscriptOutOfRange, "revision file name " + std::to_string(i));
  }
  return revisionFileNames[static_cast<std::size_t>(i - 1)];
}

const std::array<std::int16_t, 7>& RaterSharedBlock::ProductRow(int row) const {
  if (row < 0 || row > 11) {
    throw DosError(dos_error::kSubscriptOutOfRange, "product table row " + std::to_string(row));
  }
  return productTable[static_cast<std::size_t>(row)];
}

std::size_t RaterSharedBlock::EncodedSize() {
  Measurer m;
  RaterSharedBlock empty;
  VisitMembers(m, empty);
  return kPreambleSize + m.size;
}

std::vector<std::uint8_t> RaterSharedBlock::Encode() const {
  const std::size_t size = EncodedSize();
  std::vector<std::uint8_t> out(kPreambleSize);
  out.reserve(size);
  formats::EncodeFixed16(out.data(), kVersion);
  formats::EncodeFixed32(out.data() + 2, static_cast<std::uint32_t>(size));
  Writer w(out);
  VisitMembers(w, *this);
  return out;
}

RaterSharedBlock RaterSharedBlock::Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kPreambleSize) {
    throw DosError(dos_error::kInputPastEnd,
                   "shared block of " + std::to_string(bytes.size()) + " bytes");
  }
  const std::uint16_t version = formats::DecodeFixed16(bytes.data());
  if (version != kVersion) {
    throw DosError(dos_error::kIllegalFunctionCall,
                   "shared block version " + std::to_string(version) + ", this program reads " +
                       std::to_string(kVersion));
  }
  const std::size_t size = EncodedSize();
  if (bytes.size() != size || formats::DecodeFixed32(bytes.data() + 2) != size) {
    throw DosError(dos_error::kInputPastEnd, "shared block of " + std::to_string(bytes.size()) +
                                                 " bytes, expected " + std::to_string(size));
  }
  RaterSharedBlock block;
  Reader r(bytes.data() + kPreambleSize);
  VisitMembers(r, block);
  return block;
}

}  // namespace zq::glrate
