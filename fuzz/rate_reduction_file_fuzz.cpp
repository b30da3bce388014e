// The rate-reduction reader, with and without its keyword item.
#include <memory>

#include "formats/rate_reduction_file.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  fuzz::Put("REDUCE.DAT", fuzz::Input(data, size));
  for (const bool keyword : {true, false}) {
    // On the heap: clang 14 fails to compile a local of this type.
    const auto tables = std::make_unique<formats::RateReductionTables>();
    fuzz::Reads([&] { formats::ReadRateReductionFile("C:", "REDUCE.DAT", *tables, keyword); });
  }
  return 0;
}
