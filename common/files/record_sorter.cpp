/*
 * Collects fixed-length records in one table, sorts an index over it, and writes the result either
 * straight to the output or by way of run files that are merged. Command drives a file sort as
 * start, add, finish; TableCommand works on the table alone. Both use the same table, key set and
 * flags, so a start or set-up of either kind drops what was held before. Add spills the table
 * through WriteTable when Insert finds it full, and Finish writes directly if nothing was spilled,
 * else calls MergeAll. pending_ lists the runs in order of arrival, and each step that makes or
 * merges a run has to keep that order.
 */
#include "common/files/record_sorter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "common/files/dos_codes.hpp"
#include "platform/ascii_text.hpp"
#include "platform/file_calls.hpp"
#include "platform/replacement_file.hpp"

namespace zq::common {
namespace {

// The status of a failed write: a full disk is a short write.
int WriteStatus(int err) {
  return (err == ENOSPC || err == EDQUOT || err == EFBIG) ? sort_status::kShortWrite
                                                          : DosFunctionCodeFromErrno(err);
}

// A write may take only part of the data, so the loop goes on from where it stopped, and an
// interrupted call is repeated. A size of 0 succeeds without a write, which the merge needs when
// its output buffer is empty at the end.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = platform::file_calls::Write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return WriteStatus(errno);
    }
    // Zero bytes taken without an error would otherwise loop for ever.
    if (put == 0) return sort_status::kShortWrite;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

// Reads up to size bytes; -1 on a read error.
ssize_t ReadFull(int fd, std::uint8_t* data, std::size_t size) {
  // Short reads are continued, so a result below size means the end of the file was reached.
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, data + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// The host path of a DOS name, or the DOS code of why there is none.
int Resolve(const std::string& dosName, std::filesystem::path& host) {
  const HostPathResult result = ResolveDosPath(dosName);
  host = result.path;
  return result.status;
}

}  // namespace

// ---- keys added so far ----------------------------------------------------

void RecordSorter::KeySet::Reset(std::size_t keyLength) {
  // The set holds only indexes into the arena, so the two are emptied together; an index left
  // behind would point at no key.
  set_.clear();
  arena_.clear();
  arena_.shrink_to_fit();
  keyLength_ = keyLength;
}

// Hashes the key's bytes and not the index, so that equal keys at different places meet in one
// bucket. The length is explicit because keys may contain zero bytes. The pointer back to the
// KeySet means that the set must stay where it was built.
std::size_t RecordSorter::KeySet::Hash::operator()(std::uint32_t index) const {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(set->At(index)), set->keyLength_));
}

bool RecordSorter::KeySet::Equal::operator()(std::uint32_t a, std::uint32_t b) const {
  return std::memcmp(set->At(a), set->At(b), set->keyLength_) == 0;
}

bool RecordSorter::KeySet::Contains(const std::uint8_t* key) {
  // The candidate goes at the end of the arena to be looked up by index.
  const auto probe = static_cast<std::uint32_t>(arena_.size() / keyLength_);
  // With keys of 4 bytes and 3 keys stored, the probe is index 3, at bytes 12 to 15. Appending may
  // move the arena, which indexes survive and pointers would not.
  arena_.insert(arena_.end(), key, key + keyLength_);
  const bool found = set_.find(probe) != set_.end();
  // The probe has to go again before returning, as the arena size divided by the key length is the
  // next free index.
  arena_.resize(arena_.size() - keyLength_);
  return found;
}

bool RecordSorter::KeySet::Insert(const std::uint8_t* key) {
  const auto index = static_cast<std::uint32_t>(arena_.size() / keyLength_);
  arena_.insert(arena_.end(), key, key + keyLength_);
  // The set compares through the arena, so the bytes must be there before the index is inserted.
  // For a key already present they are taken off again.
  if (!set_.insert(index).second) {
    arena_.resize(arena_.size() - keyLength_);
    return false;
  }
  return true;
}

