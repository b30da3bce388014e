/*
 * Drives the sorter through its command block and checks both the returned statuses and the files
 * left on a scratch drive C. A sort is operation 0 with the output name, operation 1 for each
 * record, then operation 2. Most cases go through SortAndCheck, which compares the output with a
 * stable sort of the same records, while the others call Do step by step to reach one status.
 * Small work areas force run files, and forked children carry the resource limits, so that a full
 * disk or a shortage of handles stays out of the test process. The last test works the in-memory
 * table through TableCommand.
 */
#include "common/files/record_sorter.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include "common/files/test_drives.hpp"
#include "platform/file_fault_testing.hpp"

namespace zq::common {
namespace {

using testing::ScratchDrives;
namespace fs = std::filesystem;

// A record: the key, then the number of the record in the order it was
// added (so the order of equal keys can be seen), then filler.
std::string Record(std::size_t length, const std::string& key, int serial) {
  // Record(16, "BBBB", 1) gives "BBBB.1" and ten dots. The key must fit in the length, since a
  // longer one would stretch the record, while a number that does not fit is left out.
  std::string record(length, '.');
  record.replace(0, key.size(), key);
  const std::string number = std::to_string(serial);
  if (key.size() + 1 + number.size() <= length)
    record.replace(key.size() + 1, number.size(), number);
  return record;
}

std::vector<std::string> ReadRecords(const fs::path& path, std::size_t length) {
  const std::string bytes = ScratchDrives::Read(path);
  std::vector<std::string> records;
  for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
    records.push_back(bytes.substr(at, length));
  }
  // A partial record at the end is not returned, so this check is what reports it.
  EXPECT_EQ(bytes.size() % length, 0u);
  return records;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // Directory order is unspecified; sorting lets callers compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

SortControl Control(int operation, int recordLength, int keyLength, bool duplicates) {
  SortControl control;
  control.sortOperation = static_cast<std::int16_t>(operation);
  control.recordLength = static_cast<std::int16_t>(recordLength);
  control.keyLength = static_cast<std::int16_t>(keyLength);
  control.allowDuplicates = duplicates ? 1 : 0;
  return control;
}

// The operation field carries the request in and the status out, so it has to be set again before
// each command.
int Do(RecordSorter& sorter, SortControl& control, int operation, std::string_view text) {
  control.sortOperation = static_cast<std::int16_t>(operation);
  sorter.Command(control, text);
  return control.sortOperation;
}

// Sorts the records through the sorter and checks the output against a
// stable sort of them by key.
void SortAndCheck(RecordSorter& sorter, const fs::path& dir,
                  const std::vector<std::string>& records, int keyLength) {
  // The first record sets the length for the whole sort, so the list must not be empty and its
  // records must be equally long.
  const int length = static_cast<int>(records.front().size());
  SortControl control = Control(0, length, keyLength, true);
  ASSERT_EQ(Do(sorter, control, 0, "OUT.TMP"), 0);
  for (const std::string& record : records) ASSERT_EQ(Do(sorter, control, 1, record), 0);
  ASSERT_EQ(Do(sorter, control, 2, ""), 0);
  // A stable sort leaves equal keys in the order they were added. The serial number in each record
  // makes a swap of two equal keys show up as a difference.
  std::vector<std::string> expected = records;
  std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
    return a.compare(0, keyLength, b, 0, keyLength) < 0;
  });
  EXPECT_EQ(ReadRecords(dir / "OUT.TMP", static_cast<std::size_t>(length)), expected);
  // The output must be alone in the directory, so a run file left behind fails here.
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"OUT.TMP"}));
}

std::vector<std::string> RandomRecords(std::size_t count, std::size_t length, int keyRange,
                                       unsigned seed) {
  // The standard fixes the sequence of mt19937 for a given seed, so each test sees the same keys
  // on every run. A key range up to 100000 keeps keys at six characters, K00000 to K99999.
  std::mt19937 random(seed);
  std::vector<std::string> records;
  for (std::size_t i = 0; i < count; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "K%05d", static_cast<int>(random() % keyRange));
    records.push_back(Record(length, key, static_cast<int>(i)));
  }
  return records;
}

