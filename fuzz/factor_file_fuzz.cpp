// The factor-file reader, with and without loss costs and a multiplier
// header from the input.
#include "formats/factor_file.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  if (size < 9) return 0;
  fuzz::Put("FACTOR.DAT", fuzz::Input(data + 9, size - 9));
  formats::FactorRows rows{};
  fuzz::Reads([&] {
    formats::ReadFactorFile("C:", "FACTOR.DAT", rows, (data[0] & 1) != 0, fuzz::Input(data + 1, 8));
  });
  return 0;
}
