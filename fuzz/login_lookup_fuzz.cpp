// The login lookup over MULTMGR.LOG: the first line of the input is the
// login typed, the rest is the file. An accepted login always gives one
// letter or digit (it becomes part of file names); a refused one always
// says why.
#include <cctype>

#include "fuzz/fuzz_support.hpp"
#include "multipliers/multmgr.hpp"
#include "platform/text_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  fuzz::Put("MULTMGR.LOG", fuzz::Input(data, size));
  std::vector<std::string> lines;
  if (!fuzz::Reads([&] { lines = platform::ReadTextLines(fuzz::ScratchDrive() / "MULTMGR.LOG"); }))
    return 0;
  const std::string login = lines.empty() ? std::string() : lines.front();
  multipliers::LoginLookup found;
  if (!fuzz::Reads([&] { found = multipliers::LookUpUserCode(lines, login); })) return 0;
  if (found.accepted) {
    if (!std::isalnum(static_cast<unsigned char>(found.userCode)))
      fuzz::Broken("an accepted login gives a user code that is not a letter or digit");
  } else if (found.refusal.empty()) {
    fuzz::Broken("a refused login gives no message");
  }
  return 0;
}
