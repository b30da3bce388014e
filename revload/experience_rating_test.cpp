#include "revload/experience_rating.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "common/files/locks.hpp"
#include "common/files/test_drives.hpp"
#include "fixtures/experience_rating_fixture.hpp"
#include "formats/experience_rating_file.hpp"
#include "platform/file_fault_testing.hpp"
#include "platform/text_file.hpp"

namespace zq::revload {
namespace {

using fixtures::ExperienceEntry;
using fixtures::ExperienceFileBytes;
using formats::ExperienceStateIndex;
namespace fs = std::filesystem;

constexpr std::size_t kRecord = 38;

struct Said {
  std::vector<std::string> lines;
  std::vector<std::string> headers;
  LoadOutput Output() {
    return {[this](std::string_view t) { headers.emplace_back(t); },
            [this](int, std::string_view t) { lines.emplace_back(t); }, nullptr};
  }
  bool Has(std::string_view text) const {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  bool HasPrefix(std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.starts_with(text); });
  }
};

class ExperienceTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    platform::ReplaceFile(drives_.C() / name, bytes);
  }
  std::vector<std::uint8_t> Read(const std::string& name) const {
    return platform::ReadWholeFile(drives_.C() / name);
  }
  int Update(const std::string& name, int networkKind = 0) {
    context_.networkKind = networkKind;
    return UpdateExperienceFile(name, context_, said_output_);
  }
  // Records 4 on of a file, as text.
  std::vector<std::string> Records(const std::string& name) const {
    const auto bytes = Read(name);
    std::vector<std::string> out;
    for (std::size_t at = 3 * kRecord; at + kRecord <= bytes.size(); at += kRecord) {
      out.emplace_back(reinterpret_cast<const char*>(bytes.data() + at), kRecord);
    }
    return out;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(drives_.C())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  common::testing::ScratchDrives drives_;
  LoadContext context_{"C:", "C:", 0};
  Said said_;
  LoadOutput said_output_ = said_.Output();
};

std::string Text(const ExperienceEntry& e) {
  const auto b = fixtures::ExperienceRecordBytes(e);
  return std::string(b.begin(), b.end());
}

TEST_F(ExperienceTest, FirstGenerationIsCopiedToTheBaseWithItsDate) {
  // Unsorted on purpose: the first base is the generation as delivered.
  const auto generation = ExperienceFileBytes(
      {{"NY01", "KEPT0001", "SECOND0001", "ONE"}, {"AL01", "KEPT0002", "SECOND0002", "TWO"}},
      false);
  Write("ECWVUX01.REV", generation);
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  fs::last_write_time(drives_.C() / "ECWVUX01.REV", when);
  EXPECT_EQ(Update("ECWVUX01.REV   ", 3), experience_status::kDone);
  EXPECT_EQ(Read("ECWVUX00.REV"), generation);
  EXPECT_EQ(fs::last_write_time(drives_.C() / "ECWVUX00.REV"), when);
  // No merge and no sort took place.
  EXPECT_TRUE(said_.headers.empty());
  EXPECT_FALSE(said_.HasPrefix("Sorting"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"ECWVUX00.REV", "ECWVUX01.REV"}));
  // Network kind 3: the base is left read-only.
  EXPECT_EQ(common::GetFileAttributes("C:ECWVUX00.REV") & common::dos_attribute::kReadOnly,
            common::dos_attribute::kReadOnly);
}

