/*
 * Joins the parts of a multi-part file into one target and records the outcome in the revision
 * list. ConsolidateRevisionFile reads the entry and hands it to ConsolidateParts, which works out
 * the names, checks that the parts are present and belong together, and has AppendFileHandles copy
 * their data. The order matters: the target is published first, the marked entry is written next
 * and the parts are deleted last, so a failure on the way leaves the parts for another join.
 */
#include "revload/consolidation.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/files/dos_codes.hpp"
#include "common/files/locks.hpp"
#include "formats/consolidation_mark.hpp"
#include "formats/release_stamp.hpp"
#include "formats/revision_list.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_path.hpp"
#include "platform/file_calls.hpp"
#include "platform/record_file.hpp"
#include "platform/replacement_file.hpp"

namespace zq::revload {
namespace {

constexpr std::size_t kStamp = formats::ReleaseStamp::kSize;
// Counts the whole DOS path with its drive: "C:" and 63 letters make 65 and are refused.
constexpr std::size_t kMaxName = 64;
constexpr std::size_t kBlock = std::size_t{1} << 16;

// A part opened for reading; closed with the file layer's close.
class Part {
 public:
  // Serves the early returns, where the status is already settled; after Close it finds -1 and
  // does nothing.
  ~Part() {
    if (fd_ >= 0) ::close(fd_);
  }
  // 0 or the join status.
  int Open(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return join_status::kPartNotOpened;
    struct stat st {};
    // Opening a directory for reading succeeds, so the type is checked here. The length is taken
    // once; a part that shrinks later shows up as a short read.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return join_status::kPartNotOpened;
    length_ = static_cast<std::uint64_t>(st.st_size);
    return 0;
  }
  std::uint64_t Length() const { return length_; }
  // Reads exactly size bytes at offset: false on a read error or a short read.
  bool ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
      // pread may deliver less than asked, hence the loop. An interrupted call is repeated, and 0
      // means the file ended too early. A size of 0 succeeds without a call, which an empty part
      // relies on.
      const ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  int Close() {
    const int fd = fd_;
    // Cleared before the close, so the destructor does not close the same number again when the
    // close reports an error.
    fd_ = -1;
    return platform::file_calls::Close(fd) == 0 ? 0 : join_status::kCloseFailed;
  }