TEST(RecordSorterTest, TenRecordsSortWithoutRunFiles) {
  ScratchDrives drives;
  RecordSorter sorter(RecordSorter::kDosWorkAreaBytes);
  // The records take 3,840 bytes and fit in one table. A key length of 7 takes in the dot after
  // the six-character key, which is the same in each record and leaves the order unchanged.
  SortAndCheck(sorter, drives.C(), RandomRecords(10, 384, 4, 1), 7);
  EXPECT_EQ(sorter.RunFilesWritten(), 0);
}

TEST(RecordSorterTest, RecordsAcrossSeveralRunsWithDuplicateKeys) {
  ScratchDrives drives;
  RecordSorter sorter(RecordSorter::kDosWorkAreaBytes);
  const std::vector<std::string> records = RandomRecords(1000, 256, 50, 2);
  SortControl control = Control(0, 256, 6, true);
  ASSERT_EQ(Do(sorter, control, 0, "OUT.TMP"), 0);
  ASSERT_EQ(sorter.TableCapacity(), 240u);
  // 240 records fill the table; the 241st finds no room and sends them out as OUT.000.
  for (int i = 0; i < 241; ++i) ASSERT_EQ(Do(sorter, control, 1, records[i]), 0);
  EXPECT_EQ(FilesIn(drives.C()), (std::vector<std::string>{"OUT.000"}));
  ASSERT_EQ(Do(sorter, control, 0, "OUT.TMP"), 0);  // a new start clears the unfinished sort
  EXPECT_TRUE(FilesIn(drives.C()).empty());
  SortAndCheck(sorter, drives.C(), records, 6);
  // 1,000 records in tables of 240 make four full runs and one of 40. The run file of the
  // abandoned sort is not in the count, so a start sets it back to zero.
  EXPECT_EQ(sorter.RunFilesWritten(), 5);  // 000 to 004, merged in one group
}

TEST(RecordSorterTest, TwentyOneRunsMergeInGroupsOfSeven) {
  ScratchDrives drives;
  RecordSorter sorter(RecordSorter::kDosWorkAreaBytes);
  // 21 tables of 240: runs 0-20, merged into 21, 22 and 23, then the output.
  SortAndCheck(sorter, drives.C(), RandomRecords(21 * 240, 256, 100000, 3), 6);
  EXPECT_EQ(sorter.RunFilesWritten(), 24);
}

TEST(RecordSorterTest, EqualKeysKeepTheirOrderAtAnyNumberOfRuns) {
  // Runs of 2,000 records with 50 keys: each key has records in every run.
  // Past seven runs the runs merged first must still come first.
  struct Case {
    int runs;
    int runFiles;  // the runs and the merged runs, each standing where its inputs stood
  };
  // 8 runs and 1 merged run make 9 files; 23 runs and 4 merged runs make 27, which fits groups of
  // 7, 7, 7 and 2.
  for (const Case c : {Case{8, 9}, Case{23, 27}}) {
    SCOPED_TRACE(c.runs);
    ScratchDrives drives;
    // The area holds exactly 2,000 records of 32 bytes, so the number of records sets the number
    // of runs.
    RecordSorter sorter(2000 * 32);
    SortAndCheck(sorter, drives.C(),
                 RandomRecords(static_cast<std::size_t>(c.runs) * 2000, 32, 50, 11), 6);
    EXPECT_EQ(sorter.RunFilesWritten(), c.runFiles);
  }
}

