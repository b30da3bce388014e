#include "platform/archive/archive_extractor.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>

#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/program_runner.hpp"
#include "platform/text_file.hpp"

namespace zq::platform {
namespace {

void Say(int fd, const std::string& text) {
  if (fd < 0) return;
  const std::string line = text + "\r\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

ArchivePtr OpenArchive(const std::filesystem::path& path) {
  ArchivePtr a(archive_read_new());
  if (!a) return nullptr;
  // The seekable reader finds the archive from its central directory at
  // the end, so a stub in front of it does not matter.
  archive_read_support_format_zip_seekable(a.get());
  if (archive_read_open_filename(a.get(), path.c_str(), 16384) != ARCHIVE_OK) return nullptr;
  return a;
}

// What the library says went wrong; it may say nothing (a null string).
std::string ErrorText(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : "unreadable data";
}

// The DOS path of a member in the target directory.
std::string MemberPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  const char last = directory.back();
  if (last == '\\' || last == ':') return directory + name;
  return directory + "\\" + name;
}

struct Request {
  std::string directory;
  std::vector<std::string> names;  // upper case, in the order asked
};

// 0 or the exit code of a request that cannot be read.
int ParseRequest(const std::vector<std::string>& arguments, Request& request, int out) {
  if (arguments.size() < 2 || arguments.size() > 3 || AsciiUpper(arguments[0]) != "-O") {
    Say(out, "Usage: -o @LIST [DIR] or -o DIR NAME");
    return extractor_exit::kBadArguments;
  }
  std::vector<std::string> wanted;
  if (arguments[1].starts_with("@")) {
    if (arguments.size() == 3) request.directory = arguments[2];
    std::vector<std::string> lines;
    try {
      lines = ReadTextLines(HostPath(arguments[1].substr(1)));
    } catch (const DosError& e) {
      Say(out, "Cannot read the list " + arguments[1].substr(1) + ": " + e.what());
      return extractor_exit::kBadArguments;
    }
    for (const std::string& line : lines) {
      std::string name = Trim(line, kBlanksAndTabs, kBlanksAndTabs);
      if (name.empty()) continue;
      wanted.push_back(std::move(name));
    }
  } else if (arguments.size() == 3) {
    request.directory = arguments[1];
    wanted.push_back(arguments[2]);
  } else {
    wanted.push_back(arguments[1]);
  }
  for (const std::string& name : wanted) {
    if (!IsPlainDosName(name)) {
      Say(out, "Bad file name in the request: " + name);
      return extractor_exit::kBadMemberName;
    }
    request.names.push_back(AsciiUpper(name));
  }
  return 0;
}

}  // namespace

int ExtractRevisionArchive(const std::filesystem::path& archivePath,
                           const std::vector<std::string>& arguments, int out) {
  Request request;
  if (const int bad = ParseRequest(arguments, request, out); bad != 0) return bad;

  // First pass: every member name must be a plain DOS name, and the data of
  // the members asked for must read back whole (the format's own checks).
  std::map<std::string, std::vector<std::uint8_t>> members;
  {
    ArchivePtr a = OpenArchive(archivePath);
    if (!a) {
      Say(out, "Not a revision archive: " + archivePath.filename().string());
      return extractor_exit::kBadArchive;
    }
    archive_entry* entry = nullptr;
    for (;;) {
      const int r = archive_read_next_header(a.get(), &entry);
      if (r == ARCHIVE_EOF) break;
      if (r != ARCHIVE_OK) {
        Say(out, "Damaged archive: " + ErrorText(a.get()));
        return extractor_exit::kBadArchive;
      }
      const char* raw = archive_entry_pathname(entry);
      const std::string name = raw != nullptr ? raw : "";
      if (!IsPlainDosName(name) || archive_entry_filetype(entry) != AE_IFREG) {
        Say(out, "Refused: the archive holds a member that is no plain file name: " + name);
        return extractor_exit::kBadMemberName;
      }
      const std::string key = AsciiUpper(name);
      bool asked = false;
      for (const std::string& n : request.names) asked = asked || n == key;
      if (!asked || members.contains(key)) {
        archive_read_data_skip(a.get());
        continue;
      }
      std::vector<std::uint8_t> data;
      std::uint8_t buffer[65536];
      for (;;) {
        const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
          Say(out, "Damaged member " + name + ": " + ErrorText(a.get()));
          return extractor_exit::kBadArchive;
        }
        data.insert(data.end(), buffer, buffer + n);
      }
      members.emplace(key, std::move(data));
    }
  }
  for (const std::string& name : request.names) {
    if (!members.contains(name)) {
      Say(out, "Not in the archive: " + name);
      return extractor_exit::kMemberMissing;
    }
  }

  // Second step: each member written beside its target and renamed over it.
  for (const std::string& name : request.names) {
    const auto it = members.find(name);
    if (it == members.end()) continue;  // asked twice: written once
    const std::string dosPath = MemberPath(request.directory, name);
    try {
      ReplaceFile(HostPath(dosPath), it->second);
    } catch (const DosError& e) {
      Say(out, "Cannot write " + dosPath + ": " + e.what());
      return e.code() == dos_error::kDiskFull ? extractor_exit::kDiskFull
                                              : extractor_exit::kWriteFailed;
    }
    Say(out, "  Extracting " + name);
    members.erase(it);
  }
  return extractor_exit::kDone;
}

void InstallArchiveExtractor() { SetArchiveRunner(&ExtractRevisionArchive); }

}  // namespace zq::platform
