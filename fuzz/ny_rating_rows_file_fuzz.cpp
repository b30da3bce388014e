// The New York rating rows: a read that fails leaves the rows as they were.
#include "formats/ny_rating_rows_file.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  fuzz::Put("ROWS.DAT", fuzz::Input(data, size));
  formats::NyRatingRows rows(3);
  const formats::NyRatingRows before = rows;
  if (!fuzz::Reads([&] { formats::ReadNyRatingRows("C:", "ROWS.DAT", rows); }) &&
      rows.size() != before.size()) {
    fuzz::Broken("a failed read changed the rating rows");
  }
  return 0;
}
