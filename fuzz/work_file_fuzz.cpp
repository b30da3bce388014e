// ZQWORK and the company profile: both re-encode stably.
#include "formats/company_profile.hpp"
#include "formats/work_file.hpp"
#include "fuzz/fuzz_support.hpp"

// Puts the same bytes through two checks: the shared codec check for the system work record, and
// one written out here for the company profile, which is decoded from two records at once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  using formats::CompanyProfileRecord;
  const fuzz::Input bytes(data, size);
  fuzz::CheckRecordCodec<formats::SystemWorkRecord>(bytes);

  constexpr std::size_t n = CompanyProfileRecord::kRecordSize;
  // A shorter input has had the first check only.
  if (size < 2 * n) return 0;
  std::array<std::uint8_t, n> one{};
  std::array<std::uint8_t, n> two{};
  if (!fuzz::Reads([&] {
        const CompanyProfileRecord profile =
            CompanyProfileRecord::Decode(bytes.first(n), bytes.subspan(n, n));
        one = profile.EncodeRecord1();
        two = profile.EncodeRecord2();
      })) {
    return 0;
  }
  if (!fuzz::Reads([&] {
        // The comparison is with the first encoding, not the input, whose bytes may decode without
        // being what the encoder writes.
        const CompanyProfileRecord again = CompanyProfileRecord::Decode(one, two);
        if (again.EncodeRecord1() != one || again.EncodeRecord2() != two) {
          fuzz::Broken("the company profile does not encode stably");
        }
      })) {
    fuzz::Broken("an encoded company profile does not decode");
  }
  return 0;
}
