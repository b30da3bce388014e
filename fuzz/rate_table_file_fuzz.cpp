// The rate-table file reader, over any file content, line of business and
// table selector taken from the first two bytes.
#include "formats/rate_table_file.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  if (size < 2) return 0;
  fuzz::Put("RATE.DAT", fuzz::Input(data + 2, size - 2));
  formats::RateTables tables;
  formats::CompanyCodeBytes company{};
  formats::ProfileCodeBytes profile{};
  for (std::size_t i = 0; i < company.size(); ++i) company[i] = static_cast<std::int16_t>(i * 3);
  fuzz::Reads([&] {
    formats::ReadRateTableFile("RATE.DAT", "C:", tables, company, data[0] % 12, profile,
                               data[1] % 8);
  });
  return 0;
}