// ---- the sorter -----------------------------------------------------------

struct RecordSorter::Input {
  int fd = -1;
  int run = 0;
  // Whole records of the run; the first `position` of them are merged already, and `records` is
  // how many the last read brought in.
  std::vector<std::uint8_t> buffer;
  std::size_t records = 0;
  std::size_t position = 0;
  // Set when a refill brings no whole record; the merge then passes this run over.
  bool exhausted = false;
};

RecordSorter::RecordSorter(std::size_t workAreaBytes) : workAreaBytes_(workAreaBytes) {}

// Removes the runs of a sort that was started but not finished. After a finish named_ is false and
// nothing is left to remove.
RecordSorter::~RecordSorter() {
  if (named_) RemovePendingRuns();
}

// Takes pointers to the starts of records. It must order keys exactly as SortTable does, or the
// merge would misplace records of runs sorted there.
int RecordSorter::Compare(const std::uint8_t* a, const std::uint8_t* b) const {
  return std::memcmp(a + keyOffset_, b + keyOffset_, keyLength_);
}

std::string RecordSorter::RunName(int number) const {
  // Three digits and the closing NUL fill the buffer, so numbers must stay within 0 to 999;
  // callers check kMaxRuns before using a new one. Run 7 of "OUT." is "OUT.007".
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return base_ + digits;
}

std::string RecordSorter::FinalName() const {
  if (!extension_.empty()) return base_ + extension_;
  return base_.substr(0, base_.size() - 1);  // "NAME." is the file NAME
}

// A run that cannot be resolved or deleted is passed over without a status.
void RecordSorter::RemoveRun(int number) {
  std::filesystem::path host;
  if (Resolve(RunName(number), host) == 0) ::unlink(host.c_str());
}

void RecordSorter::RemovePendingRuns() {
  for (const int run : pending_) RemoveRun(run);
  pending_.clear();
}

// Forgets the pending runs without deleting them, so RemovePendingRuns has to come first while
// base_ can still name them. Swapping with an empty vector gives the table's memory back, which
// clear would keep. The lengths, the capacity and the count of run files stay readable.
void RecordSorter::Reset() {
  started_ = false;
  named_ = false;
  count_ = 0;
  std::vector<std::uint8_t>().swap(table_);
  std::vector<std::uint32_t>().swap(order_);
  sorted_ = true;
  cursor_ = 0;
  keys_.Reset(keyLength_);
  base_.clear();
  extension_.clear();
  runs_ = 0;
  pending_.clear();
}

// The sum is made in int, so two 16-bit values cannot overflow it. For records of 100 bytes a
// 4-byte key may start at offset 96 but not at 97. The capacity counts whole records: the default
// area of 16,777,216 bytes holds 167,772 of them.
int RecordSorter::SetUp(const SortControl& control) {
  if (control.recordLength < 1 || control.keyLength < 1 || control.keyOffset < 0 ||
      control.keyOffset + control.keyLength > control.recordLength) {
    return sort_status::kBadLengths;
  }
  recordLength_ = static_cast<std::size_t>(control.recordLength);
  keyLength_ = static_cast<std::size_t>(control.keyLength);
  keyOffset_ = static_cast<std::size_t>(control.keyOffset);
  allowDuplicates_ = control.allowDuplicates != 0;
  // However long the records, the table holds at least one.
  capacity_ = std::max<std::size_t>(1, workAreaBytes_ / recordLength_);
  count_ = 0;
  table_.clear();
  order_.clear();
  sorted_ = true;
  cursor_ = 0;
  // Must follow the new key length, because the key set divides by it.
  keys_.Reset(keyLength_);
  started_ = true;
  return 0;
}