 private:
  int fd_ = -1;
  std::uint64_t length_ = 0;
};

// The bytes of a part to copy: [from, to).
struct Slice {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};

// Where the part's data lies between its stamps: 0 or the join status.
int SliceOf(const Part& part, bool last, Slice& slice) {
  const std::uint64_t length = part.Length();
  std::uint8_t head[kStamp] = {};
  std::uint8_t tail[kStamp] = {};
  // A part shorter than a stamp is read whole both times, as head and as tail. With 20 bytes and a
  // stamp of 15 the tail starts at offset 5 and shares 10 bytes with the head, the case reported
  // as an overlap.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, kStamp));
  if (!part.ReadAt(0, head, n) || !part.ReadAt(length - n, tail, n)) {
    return join_status::kReadFailed;
  }
  const formats::StampPlaces places =
      formats::FindStamps(length, std::span(head, n), std::span(tail, n));
  if (places.overlap) return join_status::kStampsOverlap;
  slice.from = places.leading ? kStamp : 0;
  // The last part's trailing stamp stays and becomes that of the joined file. If the last part is
  // nothing but its leading stamp, from and to are both 15 and no byte is copied.
  slice.to = (places.trailing && !last) ? length - kStamp : length;
  return 0;
}

bool ValidName(const std::string& name) { return !name.empty() && name.size() <= kMaxName; }

std::string Number(int n) {
  // The runtime prints a number with a blank for its sign and one behind it.
  return (n < 0 ? "" : " ") + std::to_string(n) + " ";
}

// Names in a revision record are padded with blanks, so an unused slot compares as empty only
// after trimming.
std::string Trimmed(const std::string& padded) { return platform::TrimRight(padded); }

}  // namespace

int AppendFileHandles(int count, const std::vector<std::string>& names, bool deleteParts) {
  if (count < 1) return join_status::kBadCount;
  if (names.size() < static_cast<std::size_t>(count) + 1) return join_status::kBadName;
  std::vector<std::filesystem::path> paths;
  for (int i = 0; i <= count; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    if (!ValidName(name)) return join_status::kBadName;
    const common::HostPathResult host = common::ResolveDosPath(name);
    if (host.status != 0)
      return i == 0 ? join_status::kTargetNotCreated : join_status::kPartNotOpened;
    paths.push_back(host.path);
  }
  // A target that is one of its parts would be deleted with them.
  for (int i = 1; i <= count; ++i) {
    std::error_code ec;
    // Comparing the paths also works when neither file exists; equivalent finds two names for one
    // file, and with ec it answers false for a missing file instead of throwing.
    if (paths[0] == paths[static_cast<std::size_t>(i)] ||
        std::filesystem::equivalent(paths[0], paths[static_cast<std::size_t>(i)], ec)) {
      return join_status::kBadName;
    }
  }

  platform::ReplacementFile target;
  if (target.Create(paths[0]) != 0) return join_status::kTargetNotCreated;
  std::vector<std::uint8_t> buffer(kBlock);
  for (int i = 1; i <= count; ++i) {
    Part part;
    if (const int status = part.Open(paths[static_cast<std::size_t>(i)]); status != 0)
      return status;
    Slice slice;
    if (const int status = SliceOf(part, i == count, slice); status != 0) return status;
    // One buffer serves all parts, so memory does not grow with their size: a slice of 70000 bytes
    // goes out as 65536 and then 4464.
    for (std::uint64_t at = slice.from; at < slice.to;) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, slice.to - at));
      if (!part.ReadAt(at, buffer.data(), n)) return join_status::kReadFailed;
      if (target.Write(std::span(buffer.data(), n)) != 0) return join_status::kWriteFailed;
      at += n;
    }
    // Closed explicitly, because the destructor could not report a failure, and this one must stop
    // the join before Publish.
    if (part.Close() != 0) return join_status::kCloseFailed;
  }
  if (target.Finish(true) != 0) return join_status::kCloseFailed;
  if (target.Publish() != 0) return join_status::kRenameFailed;
  if (deleteParts) {
    for (int i = 1; i <= count; ++i) common::DeleteFile(names[static_cast<std::size_t>(i)]);
  }
  return join_status::kDone;
}