TEST(RecordSorterTest, DescendingKeysComeOutAscending) {
  ScratchDrives drives;
  RecordSorter sorter(RecordSorter::kDosWorkAreaBytes);
  std::vector<std::string> records;
  // Each record sorts before all those added earlier, so the key ranges of the runs do not overlap
  // and the last run has to come out first. At 1,920 records a table, 5,000 records make three
  // runs. The zero padding makes text order agree with number order.
  for (int i = 5000; i > 0; --i) {
    char key[8];
    std::snprintf(key, sizeof key, "%06d", i);
    records.push_back(Record(32, key, i));
  }
  SortAndCheck(sorter, drives.C(), records, 6);
  EXPECT_GT(sorter.RunFilesWritten(), 2);
}

TEST(RecordSorterTest, RecordsLongerThanTheWorkAreaShare) {
  ScratchDrives drives;
  RecordSorter sorter(RecordSorter::kDosWorkAreaBytes);
  // A failed ASSERT in the helper returns from the helper alone; this wrapper turns it into a
  // failure here as well. 15 records at two a table make eight runs, one more than a single merge
  // takes.
  EXPECT_NO_FATAL_FAILURE(SortAndCheck(sorter, drives.C(), RandomRecords(15, 30000, 1000, 4), 6));
  EXPECT_GT(sorter.RunFilesWritten(), 7);  // two records a table: several merges
  // The area is smaller than one record, yet the sort must still complete. 32767 is the largest
  // length the 16-bit field can hold.
  RecordSorter tiny(100);
  EXPECT_NO_FATAL_FAILURE(SortAndCheck(tiny, drives.C(), RandomRecords(9, 32767, 1000, 5), 6));
}

TEST(RecordSorterTest, DuplicatesAreRefusedAcrossRunFiles) {
  ScratchDrives drives;
  RecordSorter sorter(RecordSorter::kDosWorkAreaBytes);  // 1,920 records of 32 a table
  SortControl control = Control(0, 32, 6, false);
  ASSERT_EQ(Do(sorter, control, 0, "OUT.TMP"), 0);
  ASSERT_EQ(Do(sorter, control, 1, Record(32, "K00001", 0)), 0);
  for (int i = 2; i <= 4000; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "K%05d", i);
    // Keys rise without repeats, so nothing is refused in this loop. Two tables of 1,920 go out
    // and the last 160 records stay in memory, which puts the two duplicates below in different
    // places.
    ASSERT_EQ(Do(sorter, control, 1, Record(32, key, i)), 0);
  }
  EXPECT_GE(sorter.RunFilesWritten(), 2);
  // K00001 went out with the first run; K04000 is in the table.
  EXPECT_EQ(Do(sorter, control, 1, Record(32, "K00001", 9)), sort_status::kDuplicateKey);
  EXPECT_EQ(Do(sorter, control, 1, Record(32, "K04000", 9)), sort_status::kDuplicateKey);
  // A refused duplicate does not end the sort: the finish still succeeds with the 4,000 accepted
  // records.
  ASSERT_EQ(Do(sorter, control, 2, ""), 0);
  const std::vector<std::string> out = ReadRecords(drives.C() / "OUT.TMP", 32);
  ASSERT_EQ(out.size(), 4000u);
  // Serial 0 shows that the first K00001 was kept and not the refused one with serial 9.
  EXPECT_EQ(out.front(), Record(32, "K00001", 0));
  // Strictly rising keys prove both the order and that no key occurs twice.
  for (std::size_t i = 1; i < out.size(); ++i)
    EXPECT_LT(out[i - 1].substr(0, 6), out[i].substr(0, 6));
}

