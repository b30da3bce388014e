// Both limit-list readers over the same file, named by every slot they read.
#include <array>
#include <string>

#include "formats/limit_list_file.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  fuzz::Put("LIMITS.DAT", fuzz::Input(data, size));
  std::array<std::string, 16> names;
  for (const int slot : {5, 6, 7, 8, 9, 14}) names[static_cast<std::size_t>(slot)] = "LIMITS.DAT";
  formats::LimitLists lists{};
  fuzz::Reads([&] { formats::ReadNyFactorFiles("C:", names, lists); });
  fuzz::Reads([&] { formats::ReadFactorFileList("C:", names, lists); });
  return 0;
}
