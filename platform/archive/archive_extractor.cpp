#include "platform/archive/archive_extractor.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/program_runner.hpp"
#include "platform/replacement_file.hpp"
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

  // Second step: the members written beside their targets, then all of
  // them synced, then each renamed over its target. One commit of the file
  // system's journal takes the syncs of them all, where a sync between
  // renames would wait for one commit a member; and a failure before the
  // first rename leaves every target as it was. A long list goes in groups,
  // so that the files held open stay few.
  constexpr std::size_t kGroup = 64;
  std::vector<std::string> order;
  for (const std::string& name : request.names) {
    // Asked twice: written once.
    if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  }
  for (std::size_t first = 0; first < order.size(); first += kGroup) {
    struct Pending {
      std::string name;
      std::string dosPath;
      ReplacementFile file;
    };
    std::vector<std::unique_ptr<Pending>> group;
    const auto fail = [&](const std::string& dosPath, const std::filesystem::path& target, int err,
                          const char* step) {
      Say(out, "Cannot write " + dosPath + ": " + step + " " + target.string() + ": " +
                   std::strerror(err));
      return RuntimeErrorFromErrno(err) == dos_error::kDiskFull ? extractor_exit::kDiskFull
                                                                : extractor_exit::kWriteFailed;
    };
    for (std::size_t i = first; i < std::min(order.size(), first + kGroup); ++i) {
      Pending& p = *group.emplace_back(std::make_unique<Pending>());
      p.name = order[i];
      p.dosPath = MemberPath(request.directory, p.name);
      std::filesystem::path target;
      try {
        target = HostPath(p.dosPath);
      } catch (const DosError& e) {
        Say(out, "Cannot write " + p.dosPath + ": " + e.what());
        return extractor_exit::kWriteFailed;
      }
      // Over a read-only target too, as the runtime's own files are.
      if (const int err = p.file.Create(target, ReplacementFile::ReadOnly::kReplace); err != 0) {
        return fail(p.dosPath, target, err, "create");
      }
      if (const int err = p.file.Write(members.at(p.name)); err != 0) {
        return fail(p.dosPath, target, err, "write");
      }
      p.file.StartWriteback();
    }
    for (const auto& p : group) {
      if (const int err = p->file.Finish(true); err != 0) {
        return fail(p->dosPath, p->file.Target(), err, "replace");
      }
    }
    for (const auto& p : group) {
      if (const int err = p->file.Publish(); err != 0) {
        return fail(p->dosPath, p->file.Target(), err, "replace");
      }
      Say(out, "  Extracting " + p->name);
    }
  }
  return extractor_exit::kDone;
}

void InstallArchiveExtractor() { SetArchiveRunner(&ExtractRevisionArchive); }

}  // namespace zq::platform
