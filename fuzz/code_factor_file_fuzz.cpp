// The code-factor reader.
#include "formats/code_factor_file.hpp"
#include "fuzz/fuzz_support.hpp"

// The reader takes a file name, so the input goes through the scratch drive; only a DosError ends
// quietly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  fuzz::Put("CODES.DAT", fuzz::Input(data, size));
  formats::CodeFactorTables tables;
  fuzz::Reads([&] { formats::ReadCodeFactorFile("C:", "CODES.DAT", tables); });
  return 0;
}