TEST(RecordSorterTest, StatusesNeverReadAsDosCodes) {
  ScratchDrives drives;
  RecordSorter sorter(RecordSorter::kDosWorkAreaBytes);
  SortControl control = Control(0, 32, 6, true);
  // Adding and finishing are refused until a start has succeeded.
  EXPECT_EQ(Do(sorter, control, 1, Record(32, "A", 0)), sort_status::kBadOperation);
  EXPECT_EQ(Do(sorter, control, 2, ""), sort_status::kBadOperation);
  struct Lengths {
    int record, key, offset;
  };
  // Each set breaks one bound: a record or key length of zero or less, a key longer than its
  // record, or a key reaching outside it. With offset 27 a six-byte key would end at 33 in a
  // record of 32.
  for (const Lengths bad : {Lengths{0, 1, 0}, Lengths{32, 0, 0}, Lengths{32, 33, 0},
                            Lengths{32, 6, 27}, Lengths{32, 6, -1}, Lengths{-5, 1, 0}}) {
    SortControl c = Control(0, bad.record, bad.key, true);
    c.keyOffset = static_cast<std::int16_t>(bad.offset);
    EXPECT_EQ(Do(sorter, c, 0, "OUT.TMP"), sort_status::kBadLengths)
        << bad.record << " " << bad.key;
  }
  // A blank output name gets the same status as bad lengths.
  EXPECT_EQ(Do(sorter, control, 0, "   "), sort_status::kBadLengths);
  ASSERT_EQ(Do(sorter, control, 0, "OUT.TMP"), 0);
  // One byte short of the 32 given at the start.
  EXPECT_EQ(Do(sorter, control, 1, std::string(31, 'x')), sort_status::kShortRecord);
  EXPECT_EQ(Do(sorter, control, 9, ""), sort_status::kBadOperation);
  // A run file that cannot be created reports DOS's own code.
  SortControl deep = Control(0, 32, 6, true);
  RecordSorter small(64);
  // The start does not look for the directory. Two records fill the 64-byte area, so the missing
  // path shows up when the third one needs a run file.
  ASSERT_EQ(Do(small, deep, 0, "NODIR\\OUT.TMP"), 0);
  ASSERT_EQ(Do(small, deep, 1, Record(32, "A", 0)), 0);
  ASSERT_EQ(Do(small, deep, 1, Record(32, "B", 1)), 0);
  EXPECT_EQ(Do(small, deep, 1, Record(32, "C", 2)), 3);  // path not found
}

TEST(RecordSorterTest, EmptyFinishDeletesTheOutputAndWritesNone) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "OUT.TMP", "old");
  RecordSorter sorter;
  SortControl control = Control(0, 32, 6, true);
  // The lower-case name must reach the existing OUT.TMP, or the old file would still be there at
  // the end.
  ASSERT_EQ(Do(sorter, control, 0, "out.tmp"), 0);
  ASSERT_EQ(Do(sorter, control, 2, ""), 0);
  EXPECT_TRUE(FilesIn(drives.C()).empty());
}

TEST(RecordSorterTest, AReadOnlyOutputIsRefusedAndKept) {
  ScratchDrives drives;
  ScratchDrives::Write(drives.C() / "OUT.TMP", "old");
  fs::permissions(drives.C() / "OUT.TMP", fs::perms::owner_read);
  // 100 bytes hold three records, so the fourth forces a run file; the default area keeps all four
  // in memory. Both paths must refuse the output and leave nothing beside it.
  for (const std::size_t area : {std::size_t{100}, RecordSorter::kDefaultWorkAreaBytes}) {
    RecordSorter sorter(area);
    SortControl control = Control(0, 32, 6, true);
    ASSERT_EQ(Do(sorter, control, 0, "OUT.TMP"), 0);
    for (const char* key : {"C", "A", "B", "D"}) {
      ASSERT_EQ(Do(sorter, control, 1, Record(32, key, 0)), 0);
    }
    EXPECT_EQ(Do(sorter, control, 2, ""), 5);  // DOS: access denied
    EXPECT_EQ(ScratchDrives::Read(drives.C() / "OUT.TMP"), "old");
    EXPECT_EQ(FilesIn(drives.C()), (std::vector<std::string>{"OUT.TMP"}));
  }
}

