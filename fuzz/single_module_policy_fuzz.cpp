// The single-module passes' reading of the policy work file's header and
// coverage-line records. The first input byte chooses the third worksheet
// row (bit 0), the build that takes the stored highest line number (bit 1)
// and the line status the line table gives (bits 4-7); a 640-byte record
// follows.
//
// A record that reads writes a record that reads to the same values, and
// writing those gives the same bytes again.
#include <algorithm>
#include <cstring>

#include "formats/single_module_policy_records.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using namespace zq;
using formats::PolicyRecordBuffer;

PolicyRecordBuffer Record(fuzz::Input bytes) {
  PolicyRecordBuffer record{};
  std::copy(bytes.begin(), bytes.end(), record.begin());
  return record;
}

void CheckHeader(const PolicyRecordBuffer& stored, bool asStored) {
  formats::PolicyHeaderRecord header;
  PolicyRecordBuffer once{};
  if (!fuzz::Reads([&] {
        formats::UnpackHeaderRecordSingleModule(stored, header, asStored);
        once = formats::PackHeaderRecordSingleModule(header);
      })) {
    return;
  }
  formats::PolicyHeaderRecord again;
  if (!fuzz::Reads([&] {
        formats::UnpackHeaderRecordSingleModule(once, again, asStored);
        if (formats::PackHeaderRecordSingleModule(again) != once) {
          fuzz::Broken("the header does not write stably");
        }
      })) {
    fuzz::Broken("a written header does not read");
  }
}

void CheckCoverageLine(const PolicyRecordBuffer& stored, bool thirdRow, std::int16_t status) {
  formats::CoverageLineRecord line;
  PolicyRecordBuffer once{};
  if (!fuzz::Reads([&] {
        formats::UnpackCoverageLineSingleModule(stored, thirdRow, status, line);
        once = formats::PackCoverageLineSingleModule(line, thirdRow);
      })) {
    return;
  }
  formats::CoverageLineRecord again;
  if (!fuzz::Reads([&] {
        formats::UnpackCoverageLineSingleModule(once, thirdRow, status, again);
        if (formats::PackCoverageLineSingleModule(again, thirdRow) != once) {
          fuzz::Broken("the coverage line does not write stably");
        }
      })) {
    fuzz::Broken("a written coverage line does not read");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 + formats::kPolicyRecordSize) return 0;
  const bool thirdRow = (data[0] & 1) != 0;
  const bool asStored = (data[0] & 2) != 0;
  // The status number the line table holds, 0 to 15 (15 cannot be stored).
  const auto status = static_cast<std::int16_t>(data[0] >> 4);
  const PolicyRecordBuffer stored = Record(fuzz::Input(data + 1, formats::kPolicyRecordSize));
  CheckHeader(stored, asStored);
  CheckCoverageLine(stored, thirdRow, status);
  return 0;
}
