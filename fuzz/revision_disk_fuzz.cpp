// A revision disk from outside: its description file (ID of a plain disk,
// CID of a compressed one) read and loaded by the revision loader into the
// sample installation. The first input byte chooses the kind (bit 0 set:
// compressed); the rest is the description file. On a plain disk every
// plain file name its records give is there as a small file.
//
// Whatever the disk holds, the loader ends with one of its own statuses,
// writes nothing outside the installation's drives, never changes the
// disk, and leaves a revision list of whole records.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixtures/revision_disk_fixture.hpp"
#include "fixtures/sample_installation.hpp"
#include "formats/revision_record.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/dos_path.hpp"
#include "platform/environment.hpp"
#include "platform/exit_status.hpp"
#include "platform/screen.hpp"
#include "platform/temp_dir.hpp"
#include "platform/text_file.hpp"
#include "revload/revision_loader.hpp"

namespace {

using namespace zq;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The name of a file or directory under a root ("C/ZQ/ZQREV", "C/ZQ/").
std::string NameIn(const fs::path& root, const fs::directory_entry& entry) {
  return fs::relative(entry.path(), root).generic_string() + (entry.is_directory() ? "/" : "");
}

// Every file and directory under a root, with the bytes of the files.
std::map<std::string, Bytes> Tree(const fs::path& root) {
  std::map<std::string, Bytes> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    tree[NameIn(root, entry)] =
        entry.is_regular_file() ? platform::ReadWholeFile(entry.path()) : Bytes{};
  }
  return tree;
}

struct Installation {
  Installation() : sample(fixtures::BuildSampleInstallation(dir.path() / "office")) {
    fs::create_directories(Disk());
    files = Tree(sample.root);
  }
  fs::path Disk() const { return dir.path() / "diskette"; }
  fs::path Transcript() const { return dir.path() / "transcript"; }

  // The installation as it was built, the disk empty.
  void Reset() const {
    std::vector<fs::path> extra;
    for (const auto& entry : fs::recursive_directory_iterator(sample.root)) {
      if (!files.contains(NameIn(sample.root, entry))) extra.push_back(entry.path());
    }
    for (const fs::path& path : extra) fs::remove_all(path);
    for (const auto& [name, bytes] : files) {
      if (name.ends_with("/")) {
        fs::create_directories(sample.root / name);
        continue;
      }
      const fs::path path = sample.root / name;
      if (fs::is_directory(path)) fs::remove_all(path);
      if (!fs::exists(path) || platform::ReadWholeFile(path) != bytes) {
        fs::permissions(path.parent_path(), fs::perms::owner_all, fs::perm_options::add);
        if (fs::exists(path)) fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        platform::ReplaceFile(path, bytes);
      }
    }
    fs::remove_all(Disk());
    fs::create_directories(Disk());
    platform::Drives() = sample.drives;
    platform::Drives().MapDrive('A', Disk());
    for (const auto& [name, value] : sample.environment) platform::SetEnvironment(name, value);
    platform::UnsetEnvironment("KELVERR");
  }

  platform::TempDir dir;
  fixtures::SampleInstallation sample;
  std::map<std::string, Bytes> files;
};

const Installation& TheInstallation() {
  static const Installation installation;
  return installation;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Installation& at = TheInstallation();
  at.Reset();
  const bool compressed = (data[0] & 1) != 0;
  const fuzz::Input description(data + 1, size - 1);
  platform::ReplaceFile(at.Disk() / (compressed ? "CID" : "ID"), description);
  if (!compressed) {
    constexpr std::size_t n = formats::RevisionRecord::kRecordSize;
    for (std::size_t r = 0; r + n <= description.size(); r += n) {
      formats::RevisionRecord record;
      if (!fuzz::Reads(
              [&] { record = formats::RevisionRecord::Decode(description.subspan(r, n)); }))
        continue;
      for (int k = 1; k <= 16; ++k) {
        std::string name = record.FileName(k);
        name = name.substr(0, name.find(' '));
        if (!name.empty() && platform::IsPlainDosName(name) && name != "ID" &&
            !fs::exists(at.Disk() / name)) {
          platform::ReplaceFile(at.Disk() / name, fixtures::FileBytes(name));
        }
      }
    }
  }
  const std::map<std::string, Bytes> disk = Tree(at.Disk());

  int status = 0;
  {
    platform::Console console(platform::MakeScriptBackend(
        platform::ParseKeyScript("{ENTER}{ENTER}{ENTER}{ENTER}"), at.Transcript().string()));
    status = revload::RunRevisionLoader(console, "C:");
    console.Finish();
  }
  if (status != platform::kExitNormal && status != platform::kExitErrorHandler &&
      status != platform::kExitScriptRanOut) {
    fuzz::Broken("the loader ended with a status of none of its own ends");
  }
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(at.dir.path())) {
    top.insert(entry.path().filename().string());
  }
  if (top != std::set<std::string>{"diskette", "office", "transcript"}) {
    fuzz::Broken("the loader wrote beside the installation's drives");
  }
  for (const auto& entry : fs::directory_iterator(at.sample.root)) {
    if (!at.files.contains(entry.path().filename().string() + "/")) {
      fuzz::Broken("the loader wrote outside the installation's drives");
    }
  }
  if (Tree(at.Disk()) != disk) fuzz::Broken("the loader changed the disk");
  const fs::path list = at.sample.root / "C" / "ZQ" / "ZQREV";
  if (fs::exists(list) && fs::file_size(list) % formats::RevisionRecord::kRecordSize != 0) {
    fuzz::Broken("the revision list is no whole records");
  }
  return 0;
}