TEST(RecordSorterTest, NamesWithoutExtensionAndInDirectories) {
  ScratchDrives drives;
  // The dot in the directory name checks that the run number replaces the extension of the file
  // name and not text after a dot earlier in the path.
  fs::create_directory(drives.C() / "A.DIR");
  RecordSorter sorter(100);
  SortControl control = Control(0, 32, 6, true);
  ASSERT_EQ(Do(sorter, control, 0, "A.DIR\\LOSREV"), 0);
  for (const char* key : {"C", "A", "B", "D"})
    ASSERT_EQ(Do(sorter, control, 1, Record(32, key, 0)), 0);
  // The run file stands in the output's directory, and a name without an extension simply gains
  // .000.
  EXPECT_EQ(FilesIn(drives.C() / "A.DIR"), (std::vector<std::string>{"LOSREV.000"}));
  ASSERT_EQ(Do(sorter, control, 2, ""), 0);
  EXPECT_EQ(FilesIn(drives.C() / "A.DIR"), (std::vector<std::string>{"LOSREV"}));
  EXPECT_EQ(ReadRecords(drives.C() / "A.DIR" / "LOSREV", 32).front(), Record(32, "A", 0));
}

TEST(RecordSorterTest, TooManyRunFilesIsAStatusOfItsOwn) {
  ScratchDrives drives;
  RecordSorter sorter(1);  // one record a table: a run per record
  SortControl control = Control(0, 1, 1, true);
  ASSERT_EQ(Do(sorter, control, 0, "OUT.TMP"), 0);
  int status = 0;
  int added = 0;
  // The cap of 2,000 ends the loop if the limit is not reported.
  while (status == 0 && added < 2000) {
    status = Do(sorter, control, 1, std::string(1, static_cast<char>('A' + added % 26)));
    ++added;
  }
  EXPECT_EQ(status, sort_status::kTooManyRuns);
  // The failing add is counted too. The first add writes no run and each later one writes the
  // record before it, so 1,001 adds leave runs 000 to 999 and the 1,002nd would need run 1000.
  EXPECT_EQ(added, 1002);
  // The failure sticks: a finish afterwards repeats it and produces no output.
  EXPECT_EQ(Do(sorter, control, 2, ""), sort_status::kTooManyRuns);
  EXPECT_TRUE(FilesIn(drives.C()).empty());
}

// Runs the sort in a child whose files may not grow past `limit` bytes
// (the disk fills up); returns the sorter's status.
int SortWithFileLimit(std::size_t workArea, std::size_t records, rlim_t limit) {
  // The limit cannot be raised again once the hard value is lowered, so it is set in a child and
  // the test process keeps its own.
  const pid_t child = ::fork();
  if (child == 0) {
    // Writing past the limit raises SIGXFSZ, which would kill the child; with the signal ignored
    // the write fails with an error that the sorter can report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl {
      limit, limit
    };
    ::setrlimit(RLIMIT_FSIZE, &rl);
    RecordSorter sorter(workArea);
    SortControl control = Control(0, 256, 6, true);
    int status = Do(sorter, control, 0, "OUT.TMP");
    const std::vector<std::string> input = RandomRecords(records, 256, 100000, 6);
    for (std::size_t i = 0; i < input.size() && status == 0; ++i) {
      status = Do(sorter, control, 1, input[i]);
    }
    // The child leaves through _exit, which runs no destructors. The scratch directories stay for
    // the parent, and any cleanup the parent sees was done by the commands themselves. An exit
    // status keeps 8 bits, so statuses must stay below 256.
    if (status == 0) status = Do(sorter, control, 2, "");
    ::_exit(status);
  }
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  // -1 stands for a child that did not exit normally.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

TEST(RecordSorterTest, FullDiskInTheMiddleLeavesTheOriginalIntact) {
  ScratchDrives drives;
  struct Case {
    std::size_t workArea;  // with and without run files
    std::size_t records;
  };
  // Runs of 61,440 bytes stay under the limit of 200,000, but seven of them merged would need
  // 430,080. In the second case 1,000 records fit in memory and the 256,000 bytes of output pass
  // the limit directly.
  for (const Case c : {Case{RecordSorter::kDosWorkAreaBytes, 2000}, Case{1 << 20, 1000}}) {
    ScratchDrives::Write(drives.C() / "OUT.TMP", "the sorted file of the last sort");
    EXPECT_EQ(SortWithFileLimit(c.workArea, c.records, 200000), sort_status::kShortWrite);
    EXPECT_EQ(ScratchDrives::Read(drives.C() / "OUT.TMP"), "the sorted file of the last sort");
    EXPECT_EQ(FilesIn(drives.C()), (std::vector<std::string>{"OUT.TMP"}));
  }
}

