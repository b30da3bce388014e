// The territory reader (the first revision name ending "TER").
#include <array>
#include <string>

#include "formats/territory_file.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  fuzz::Put("NY.TER", fuzz::Input(data, size));
  std::array<std::string, 16> names;
  names[3] = "NY.TER";
  formats::TerritoryTables tables;
  fuzz::Reads([&] { formats::ReadTerritoryFile("C:", names, tables); });
  return 0;
}
