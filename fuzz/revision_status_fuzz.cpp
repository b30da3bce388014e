// The STATUS file of a revision disk: its first item never spans a line,
// reading it twice gives the same text, and the shipment line the loader
// would log from a printable item stays one printable line.
#include "formats/revision_disk.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zq;
  fuzz::Put("STATUS", fuzz::Input(data, size));
  const std::filesystem::path path = fuzz::ScratchDrive() / "STATUS";
  std::optional<std::string> text;
  if (!fuzz::Reads([&] { text = formats::ReadStatusText(path); })) return 0;
  if (!text) fuzz::Broken("a STATUS file that exists reads as missing");
  if (text->find('\n') != std::string::npos) fuzz::Broken("the status item spans a line");
  if (formats::ReadStatusText(path) != text) fuzz::Broken("reading the status twice differs");
  if (formats::IsPrintableText(*text) && !formats::IsPrintableText(formats::ShipmentLine(
                                             *text, static_cast<std::int64_t>(size % 100)))) {
    fuzz::Broken("a printable status gives an unprintable shipment line");
  }
  return 0;
}
