// Writing revision archives: a ZIP archive of named members, optionally
// behind a stub (the bytes of a program put in front, as a self-extracting
// archive has its extraction program). For the fixture builder and the
// tests; the system itself only reads archives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zq::platform {

struct ArchiveMember {
  std::string name;  // stored as given: a test may store any name
  std::vector<std::uint8_t> data;
};

// Writes the archive (deflated members) to the host path; DosError on failure.
void WriteZipArchive(const std::filesystem::path& hostPath,
                     const std::vector<ArchiveMember>& members,
                     const std::vector<std::uint8_t>& stub = {});

}  // namespace zq::platform