int ConsolidateParts(const LoadContext& context, formats::RevisionRecord& diskRecord,
                     formats::RevisionRecord& entry, int slot, const LoadOutput& output,
                     std::vector<std::string>* joinedParts) {
  constexpr int kSlots = static_cast<int>(formats::RevisionRecord::kFileNameCount);
  const std::string consolidationName = diskRecord.FileName(slot);
  // Blank names are passed over, so names that earlier disks brought into the entry survive. Both
  // records change before the checks below, and the changes stay even when the call is refused or
  // finds a part missing.
  for (int i = 1; i <= kSlots; ++i) {
    if (!Trimmed(diskRecord.FileName(i)).empty()) entry.SetFileName(i, diskRecord.FileName(i));
  }
  // Must follow the loop, which may just have copied the consolidation name into this slot.
  entry.SetFileName(slot, "");
  // Until the target is known, messages name the consolidation.
  std::string target = Trimmed(consolidationName);
  // Holds target by reference, so once it is reassigned below the messages show the target's name.
  const auto refuse = [&](int status) {
    output.Line(target + "   Consolidate Error" + Number(status));
    return status;
  };
  // The target stands behind the ".OOM" name; behind slot 16 there is none.
  if (slot >= kSlots) return refuse(join_status::kNoTargetSlot);
  target = Trimmed(diskRecord.FileName(slot + 1));
  // The entry already received this name in the loop above, so only the disk record loses it.
  diskRecord.SetFileName(slot + 1, "");
  if (!platform::IsPlainDosName(target)) return refuse(join_status::kBadName);
  // "RATE13.OOM" gives 3 parts; "RATE10.OOM" gives 0 and is refused.
  const int n = formats::ConsolidationPartCount(consolidationName);
  if (n == 0) return refuse(join_status::kBadPartCount);

  std::vector<std::string> names = {context.programPrefix + target};
  for (int k = 1; k <= n; ++k) {
    const std::string part = formats::ConsolidationPartName(consolidationName, k);
    if (!platform::IsPlainDosName(part)) return refuse(join_status::kBadName);
    names.push_back(context.programPrefix + part);
  }
  for (int k = 1; k <= n; ++k) {
    const common::HostPathResult host = common::ResolveDosPath(names[static_cast<std::size_t>(k)]);
    std::error_code ec;
    // A missing part is the normal state between disks, so this is no Consolidate Error. Every
    // call looks for all parts again, which lets the disks come in any order.
    if (host.status != 0 || !std::filesystem::is_regular_file(host.path, ec)) {
      output.Line("   " + target + "   File Incomplete");
      return join_status::kIncomplete;
    }
  }
  // One shipment: bytes 7-13 of every part's leading stamp (its
  // generation's high byte, the date, the build's value and a zero) agree.
  std::array<std::uint8_t, kStamp> first{};
  for (int k = 1; k <= n; ++k) {
    Part part;
    const auto host = common::ResolveDosPath(names[static_cast<std::size_t>(k)]);
    if (part.Open(host.path) != 0) return refuse(join_status::kPartNotOpened);
    std::array<std::uint8_t, kStamp> head{};
    // Tested ahead of the read, so a short part is reported as lacking its stamp and not as a read
    // error.
    if (part.Length() < kStamp) return refuse(join_status::kNoLeadingStamp);
    if (!part.ReadAt(0, head.data(), kStamp)) return refuse(join_status::kReadFailed);
    if (!formats::HasStampMark(head)) return refuse(join_status::kNoLeadingStamp);
    // Part 1 sets the measure for the others. Indices 6 to 12 are compared; stamps that differ
    // only outside them still count as one shipment.
    if (k == 1) {
      first = head;
    } else if (!std::equal(head.begin() + 6, head.begin() + 13, first.begin() + 6)) {
      return join_status::kPartsDiffer;
    }
  }

  output.Line("  Consolidating " + target);
  // The list includes the target, so an earlier read-only one is cleared as well; the joined file
  // gets its attributes after the join.
  for (const std::string& name : names) {
    int mask = common::dos_attribute::kReadOnly;
    common::ClearFileAttributes(name, mask);
  }
  const int result = AppendFileHandles(n, names, joinedParts == nullptr);
  if (result != join_status::kDone) return refuse(result);
  // Skips names[0], the target, which the caller must not delete. The list is filled only after a
  // successful join.
  if (joinedParts != nullptr) joinedParts->assign(names.begin() + 1, names.end());
  formats::MarkConsolidated(entry, slot);
  int attributes = context.DataAttributes();
  common::SetDataFileAttributes(names[0], attributes);
  return join_status::kDone;
}

int ConsolidateRevisionFile(const LoadContext& context, std::int64_t entryRecord,
                            formats::RevisionRecord& diskRecord, int slot,
                            const LoadOutput& output) {
  const std::string list = context.dataPrefix + std::string(formats::kRevisionListName);
  int mask = common::dos_attribute::kReadOnly;
  common::ClearFileAttributes(list, mask);
  platform::RecordFile file =
      platform::RecordFile::Open(platform::HostPath(list), formats::RevisionRecord::kRecordSize,
                                 platform::OpenMode::kUpdateExisting);
  formats::RevisionRecord entry = formats::RevisionRecord::Decode(file.Get(entryRecord));
  std::vector<std::string> joined;
  const int result = ConsolidateParts(context, diskRecord, entry, slot, output, &joined);
  // Written whatever the result, since an incomplete consolidation must still keep the names
  // gathered so far.
  file.Put(entryRecord, entry.Encode());
  file.Close();
  int attributes = context.DataAttributes();
  common::SetDataFileAttributes(list, attributes);
  // Comes after Put and Close: if either throws, this loop is not reached and the parts remain.
  // For a result other than kDone the list is empty.
  for (const std::string& part : joined) common::DeleteFile(part);
  return result;
}

}  // namespace zq::revload
