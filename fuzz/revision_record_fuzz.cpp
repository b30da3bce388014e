// The revision record and the revision list header re-encode stably.
#include "formats/revision_record.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  const fuzz::Input bytes(data, size);
  fuzz::CheckRecordCodec<formats::RevisionRecord>(bytes);
  fuzz::CheckRecordCodec<formats::RevisionListHeader>(bytes);
  return 0;
}
