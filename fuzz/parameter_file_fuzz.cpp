// ZQP: a text that parses writes lines that parse to the same lines.
#include <string_view>

#include "formats/parameter_file.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/text_file.hpp"

// Runs the input through the parser once per scope, first as split text and then as the lines that
// parse gave back, so the second parse sees only what the first one wrote.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto scope :
       {formats::ParameterFile::Scope::kWhole, formats::ParameterFile::Scope::kPass}) {
    std::vector<std::string> lines;
    if (!fuzz::Reads([&] {
          lines = formats::ParameterFile::Parse(platform::SplitTextLines(text), scope).Lines();
        })) {
      // A text refused under one scope may still parse under the other.
      continue;
    }
    if (!fuzz::Reads([&] {
          if (formats::ParameterFile::Parse(lines, scope).Lines() != lines) {
            fuzz::Broken("ZQP lines do not read back as written");
          }
        })) {
      fuzz::Broken("written ZQP lines do not parse");
    }
  }
  return 0;
}
