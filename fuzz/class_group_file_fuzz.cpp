// The class-group reader, over column and line counts, selector and byte
// offset from the first bytes.
#include "formats/class_group_file.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  if (size < 5) return 0;
  fuzz::Put("CLSGRP.DAT", fuzz::Input(data + 5, size - 5));
  formats::ClassGroupList list;
  fuzz::Reads([&] {
    formats::ReadClassGroupFile("CLSGRP.DAT", "C:", data[0] % 12, data[1] % 40, list, data[2] % 4,
                                data[3], data[4] % 12);
  });
  return 0;
}
