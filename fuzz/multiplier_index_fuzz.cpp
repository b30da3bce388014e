// The multiplier index (LOSREV) and a multiplier revision file: their
// records re-encode stably.
#include "formats/multiplier_index.hpp"
#include "formats/multiplier_revision.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  const fuzz::Input bytes(data, size);
  fuzz::CheckRecordCodec<formats::MultiplierIndexHeader>(bytes);
  fuzz::CheckRecordCodec<formats::MultiplierIndexEntry>(bytes);
  fuzz::CheckRecordCodec<formats::MultiplierRevisionHeader>(bytes);
  fuzz::CheckRecordCodec<formats::TerritoryFactorRecord>(bytes);
  return 0;
}
