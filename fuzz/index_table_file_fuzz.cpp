// The index-table reader: the rating matrix and its keys from any file.
#include "formats/index_table_file.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  if (size < 9) return 0;
  fuzz::Put("INDEX.DAT", fuzz::Input(data + 9, size - 9));
  formats::RatingMatrix matrix{};
  formats::RatingTableKeys keys{};
  fuzz::Reads([&] {
    formats::ReadIndexTableFile("C:", "INDEX.DAT", matrix, keys, (data[0] & 1) != 0,
                                fuzz::Input(data + 1, 8));
  });
  return 0;
}