// Nothing is changed until all the checks have passed, so Add can offer the same record again
// after a full table. Text beyond recordLength_ is ignored.
int RecordSorter::Insert(const SortControl&, std::string_view record) {
  if (record.size() < recordLength_) return sort_status::kShortRecord;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  // Checked before the table is found full, so a refused duplicate does not cause a spill. The
  // keys outlive a spill, and a key whose record is already in a run file is still refused.
  if (!allowDuplicates_ && keys_.Contains(bytes + keyOffset_)) return sort_status::kDuplicateKey;
  if (count_ == capacity_) return sort_status::kTableFull;
  const std::size_t needed = (count_ + 1) * recordLength_;
  if (table_.size() < needed) {
    // Doubles up to the full table instead of taking the whole area at once. With a capacity of 3
    // records of 100 bytes the sizes are 100, 200 and 300, the last cut from 400.
    table_.resize(std::min(capacity_ * recordLength_, std::max(needed, table_.size() * 2)));
  }
  std::memcpy(table_.data() + count_ * recordLength_, bytes, recordLength_);
  ++count_;
  sorted_ = false;
  if (!allowDuplicates_) keys_.Insert(bytes + keyOffset_);
  return 0;
}

void RecordSorter::SortTable() {
  if (sorted_) return;
  // Sort on the key's first eight bytes as one number, then the rest of
  // the key, then the place in the table (equal keys keep their order).
  struct Entry {
    // Settles most comparisons of differing keys without touching the table when their first eight
    // bytes differ.
    std::uint64_t prefix;
    std::uint32_t index;
  };
  const std::size_t prefixLength = std::min<std::size_t>(8, keyLength_);
  std::vector<Entry> entries(count_);
  for (std::size_t i = 0; i < count_; ++i) {
    const std::uint8_t* key = table_.data() + i * recordLength_ + keyOffset_;
    std::uint64_t prefix = 0;
    // The first key byte becomes the highest, so comparing numbers gives the same order as
    // comparing bytes. The key "AB" becomes 0x4142000000000000; the zero filling is harmless as
    // all keys have one length.
    for (std::size_t b = 0; b < 8; ++b) prefix = (prefix << 8) | (b < prefixLength ? key[b] : 0);
    entries[i] = {prefix, static_cast<std::uint32_t>(i)};
  }
  const std::uint8_t* base = table_.data() + keyOffset_ + prefixLength;
  const std::size_t restLength = keyLength_ - prefixLength;
  const std::size_t stride = recordLength_;
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (restLength > 0) {
      const int c = std::memcmp(base + a.index * stride, base + b.index * stride, restLength);
      if (c != 0) return c < 0;
    }
    // std::sort does not keep equal elements in order, so the table place decides between them.
    return a.index < b.index;
  });
  order_.resize(count_);
  // Only indexes are put in order; the records stay where they were added, and later inserts can
  // go on at the end.
  for (std::size_t i = 0; i < count_; ++i) order_[i] = entries[i].index;
  sorted_ = true;
}

