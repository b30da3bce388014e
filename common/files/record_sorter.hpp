// RecordSorter: sorts any number of fixed-length records by a byte key and
// writes them to a file. Records go into a table in memory; a full table
// is written out as a sorted run file (the output name with the extension
// 000, 001, ...) and emptied; at the finish the runs are merged, at most
// seven at a time, into the output file. Keys compare byte by byte as
// unsigned values. Equal keys keep the order in which they were added.
//
// The output file appears only when it is complete: it is written beside
// its name, flushed and renamed over it, so a failed sort leaves any
// earlier file of that name as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zq::common {

// The control block: word 1 is the operation in and the status out.
struct SortControl {
  std::int16_t sortOperation = 0;
  std::int16_t recordLength = 0;     // 1 to 32,767
  std::int16_t keyLength = 0;        // 1 to recordLength
  std::int16_t keyOffset = 0;        // keyOffset + keyLength <= recordLength
  std::int16_t allowDuplicates = 0;  // 0: a record whose key was added already is refused
};

namespace sort_operation {
inline constexpr int kStart = 0;
inline constexpr int kAdd = 1;
inline constexpr int kFinish = 2;
// Of the table alone.
inline constexpr int kTableSetUp = 0;
inline constexpr int kTableInsert = 1;
inline constexpr int kTableFind = 2;
inline constexpr int kTableFirst = 3;
inline constexpr int kTableNext = 4;
inline constexpr int kTableStartFileSort = 5;
}  // namespace sort_operation

// Statuses. A failed create, open or write of a file reports the DOS error
// code itself (2, 3, 4, 5, ...), so the sorter's own statuses that would
// read as one of those are moved above the DOS codes (100 + the old
// value); the others keep their values. These numbers are shown to users
// ("Error in Sorting --- n") and must not change.
namespace sort_status {
inline constexpr int kDone = 0;
inline constexpr int kBadOperation = 1;  // unknown operation, or not started
inline constexpr int kNotFound = 4;      // table find
inline constexpr int kTextTooShort = 6;  // table find, first, next
inline constexpr int kTableFull = 7;     // table insert
inline constexpr int kNoRecord = 8;      // table first, next
inline constexpr int kShortWrite = 9;    // a write wrote less (disk full)
inline constexpr int kTooFewHandles = 10;
inline constexpr int kBadLengths = 102;   // bad lengths or an empty name
inline constexpr int kShortRecord = 103;  // the record text is shorter than recordLength
inline constexpr int kDuplicateKey = 105;
inline constexpr int kTooManyRuns = 111;  // the run extensions 000 to 999 are used up
}  // namespace sort_status

class RecordSorter {
 public:
  // The table area of the DOS programs; the table holds INT(area /
  // recordLength) records, and never fewer than one.
  static constexpr std::size_t kDosWorkAreaBytes = 61440;
  // A larger area than the DOS programs had means fewer run files and
  // room for far more than their 1,000 runs of 60 KB; the output is the
  // same, as equal keys keep their order of arrival in any area.
  static constexpr std::size_t kDefaultWorkAreaBytes = std::size_t{16} << 20;
  static constexpr int kMergeWidth = 7;
  static constexpr int kMaxRuns = 1000;

  explicit RecordSorter(std::size_t workAreaBytes = kDefaultWorkAreaBytes);
  RecordSorter(const RecordSorter&) = delete;
  RecordSorter& operator=(const RecordSorter&) = delete;
  ~RecordSorter();

  // RecordSortCommand: 0 start (the record text is the output name), 1 add,
  // 2 finish.
  void Command(SortControl& control, std::string_view record);
  // SortedTableCommand: the table alone; find, first and next copy a record
  // into the text.
  void TableCommand(SortControl& control, std::string& record);

  // Run files made by the current (or last) sort, merges included.
  int RunFilesWritten() const { return runFilesWritten_; }
  std::size_t TableCapacity() const { return capacity_; }

 private:
  struct Input;
  class KeySet {
   public:
    void Reset(std::size_t keyLength);
    // False when the key is there already; else it is added.
    bool Insert(const std::uint8_t* key);
    bool Contains(const std::uint8_t* key);

   private:
    struct Hash {
      const KeySet* set;
      std::size_t operator()(std::uint32_t index) const;
    };
    struct Equal {
      const KeySet* set;
      bool operator()(std::uint32_t a, std::uint32_t b) const;
    };
    const std::uint8_t* At(std::uint32_t index) const { return arena_.data() + index * keyLength_; }
    std::size_t keyLength_ = 0;
    std::vector<std::uint8_t> arena_;
    std::unordered_set<std::uint32_t, Hash, Equal> set_{16, Hash{this}, Equal{this}};
  };

  int SetUp(const SortControl& control);
  int Insert(const SortControl& control, std::string_view record);
  int Add(const SortControl& control, std::string_view record);
  int Finish();
  int WriteTable(const std::filesystem::path& path, bool replace);
  int MergeAll();
  // Merges up to `count` runs of pending_ from place `first`; the merged
  // run takes their place there (or the final file is written).
  int MergeGroup(std::size_t first, std::size_t count, bool& final, std::size_t& merged);
  void SortTable();
  int Compare(const std::uint8_t* a, const std::uint8_t* b) const;
  std::string RunName(int number) const;
  std::string FinalName() const;
  void RemoveRun(int number);
  void RemovePendingRuns();
  void Reset();

  std::size_t workAreaBytes_;
  bool started_ = false;  // table set up
  bool named_ = false;    // a file sort was started
  std::size_t recordLength_ = 0;
  std::size_t keyLength_ = 0;
  std::size_t keyOffset_ = 0;
  bool allowDuplicates_ = false;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  std::vector<std::uint8_t> table_;
  std::vector<std::uint32_t> order_;  // table positions in key order, when sorted_
  bool sorted_ = true;
  std::size_t cursor_ = 0;  // table first / next
  KeySet keys_;             // every key added, when duplicates are refused
  std::string base_;        // output name up to and including its period
  std::string extension_;   // the final extension
  int runs_ = 0;            // run numbers used so far: the next run is number runs_
  // The run files on disk, in the order of their records: equal keys keep
  // their order of arrival because a merged run stands where its inputs
  // stood.
  std::vector<int> pending_;
  int runFilesWritten_ = 0;
};

// The program's sorter (one per program, as the DOS programs had it).
RecordSorter& TheRecordSorter();
void RecordSortCommand(SortControl& control, std::string_view record);
void SortedTableCommand(SortControl& control, std::string& record);

}  // namespace zq::common
