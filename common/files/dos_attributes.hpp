// DOS attributes as the file services keep them with a host file: the
// attribute byte in the extended attribute "user.DOSATTRIB" as the hex text
// "0x%02X" (the form file servers read). Apart from the locks so that the
// DOS services, which pass over hidden and system files, need nothing else
// of them.
#pragma once

#include <filesystem>

namespace zq::common {

// DOS attribute bits; the values are DOS's and must not change.
namespace dos_attribute {
inline constexpr int kReadOnly = 0x01;
inline constexpr int kHidden = 0x02;
inline constexpr int kSystem = 0x04;
inline constexpr int kVolume = 0x08;
inline constexpr int kDirectory = 0x10;
inline constexpr int kArchive = 0x20;
inline constexpr int kShareable = 0x80;
}  // namespace dos_attribute

// The extended attribute that holds the byte; its name must not change.
inline constexpr const char* kDosAttributeName = "user.DOSATTRIB";

// The attribute byte stored with a host file, or -1 when it has none.
int StoredAttributes(const std::filesystem::path& hostPath);

}  // namespace zq::common