int RecordSorter::WriteTable(const std::filesystem::path& path, bool replace) {
  // A sort without records produces no output file and removes an earlier one of that name.
  if (count_ == 0) {
    ::unlink(path.c_str());
    return 0;
  }
  SortTable();
  // A run is a new file of the sort's own; the final file replaces one.
  platform::ReplacementFile replacement;
  int fd = -1;
  if (replace) {
    if (const int err = replacement.Create(path, platform::ReplacementFile::ReadOnly::kReplace);
        err != 0) {
      return DosFunctionCodeFromErrno(err, path);
    }
    // The descriptor still belongs to the replacement, so only the branch for runs closes it
    // below.
    fd = replacement.Descriptor();
  } else {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return DosFunctionCodeFromErrno(errno, path);
  }
  // Gathered into large blocks, one write each.
  const std::size_t perBlock = std::max<std::size_t>(1, (std::size_t{1} << 20) / recordLength_);
  // Always a multiple of the record length, so no record is split between writes. Records of 100
  // bytes go 10,485 to a block, or fewer if the table is smaller.
  std::vector<std::uint8_t> block(std::min(perBlock, count_) * recordLength_);
  int status = 0;
  for (std::size_t i = 0; i < count_ && status == 0;) {
    std::size_t filled = 0;
    for (; i < count_ && filled < block.size(); ++i, filled += recordLength_) {
      std::memcpy(block.data() + filled, table_.data() + order_[i] * recordLength_, recordLength_);
    }
    status = WriteAll(fd, block.data(), filled);
  }
  if (replace) {
    if (status == 0) {
      if (const int err = replacement.Commit(true); err != 0) status = WriteStatus(err);
    }
  } else {
    // The close comes first in the condition so that it also happens after a failed write, and its
    // error counts only if nothing failed before.
    if (platform::file_calls::Close(fd) != 0 && status == 0) status = WriteStatus(errno);
    if (status != 0) ::unlink(path.c_str());
  }
  if (status != 0) return status;
  // Empties the table but keeps its memory for the next records. After a failure the records are
  // still counted.
  count_ = 0;
  order_.clear();
  sorted_ = true;
  return 0;
}

// Inserts, and on a full table writes it out as the next run and inserts again.
int RecordSorter::Add(const SortControl& control, std::string_view record) {
  int status = Insert(control, record);
  if (status != sort_status::kTableFull) return status;
  if (runs_ >= kMaxRuns) return sort_status::kTooManyRuns;
  std::filesystem::path run;
  if (const int bad = Resolve(RunName(runs_), run); bad != 0) return bad;
  if (status = WriteTable(run, false); status != 0) return status;
  // The number is used up only once the run is complete; WriteTable has deleted a run it could not
  // finish.
  pending_.push_back(runs_++);
  ++runFilesWritten_;
  // Cannot find the table full again, as it was just emptied and holds at least one record.
  return Insert(control, record);
}

