// The region file: each record layout re-encodes stably, and the loader
// reads a whole file of any content through its own error path.
#include "formats/region_file.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/record_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  const fuzz::Input bytes(data, size);
  fuzz::CheckRecordCodec<formats::RegionHeaderRecord>(bytes);
  fuzz::CheckRecordCodec<formats::RegionLineRecord>(bytes);
  fuzz::CheckRecordCodec<formats::RegionEntryTableRecord>(bytes);
  fuzz::CheckRecordCodec<formats::RegionNoteRecord>(bytes);
  fuzz::CheckRecordCodec<formats::RegionAmountsRecord>(bytes);
  fuzz::CheckRecordCodec<formats::RegionCodesRecord>(bytes);
  fuzz::Put("RGN.001", bytes);
  fuzz::Reads([&] {
    const platform::RecordFile file =
        platform::RecordFile::Open(fuzz::ScratchDrive() / "RGN.001", formats::kRegionRecordSize,
                                   platform::OpenMode::kReadOnly);
    formats::LoadRegionValues(file);
  });
  return 0;
}