TEST(RecordSorterTest, EveryFailedCallOfTheFinishKeepsTheOldOutput) {
  ScratchDrives drives;
  const std::vector<std::string> input = RandomRecords(600, 64, 1000, 9);
  std::vector<std::string> sorted = input;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.compare(0, 6, b, 0, 6) < 0; });
  // In memory, and through five run files merged into the output.
  for (const std::size_t area : {RecordSorter::kDefaultWorkAreaBytes, std::size_t{8192}}) {
    SCOPED_TRACE(area);
    platform::SweepFileFaults(
        [&] {
          // The names are collected before the first removal, so deleting does not disturb a
          // directory scan in progress.
          for (const std::string& name : FilesIn(drives.C())) fs::remove(drives.C() / name);
          ScratchDrives::Write(drives.C() / "OUT.TMP", "the last sort");
          ASSERT_EQ(::chmod((drives.C() / "OUT.TMP").c_str(), 0640), 0);
        },
        [&](bool faulted) {
          RecordSorter sorter(area);
          SortControl control = Control(0, 64, 6, true);
          int status = Do(sorter, control, 0, "OUT.TMP");
          for (std::size_t i = 0; i < input.size() && status == 0; ++i) {
            status = Do(sorter, control, 1, input[i]);
          }
          if (status == 0) status = Do(sorter, control, 2, "");
          // Checked both ways: a fault must show in the status, and without one the sort must
          // succeed.
          EXPECT_EQ(status != 0, faulted);
        },
        [&](const platform::FileFault&) {
          EXPECT_EQ(ScratchDrives::Read(drives.C() / "OUT.TMP"), "the last sort");
          EXPECT_EQ(FilesIn(drives.C()), (std::vector<std::string>{"OUT.TMP"}));
        });
    // Unfailed, the output keeps the mode of the one it replaces.
    RecordSorter sorter(area);
    SortAndCheck(sorter, drives.C(), input, 6);
    struct stat st {};
    ASSERT_EQ(::stat((drives.C() / "OUT.TMP").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission and special bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
}

// The limit on open files under which exactly `wanted` more can be opened.
rlim_t LimitLeavingFree(int wanted) {
  // The limit is one above the highest descriptor allowed, so the answer is the free number that
  // follows the wanted ones. With 0 to 4 open and 3 wanted, 5, 6 and 7 are counted and 8 is
  // returned.
  for (int fd = 0, found = 0;; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    if (found == wanted) return static_cast<rlim_t>(fd);
    ++found;
  }
}

TEST(RecordSorterTest, MergeOutOfHandlesGivesRunsBack) {
  ScratchDrives drives;
  struct Case {
    int freeHandles;
    int status;  // the finish's status, or 100 + the run files written
  };
  // Three runs of three records. With three handles the three runs open
  // but the output cannot be created: run 2 goes back and runs 0 and 1
  // merge into run 3 first. With two handles the third run cannot open.
  for (const Case c : {Case{4, 103}, Case{3, 104}, Case{2, sort_status::kTooFewHandles}}) {
    const pid_t child = ::fork();
    if (child == 0) {
      // 96 bytes hold three records of 32, so nine records leave two runs on disk and three
      // records in memory before the finish.
      RecordSorter sorter(96);
      SortControl control = Control(0, 32, 6, true);
      int status = Do(sorter, control, 0, "OUT.TMP");
      for (int i = 9; i > 0 && status == 0; --i) {
        status = Do(sorter, control, 1, Record(32, "K0000" + std::to_string(i), i));
      }
      // Taken after the adds, so that the shortage is felt by the finish alone and descriptors
      // already open are counted.
      const rlim_t limit = LimitLeavingFree(c.freeHandles);
      struct rlimit rl {};
      ::getrlimit(RLIMIT_NOFILE, &rl);
      // Lowering the soft limit is enough to make opens fail. The 99 below marks a child that
      // could not set it.
      rl.rlim_cur = limit;
      if (status == 0 && ::setrlimit(RLIMIT_NOFILE, &rl) != 0) status = 99;
      if (status == 0) status = Do(sorter, control, 2, "");
      ::_exit(status != 0 ? status : 100 + sorter.RunFilesWritten());
    }
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), c.status) << c.freeHandles;
    if (c.status > 100) {
      const std::vector<std::string> out = ReadRecords(drives.C() / "OUT.TMP", 32);
      ASSERT_EQ(out.size(), 9u);
      for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(out[i - 1], Record(32, "K0000" + std::to_string(i), i));
    }
    // A failed finish must clear away the runs as well as the output.
    EXPECT_EQ(FilesIn(drives.C()),
              c.status > 100 ? std::vector<std::string>{"OUT.TMP"} : std::vector<std::string>{});
    // The last case expects an empty directory, so an output from the case before must not remain.
    // Removing a file that is not there is no error.
    fs::remove(drives.C() / "OUT.TMP");
  }
}