// Opens the runs, then the output, then repeatedly copies the smallest front record. When handles
// run out it takes fewer runs than asked and tells the caller through `merged`; `final` tells
// whether the output file itself was written. The inputs are deleted only after the output is
// complete.
int RecordSorter::MergeGroup(std::size_t first, std::size_t count, bool& final,
                             std::size_t& merged) {
  std::vector<Input> inputs;
  auto closeInputs = [&] {
    for (Input& in : inputs)
      if (in.fd >= 0) ::close(in.fd);
  };
  for (std::size_t place = first; place < first + count; ++place) {
    const int run = pending_[place];
    std::filesystem::path host;
    if (const int bad = Resolve(RunName(run), host); bad != 0) {
      closeInputs();
      return bad;
    }
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const int code = DosFunctionCodeFromErrno(errno, host);
      // Giving one back must leave at least two runs to merge. Merging a single run would only
      // copy it and bring the sort no nearer to its end.
      if (code == dos_code::kTooManyOpenFiles && inputs.size() >= 3) {
        // Out of handles: merge the runs open now, less one handle for the output.
        ::close(inputs.back().fd);
        inputs.pop_back();
        break;
      }
      closeInputs();
      return code == dos_code::kTooManyOpenFiles ? sort_status::kTooFewHandles : code;
    }
    inputs.push_back(Input{fd, run, {}, 0, 0, false});
  }
  // The output: the final file (written beside it) or a new run. Out of
  // handles, the last run opened goes back to the unmerged runs, as when
  // opening them, and the output becomes a run.
  std::filesystem::path outPath;
  std::filesystem::path finalPath;
  platform::ReplacementFile finalFile;
  int status = 0;
  int out = -1;
  for (;;) {
    // Decided anew on each pass, as dropping an input changes the answer. With 7 runs pending and
    // all open the output is the final file; if creating it fails for lack of handles, 6 are
    // merged into a new run instead.
    final = first == 0 && inputs.size() == pending_.size();
    if (final) {
      status = Resolve(FinalName(), finalPath);
    } else if (runs_ >= kMaxRuns) {
      status = sort_status::kTooManyRuns;
    } else {
      status = Resolve(RunName(runs_), outPath);
    }
    if (status != 0) break;
    int err = 0;
    if (final) {
      err = finalFile.Create(finalPath, platform::ReplacementFile::ReadOnly::kReplace);
      out = finalFile.Descriptor();
    } else {
      out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      err = out < 0 ? errno : 0;
    }
    if (err == 0) break;
    out = -1;
    status = DosFunctionCodeFromErrno(err, final ? finalPath : outPath);
    if (status != dos_code::kTooManyOpenFiles) break;
    if (inputs.size() < 3) {
      status = sort_status::kTooFewHandles;
      break;
    }
    ::close(inputs.back().fd);
    inputs.pop_back();
    status = 0;
  }
  merged = inputs.size();
  if (status != 0) {
    closeInputs();
    return status;
  }

  // The work area is shared by the inputs and the output, at least one
  // record each.
  const std::size_t k = inputs.size();
  // Rounded down to whole records so that a fill does not split one. With 7 inputs, the default
  // area and records of 100 bytes, each share is 2,097,100 bytes.
  const std::size_t share =
      std::max<std::size_t>(1, workAreaBytes_ / (k + 1) / recordLength_) * recordLength_;
  auto fill = [&](Input& in) {
    const ssize_t got = ReadFull(in.fd, in.buffer.data(), in.buffer.size());
    if (got < 0) return DosFunctionCodeFromErrno(errno);
    // Only whole records count; a shorter tail is left out.
    in.records = static_cast<std::size_t>(got) / recordLength_;
    in.position = 0;
    in.exhausted = in.records == 0;
    return 0;
  };
  for (Input& in : inputs) {
    in.buffer.resize(share);
    if (status == 0) status = fill(in);
  }
  std::vector<std::uint8_t> outBuffer(share);
  std::size_t outFilled = 0;
  while (status == 0) {
    Input* best = nullptr;
    const std::uint8_t* bestRecord = nullptr;
    for (Input& in : inputs) {
      // The inputs stand in order of arrival, and a later one must be strictly smaller to replace
      // the best so far.
      if (in.exhausted) continue;
      const std::uint8_t* record = in.buffer.data() + in.position * recordLength_;
      // On equal keys the run opened first wins.
      if (best == nullptr || Compare(record, bestRecord) < 0) {
        best = &in;
        bestRecord = record;
      }
    }
    if (best == nullptr) break;
    // Copied before the refill below, which overwrites the buffer bestRecord points into.
    std::memcpy(outBuffer.data() + outFilled, bestRecord, recordLength_);
    outFilled += recordLength_;
    if (outFilled == outBuffer.size()) {
      status = WriteAll(out, outBuffer.data(), outFilled);
      outFilled = 0;
    }
    // A failed write must keep its status, so the refill is skipped after one.
    if (++best->position == best->records && status == 0) status = fill(*best);
  }
  if (status == 0) status = WriteAll(out, outBuffer.data(), outFilled);
  if (final) {
    if (status == 0) {
      if (const int err = finalFile.Commit(true); err != 0) status = WriteStatus(err);
    }
    finalFile.Abandon();
  } else {
    if (platform::file_calls::Close(out) != 0 && status == 0) status = WriteStatus(errno);
    // The unfinished run is not in pending_ yet, so RemovePendingRuns would not find it.
    if (status != 0) ::unlink(outPath.c_str());
  }
  closeInputs();
  if (status != 0) return status;
  // Up to here a failure leaves the inputs listed in pending_, and Finish can still remove them.
  for (std::size_t place = first; place < first + merged; ++place) RemoveRun(pending_[place]);
  const auto from = pending_.begin() + static_cast<std::ptrdiff_t>(first);
  pending_.erase(from, from + static_cast<std::ptrdiff_t>(merged));
  if (!final) {
    // The merged run goes where its inputs stood: merging the first 7 of runs 0 to 9 leaves 10, 7,
    // 8, 9. The place is computed again because the erase made the old iterator invalid.
    pending_.insert(pending_.begin() + static_cast<std::ptrdiff_t>(first), runs_++);
    ++runFilesWritten_;
  }
  return 0;
}

