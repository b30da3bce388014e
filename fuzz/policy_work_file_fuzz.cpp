// The policy work file: a file that decodes encodes again, and the encoding
// of what it decodes to is stable.
#include "formats/policy_work_file.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  if (size == 0) return 0;
  const bool thirdRow = (data[0] & 1) != 0;
  const fuzz::Input bytes(data + 1, size - 1);
  std::vector<std::uint8_t> once;
  if (!fuzz::Reads([&] {
        formats::PolicyWorkFile file = formats::DecodePolicyWorkFile(bytes, thirdRow);
        once = formats::EncodePolicyWorkFile(file, thirdRow);
      })) {
    return 0;
  }
  if (!fuzz::Reads([&] {
        formats::PolicyWorkFile again = formats::DecodePolicyWorkFile(once, thirdRow);
        if (formats::EncodePolicyWorkFile(again, thirdRow) != once) {
          fuzz::Broken("the policy work file does not encode stably");
        }
      })) {
    fuzz::Broken("an encoded policy work file does not decode");
  }
  return 0;
}