TEST(SortedTableTest, InsertFindFirstNext) {
  // Room for four records, which makes the fifth distinct key overflow the table.
  RecordSorter sorter(4 * 16);
  SortControl control = Control(0, 16, 4, false);
  std::string text;
  // The text goes in as key or record and comes back holding the record found, so it is kept
  // outside the lambda for the checks.
  auto table = [&](int operation, std::string record) {
    control.sortOperation = static_cast<std::int16_t>(operation);
    text = std::move(record);
    sorter.TableCommand(control, text);
    return control.sortOperation;
  };
  EXPECT_EQ(table(1, Record(16, "BBBB", 1)), sort_status::kBadOperation);  // not set up
  ASSERT_EQ(table(0, ""), 0);
  EXPECT_EQ(table(3, std::string(16, ' ')), sort_status::kNoRecord);
  for (const char* key : {"CCCC", "AAAA", "DDDD"}) EXPECT_EQ(table(1, Record(16, key, 0)), 0);
  EXPECT_EQ(table(1, Record(16, "AAAA", 2)), sort_status::kDuplicateKey);
  // The refused duplicate took no place: this is the fourth record, and EEEE is the first that
  // does not fit.
  EXPECT_EQ(table(1, Record(16, "BBBB", 1)), 0);
  EXPECT_EQ(table(1, Record(16, "EEEE", 0)), sort_status::kTableFull);
  // A search needs the key at the front and room for the whole 16-byte record, hence the blanks.
  EXPECT_EQ(table(2, "DDDD" + std::string(12, ' ')), 0);
  EXPECT_EQ(text, Record(16, "DDDD", 0));
  EXPECT_EQ(table(2, "XXXX" + std::string(12, ' ')), sort_status::kNotFound);
  // Four characters hold the key but not the record to be returned; two do not even hold the key,
  // which is a different status.
  EXPECT_EQ(table(2, "BBBB"), sort_status::kTextTooShort);
  EXPECT_EQ(table(2, "BB"), sort_status::kShortRecord);
  std::vector<std::string> keys;
  // Operation 3 fetches the first record and 4 the next, in key order and not in the order of
  // insertion. The text is passed at full length each time to make room for the record.
  for (int status = table(3, std::string(16, ' ')); status == 0;
       status = table(4, std::string(16, ' '))) {
    keys.push_back(text.substr(0, 4));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"AAAA", "BBBB", "CCCC", "DDDD"}));
  EXPECT_EQ(table(4, std::string(3, ' ')), sort_status::kTextTooShort);
  EXPECT_EQ(table(7, ""), sort_status::kBadOperation);
}

}  // namespace
}  // namespace zq::common
