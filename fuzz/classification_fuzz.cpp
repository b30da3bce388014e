// The classification file and the class lookup: any file opens or fails
// through the error path, and a class found stands among the class records.
#include <cstring>

#include "formats/classification_file.hpp"
#include "fuzz/fuzz_support.hpp"
#include "glrate/classification_lookup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  if (size < 4) return 0;
  float key = 0;
  std::memcpy(&key, data, 4);
  fuzz::Put("CLASS.TBL", fuzz::Input(data + 4, size - 4));
  fuzz::Reads([&] {
    const formats::ClassificationFile file =
        formats::ClassificationFile::OpenOnDrive("C:", "CLASS.TBL");
    const glrate::ClassSearchResult found = glrate::FindClassRecord(file, key);
    if (found.classFound == 1 &&
        (found.mainRecordNumber < formats::ClassificationFile::kFirstClassRecord ||
         found.mainRecordNumber > file.LastClassRecord())) {
      fuzz::Broken("the class found is not a class record");
    }
    for (std::int64_t n = formats::ClassificationFile::kFirstClassRecord;
         n <= file.LastClassRecord() && n < 64; ++n) {
      formats::ClassMainRecord::Decode(file.ReadClassRecord(n));
    }
  });
  return 0;
}
