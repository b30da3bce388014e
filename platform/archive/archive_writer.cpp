/*
 * Builds a ZIP archive in memory with libarchive, then writes it to the host path with the stub
 * bytes in front. libarchive hands its output to Append, which collects it in a vector; the file
 * itself is touched only once the archive is complete.
 */
#include "platform/archive/archive_writer.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "platform/dos_error.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

struct WriterCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryCloser {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

la_ssize_t Append(archive*, void* client, const void* buffer, std::size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(client);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  out->insert(out->end(), bytes, bytes + length);
  return static_cast<la_ssize_t>(length);
}

// The message is copied into the exception before unwinding frees the handle that owns it.
[[noreturn]] void Fail(archive* a) {
  throw DosError(dos_error::kDeviceFault, std::string("archive: ") + archive_error_string(a));
}

}  // namespace

void WriteZipArchive(const std::filesystem::path& hostPath,
                     const std::vector<ArchiveMember>& members,
                     const std::vector<std::uint8_t>& stub) {
  std::vector<std::uint8_t> zip;
  {
    std::unique_ptr<archive, WriterCloser> a(archive_write_new());
    archive_write_set_format_zip(a.get());
    // Without this the last block may be padded, and the file would not end with the ZIP end
    // record.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    if (archive_write_open(a.get(), &zip, nullptr, &Append, nullptr) != ARCHIVE_OK) Fail(a.get());
    for (const ArchiveMember& m : members) {
      std::unique_ptr<archive_entry, EntryCloser> e(archive_entry_new());
      archive_entry_set_pathname(e.get(), m.name.c_str());
      archive_entry_set_filetype(e.get(), AE_IFREG);
      archive_entry_set_perm(e.get(), 0644);
      archive_entry_set_size(e.get(), static_cast<la_int64_t>(m.data.size()));
      archive_entry_set_mtime(e.get(), 757382400, 0);  // 1994-01-01, for files that compare alike
      if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK) Fail(a.get());
      if (!m.data.empty() && archive_write_data(a.get(), m.data.data(), m.data.size()) !=
                                 static_cast<la_ssize_t>(m.data.size())) {
        Fail(a.get());
      }
    }
    // Closing writes the central directory, so it must succeed before zip is used; the closer
    // alone would drop its result.
    if (archive_write_close(a.get()) != ARCHIVE_OK) Fail(a.get());
  }
  // Offsets inside the ZIP still count from its own start, not the file's, so a reader must allow
  // for the stub.
  std::vector<std::uint8_t> file = stub;
  file.insert(file.end(), zip.begin(), zip.end());
  ReplaceFile(hostPath, file);
}

}  // namespace zq::platform