TEST_F(ExperienceTest, MergeReplacesAppendsSortsAndIndexes) {
  const ExperienceEntry ny1{"NY01", "KEPTBASE", "SECOND0001", "BASE-NY1"};
  const ExperienceEntry ny2{"NY02", "KEPTBAS2", "SECOND0002", "BASE-NY2"};
  const ExperienceEntry al1{"AL01", "KEPTBAS3", "SECOND0003", "BASE-AL1"};
  Write("ECWVUX00.REV", ExperienceFileBytes({al1, ny1, ny2}));
  // NY01 again with other bytes everywhere but its key; a new state (CA);
  // NY02's first key with another second key; a state not in the table.
  const ExperienceEntry ny1New{"NY01", "KEPTNEW!", "SECOND0001", "GEN2-NY1"};
  const ExperienceEntry ca1{"CA01", "KEPTCA01", "SECOND0004", "GEN2-CA1"};
  const ExperienceEntry ny2Other{"NY02", "KEPTNY2B", "SECOND9999", "GEN2-NY2"};
  const ExperienceEntry xx1{"XX01", "KEPTXX01", "SECOND0005", "GEN2-XX1"};
  Write("ECWVUX02.REV", ExperienceFileBytes({ny1New, ca1, ny2Other, xx1}));

  ASSERT_EQ(Update("ECWVUX02.REV"), experience_status::kDone);
  // NY01 keeps bytes 5-12 from its first appearance and takes 13-38.
  std::string merged = Text(ny1);
  const std::string fresh = Text(ny1New);
  merged.replace(12, 26, fresh.substr(12, 26));
  EXPECT_EQ(Records("ECWVUX00.REV"),
            (std::vector<std::string>{Text(al1), Text(ca1), merged, Text(ny2), Text(ny2Other),
                                      Text(xx1)}));
  const auto bytes = Read("ECWVUX00.REV");
  ExperienceStateIndex expected;
  expected.firstRecord[0] = 4;   // AL
  expected.firstRecord[4] = 5;   // CA, appended and indexed at its place
  expected.firstRecord[32] = 6;  // NY
  expected.firstRecord[53] = 9;  // XX: not in the table
  EXPECT_EQ(ExperienceStateIndex::Decode(std::span(bytes).first(3 * kRecord)), expected);
  // The index's record numbers are 16-bit little-endian after two blanks:
  // NY is entry 32, bytes 64-65 of the index, in record 2.
  EXPECT_EQ(bytes[38], ' ');
  EXPECT_EQ(bytes[39], ' ');
  EXPECT_EQ(bytes[38 + 2 + 64 - 36], 6);
  EXPECT_EQ(bytes[38 + 2 + 65 - 36], 0);
  EXPECT_TRUE(said_.Has("Updating the Experience Rating Revision File..."));
  EXPECT_TRUE(said_.Has("Sorting the Experience Rating Revision File..."));
  EXPECT_EQ(said_.headers, std::vector<std::string>{"New Program Disk"});
  // The sort's work file is gone; the generation stays.
  EXPECT_EQ(Files(), (std::vector<std::string>{"ECWVUX00.REV", "ECWVUX02.REV"}));
}

// The scan for one generation record stops only at a base record it has
// itself read: after NY09 matched late in the base, AL01 (which sorts before
// it) is still found, not appended a second time.
TEST_F(ExperienceTest, EarlyStopNeverAppendsADuplicate) {
  const ExperienceEntry al{"AL01", "KEPT0001", "SECOND0001", "OLD-AL"};
  const ExperienceEntry ny{"NY09", "KEPT0009", "SECOND0009", "OLD-NY"};
  Write("ECWVUX00.REV", ExperienceFileBytes({al, ny}));
  Write("ECWVUX03.REV", ExperienceFileBytes({{"NY09", "KEPTXXXX", "SECOND0009", "NEW-NY"},
                                             {"AL01", "KEPTXXXX", "SECOND0001", "NEW-AL"}},
                                            false));
  ASSERT_EQ(Update("ECWVUX03.REV"), experience_status::kDone);
  const auto records = Records("ECWVUX00.REV");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].substr(0, 12), "AL01KEPT0001");
  EXPECT_EQ(records[0].substr(12, 6), "NEW-AL");
  EXPECT_EQ(records[1].substr(12, 6), "NEW-NY");
}

TEST(ExperienceMerge, EveryBaseRecordIsLookedAtAndTheFirstOfAKeyTakesTheData) {
  // An unsorted base holding a key twice (as older merges could leave it).
  auto base = ExperienceFileBytes(
      {{"NY05", "A", "K5", "OLD5"}, {"AL01", "B", "K1", "OLD1"}, {"AL01", "C", "K1", "OLD1B"}},
      false);
  const auto generation = ExperienceFileBytes({{"AL01", "X", "K1", "NEW1"},
                                               {"  99", "X", "K9", "DROPPED"},
                                               {"CA01", "X", "K2", "NEW2"},
                                               {"CA01", "Y", "K2", "NEW3"}},
                                              false);
  const ExperienceMergeCounts counts = MergeExperienceGeneration(base, generation);
  EXPECT_EQ(counts.replaced, 2);  // AL01 and the second CA01 (into the one just appended)
  EXPECT_EQ(counts.appended, 1);
  ASSERT_EQ(base.size(), 7 * kRecord);
  const auto at = [&](std::size_t record) {
    return std::string(reinterpret_cast<const char*>(base.data() + (record - 1) * kRecord),
                       kRecord);
  };
  EXPECT_EQ(at(5).substr(12, 4), "NEW1");
  EXPECT_EQ(at(6).substr(12, 5), "OLD1B");
  // The second CA01 replaced the first one's data and kept its bytes 5-12.
  EXPECT_EQ(at(7).substr(0, 5), "CA01X");
  EXPECT_EQ(at(7).substr(12, 4), "NEW3");
}