// Ten runs become 10, 7, 8, 9 and then 10, 11 in one level; those two fit one merge, which writes
// the final file.
int RecordSorter::MergeAll() {
  const auto width = static_cast<std::size_t>(kMergeWidth);
  for (;;) {
    bool final = false;
    std::size_t merged = 0;
    if (pending_.size() <= width) {
      if (const int status = MergeGroup(0, pending_.size(), final, merged); status != 0) {
        return status;
      }
      if (final) return 0;
      // Too few handles for all of them gave a new run instead, but at least two runs became one,
      // so the loop comes to an end.
      continue;
    }
    // One level: each group of seven in turn becomes one run in its place,
    // so every record is merged about log7(runs) times.
    for (std::size_t first = 0; first + 1 < pending_.size(); ++first) {
      // A single run left at the end of a level is not copied; with 8 runs the eighth waits for
      // the next level.
      const std::size_t count = std::min(width, pending_.size() - first);
      if (const int status = MergeGroup(first, count, final, merged); status != 0) return status;
    }
  }
}

// Ends the sort whatever the outcome, so another one needs a new start.
int RecordSorter::Finish() {
  std::filesystem::path finalPath;
  int status = Resolve(FinalName(), finalPath);
  struct stat st {};
  // DOS cannot create over a read-only file; nothing is merged for nothing.
  if (status == 0 && ::stat(finalPath.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
    status = dos_code::kAccessDenied;
  }
  // Everything still fits in the table, so no run file is needed.
  if (status == 0 && runs_ == 0) {
    status = WriteTable(finalPath, true);
  } else if (status == 0) {
    if (count_ > 0) {
      std::filesystem::path run;
      if (runs_ >= kMaxRuns) {
        status = sort_status::kTooManyRuns;
      } else if (status = Resolve(RunName(runs_), run); status == 0) {
        // The rest of the table becomes the last run, behind all the earlier ones, which keeps
        // equal keys in order of arrival.
        status = WriteTable(run, false);
        if (status == 0) {
          pending_.push_back(runs_++);
          ++runFilesWritten_;
        }
      }
    }
    if (status == 0) status = MergeAll();
  }
  // Nothing can continue a failed sort: its run files go with it.
  if (status != 0) RemovePendingRuns();
  // Clears the base name, so it has to follow the removal of the runs.
  Reset();
  return status;
}

// The status starts as kBadOperation and stays so for an unknown operation, or for an add or
// finish without a start. A failed add leaves the sort open, and the caller can go on after a
// refused duplicate.
void RecordSorter::Command(SortControl& control, std::string_view record) {
  int status = sort_status::kBadOperation;
  switch (control.sortOperation) {
    case sort_operation::kStart: {
      if (named_) RemovePendingRuns();  // an unfinished sort
      Reset();
      // Not part of Reset, so the count can still be read after a finish.
      runFilesWritten_ = 0;
      // The name ends at the first NUL if there is one, and trailing blanks are dropped.
      const std::string name = platform::TrimRight(record.substr(0, record.find('\0')));
      status = SetUp(control);
      if (status == 0 && name.empty()) status = sort_status::kBadLengths;
      if (status != 0) {
        Reset();
        break;
      }
      // Run names take the place of the extension of the last component.
      const std::size_t component = name.find_last_of("\\/:");
      const std::size_t start = component == std::string::npos ? 0 : component + 1;
      // Searched from the last component on, so a period in a directory name is not taken:
      // C:\DATA.1\OUT gives the base C:\DATA.1\OUT. with no extension.
      const std::size_t period = name.find('.', start);
      if (period == std::string::npos) {
        base_ = name + ".";
      } else {
        base_ = name.substr(0, period + 1);
        // At most three characters are kept, so SORT.DATA is written as SORT.DAT.
        extension_ = name.substr(period + 1, 3);
      }
      named_ = true;
      break;
    }
    case sort_operation::kAdd:
      if (named_) status = Add(control, record);
      break;
    case sort_operation::kFinish:
      if (named_) status = Finish();
      break;
    default:
      break;
  }
  // A caller has to set the operation again before each call: success leaves 0 here, which would
  // be read as a start.
  control.sortOperation = static_cast<std::int16_t>(status);
}

void RecordSorter::TableCommand(SortControl& control, std::string& record) {
  int status = sort_status::kBadOperation;
  const int operation = control.sortOperation;
  // Numbered apart from the table operations, whose 0 is the table set-up. Command stores the
  // status itself, so this returns at once.
  if (operation == sort_operation::kTableStartFileSort) {
    control.sortOperation = sort_operation::kStart;
    Command(control, record);
    return;
  }
  if (operation == sort_operation::kTableSetUp) {
    if (named_) RemovePendingRuns();
    Reset();
    status = SetUp(control);
  } else if (started_) {
    // Overwrites the first recordLength_ characters and leaves any text behind them. Callers check
    // the size first.
    auto copyOut = [&](std::uint32_t index) {
      record.replace(0, recordLength_,
                     reinterpret_cast<const char*>(table_.data() + index * recordLength_),
                     recordLength_);
    };
    switch (operation) {
      case sort_operation::kTableInsert:
        status = Insert(control, record);
        break;
      case sort_operation::kTableFind: {
        // The search needs the text only up to the end of the key; room for the whole record is
        // checked once one is found.
        if (record.size() < keyOffset_ + keyLength_) {
          status = sort_status::kShortRecord;
          break;
        }
        SortTable();
        const auto* key = reinterpret_cast<const std::uint8_t*>(record.data()) + keyOffset_;
        // Finds the first record whose key is not smaller, so among equal keys the one added first
        // is returned.
        const auto it = std::lower_bound(
            order_.begin(), order_.end(), key, [&](std::uint32_t index, const std::uint8_t* probe) {
              return std::memcmp(table_.data() + index * recordLength_ + keyOffset_, probe,
                                 keyLength_) < 0;
            });
        if (it == order_.end() ||
            std::memcmp(table_.data() + *it * recordLength_ + keyOffset_, key, keyLength_) != 0) {
          status = sort_status::kNotFound;
        } else if (record.size() < recordLength_) {
          status = sort_status::kTextTooShort;
        } else {
          copyOut(*it);
          status = 0;
        }
        break;
      }
      case sort_operation::kTableFirst:
      case sort_operation::kTableNext:
        if (record.size() < recordLength_) {
          status = sort_status::kTextTooShort;
          break;
        }
        // The cursor is a place in key order and not a particular record. After a first that
        // returned "B", inserting "A" makes the next return "B" again.
        if (operation == sort_operation::kTableFirst) cursor_ = 0;
        SortTable();
        if (cursor_ >= count_) {
          status = sort_status::kNoRecord;
          break;
        }
        copyOut(order_[cursor_++]);
        status = 0;
        break;
      default:
        break;
    }
  }
  control.sortOperation = static_cast<std::int16_t>(status);
}

// Built on the first call and shared by both commands below; its destructor removes unfinished
// runs when the program exits normally.
RecordSorter& TheRecordSorter() {
  static RecordSorter sorter;
  return sorter;
}

void RecordSortCommand(SortControl& control, std::string_view record) {
  TheRecordSorter().Command(control, record);
}

void SortedTableCommand(SortControl& control, std::string& record) {
  TheRecordSorter().TableCommand(control, record);
}

}  // namespace zq::common