TEST_F(ExperienceTest, TheBaseGenerationItselfIsNotMerged) {
  const auto base = ExperienceFileBytes({{"NY01", "KEPT", "K1", "BASE"}});
  Write("ECWVUX00.REV", base);
  EXPECT_EQ(Update("ECWVUX00.REV"), experience_status::kBaseNotMerged);
  EXPECT_EQ(Read("ECWVUX00.REV"), base);
  EXPECT_TRUE(said_.lines.empty());
}

TEST_F(ExperienceTest, BadNamesAndDamagedFilesChangeNothing) {
  const auto base = ExperienceFileBytes({{"NY01", "KEPT", "K1", "BASE"}});
  Write("ECWVUX00.REV", base);
  EXPECT_EQ(Update("..\\X0000.REV"), experience_status::kBadName);
  EXPECT_EQ(Update("ECWVUX1.REV"), experience_status::kBadName);
  auto damaged = ExperienceFileBytes({{"NY01", "KEPT", "K1", "GEN"}});
  damaged.pop_back();
  Write("ECWVUX04.REV", damaged);
  EXPECT_EQ(Update("ECWVUX04.REV"), experience_status::kDamaged);
  EXPECT_TRUE(said_.HasPrefix("  ECWVUX04.REV is damaged"));
  EXPECT_EQ(Read("ECWVUX00.REV"), base);
  auto shortBase = base;
  shortBase.resize(base.size() - 3);
  Write("ECWVUX00.REV", shortBase);
  Write("ECWVUX04.REV", ExperienceFileBytes({{"NY01", "KEPT", "K1", "GEN"}}));
  EXPECT_EQ(Update("ECWVUX04.REV"), experience_status::kDamaged);
  EXPECT_EQ(Read("ECWVUX00.REV"), shortBase);
}

TEST_F(ExperienceTest, AReadOnlyBaseIsReplacedAndMarkedAgain) {
  Write("ECWVUX00.REV", ExperienceFileBytes({{"NY01", "KEPT", "K1", "BASE"}}));
  int attributes = 0x81;
  ASSERT_EQ(common::SetDataFileAttributes("C:ECWVUX00.REV", attributes), 0);
  Write("ECWVUX05.REV", ExperienceFileBytes({{"TX01", "KEPT", "K1", "NEW"}}));
  ASSERT_EQ(Update("ECWVUX05.REV", 3), experience_status::kDone);
  EXPECT_EQ(Records("ECWVUX00.REV").size(), 2u);
  EXPECT_EQ(common::GetFileAttributes("C:ECWVUX00.REV") & common::dos_attribute::kReadOnly,
            common::dos_attribute::kReadOnly);
}

// A failure at any write, sync, rename or close of the sort and the
// replacement is reported, and leaves the previous base with its index; a
// run that gets through leaves the merged base.
TEST_F(ExperienceTest, EveryFailingFileCallLeavesThePreviousBase) {
  std::vector<ExperienceEntry> old;
  std::vector<ExperienceEntry> fresh;
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(1000 + i);
    old.push_back({"NY" + n.substr(2), "KEPT" + n, "SECOND" + n, "OLD" + n});
    fresh.push_back({"CA" + n.substr(2), "KEPT" + n, "SECOND" + n, "NEW" + n});
  }
  const auto base = ExperienceFileBytes(old);
  const auto generation = ExperienceFileBytes(fresh);
  std::vector<std::uint8_t> complete;
  {
    Write("ECWVUX00.REV", base);
    Write("ECWVUX06.REV", generation);
    ASSERT_EQ(Update("ECWVUX06.REV"), 0);
    complete = Read("ECWVUX00.REV");
  }
  int status = 0;
  const int swept = platform::SweepFileFaults(
      [&] {
        Write("ECWVUX00.REV", base);
        Write("ECWVUX06.REV", generation);
        said_.lines.clear();
      },
      [&](bool) { status = Update("ECWVUX06.REV"); },
      [&](const platform::FileFault&) {
        const auto now = Read("ECWVUX00.REV");
        if (status == 0) {
          EXPECT_EQ(now, complete);
        } else {
          EXPECT_EQ(now, base);
          EXPECT_TRUE(said_.HasPrefix("Error in Sorting --- "));
        }
        EXPECT_EQ(Read("ECWVUX06.REV"), generation);
        EXPECT_EQ(Files(), (std::vector<std::string>{"ECWVUX00.REV", "ECWVUX06.REV"}));
      });
  EXPECT_GT(swept, 0);
}

}  // namespace
}  // namespace zq::revload
