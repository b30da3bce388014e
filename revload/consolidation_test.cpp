#include "revload/consolidation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "common/files/locks.hpp"
#include "common/files/test_drives.hpp"
#include "fixtures/multipart_fixture.hpp"
#include "formats/consolidation_mark.hpp"
#include "formats/revision_list.hpp"
#include "platform/ascii_text.hpp"
#include "platform/dos_error.hpp"
#include "platform/file_fault_testing.hpp"
#include "platform/record_file.hpp"
#include "platform/text_file.hpp"

namespace zq::revload {
namespace {

namespace fs = std::filesystem;
using fixtures::MultiPartRevision;

struct Said {
  std::vector<std::string> lines;
  LoadOutput Output() {
    return {nullptr, [this](int, std::string_view t) { lines.emplace_back(t); }, nullptr};
  }
  bool Has(std::string_view text) const {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
};

class ConsolidationTest : public ::testing::Test {
 public:
  void SetUp() override {
    revision_.content = fixtures::PatternContent(10000);
    // The list: its header, and the revision's entry as the load wrote it.
    const formats::RevisionRecord disk = fixtures::MultiPartDisk(revision_, 1).revisions[0];
    platform::RecordFile list = platform::RecordFile::Open(
        drives_.C() / "ZQREV", formats::RevisionRecord::kRecordSize, platform::OpenMode::kUpdate);
    formats::RevisionListHeader header;
    list.Put(1, header.Encode());
    list.Put(2, formats::MakeRevisionListEntry(disk, nullptr).Encode());
  }
  // Disk k is loaded: its part copied to the program drive, then consolidated.
  int Load(int k, const formats::ReleaseStamp* stamp = nullptr) {
    PutPart(k, stamp);
    disk_ = fixtures::MultiPartDisk(revision_, k).revisions[0];
    return ConsolidateRevisionFile(context_, 2, disk_, revision_.slot, output_);
  }
  // As the copy leaves it (written directly: the test needs no sync).
  void PutPart(int k, const formats::ReleaseStamp* stamp = nullptr) {
    const auto bytes = fixtures::PartBytes(revision_, k, stamp ? *stamp : revision_.stamp);
    common::testing::ScratchDrives::Write(drives_.C() / PartName(k),
                                          std::string(bytes.begin(), bytes.end()));
  }
  std::string PartName(int k) const {
    return fixtures::PartNames(revision_)[static_cast<std::size_t>(k - 1)];
  }
  formats::RevisionRecord Entry() const {
    const platform::RecordFile list = platform::RecordFile::Open(
        drives_.C() / "ZQREV", formats::RevisionRecord::kRecordSize, platform::OpenMode::kReadOnly);
    return formats::RevisionRecord::Decode(list.Get(2));
  }
  bool Present(const std::string& name) const { return fs::exists(drives_.C() / name); }
  std::vector<std::uint8_t> Read(const std::string& name) const {
    return platform::ReadWholeFile(drives_.C() / name);
  }
  void ExpectUntouched(int parts) {
    for (int k = 1; k <= parts; ++k) {
      EXPECT_EQ(Read(PartName(k)), fixtures::PartBytes(revision_, k, revision_.stamp)) << k;
    }
    EXPECT_FALSE(Present(revision_.target));
    EXPECT_FALSE(formats::IsConsolidatedEntry(Entry()));
  }

  common::testing::ScratchDrives drives_;
  MultiPartRevision revision_;
  LoadContext context_{"C:", "C:", 0};
  Said said_;
  LoadOutput output_ = said_.Output();
  formats::RevisionRecord disk_;
};

TEST_F(ConsolidationTest, ThreeDisksInEveryOrder) {
  std::array<int, 3> order = {1, 2, 3};
  do {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
    for (int k = 1; k <= 3; ++k) fs::remove(drives_.C() / PartName(k));
    fs::remove(drives_.C() / revision_.target);
    SetUp();
    said_.lines.clear();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Load(order[static_cast<std::size_t>(i)]), join_status::kIncomplete);
      EXPECT_TRUE(said_.Has("   GLRATES.BIG   File Incomplete"));
      EXPECT_FALSE(Present(revision_.target));
      const formats::RevisionRecord entry = Entry();
      EXPECT_EQ(platform::TrimRight(entry.FileName(revision_.slot)), "");
      EXPECT_EQ(entry.FileName(revision_.slot + 1), "GLRATES.BIG ");
      // The disk record no longer names the target: the copy will not look for it.
      EXPECT_EQ(platform::TrimRight(disk_.FileName(revision_.slot + 1)), "");
      for (int j = 0; j <= i; ++j)
        EXPECT_TRUE(Present(PartName(order[static_cast<std::size_t>(j)])));
    }
    EXPECT_EQ(Load(order[2]), join_status::kDone);
    EXPECT_TRUE(said_.Has("  Consolidating GLRATES.BIG"));
    // The parts' contents without their stamps, and one trailing stamp.
    EXPECT_EQ(Read(revision_.target), fixtures::JoinedBytes(revision_));
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(Present(PartName(k))) << k;
    const formats::RevisionRecord entry = Entry();
    EXPECT_EQ(entry.FileName(revision_.slot), "LOADED      ");
    EXPECT_EQ(entry.FileName(revision_.slot + 1), "GLRATES.BIG ");
    EXPECT_EQ(entry.FileName(1), "GLRA1.DAT   ");
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ConsolidationTest, PartsOfAnotherShipmentAreNeitherJoinedNorDeleted) {
  const formats::ReleaseStamp other{1, 1994, 4, 2, 0};
  EXPECT_EQ(Load(1), join_status::kIncomplete);
  EXPECT_EQ(Load(2, &other), join_status::kIncomplete);
  said_.lines.clear();
  EXPECT_EQ(Load(3), join_status::kPartsDiffer);
  EXPECT_TRUE(said_.lines.empty());
  EXPECT_EQ(Read(PartName(2)), fixtures::PartBytes(revision_, 2, other));
  EXPECT_TRUE(Present(PartName(1)) && Present(PartName(3)));
  EXPECT_FALSE(Present(revision_.target));
  EXPECT_FALSE(formats::IsConsolidatedEntry(Entry()));
}

TEST_F(ConsolidationTest, ReadOnlyPartsAndTargetAreJoinedAndRemoved) {
  platform::ReplaceFile(drives_.C() / revision_.target, std::vector<std::uint8_t>{'o', 'l', 'd'});
  for (int k = 1; k <= 3; ++k) PutPart(k);
  for (const std::string& name : {PartName(1), PartName(2), PartName(3), revision_.target}) {
    ASSERT_EQ(common::SetFileAttributes("C:" + name, 0x21), 0);
  }
  disk_ = fixtures::MultiPartDisk(revision_, 3).revisions[0];
  context_.networkKind = 3;
  EXPECT_EQ(ConsolidateRevisionFile(context_, 2, disk_, revision_.slot, output_), 0);
  EXPECT_EQ(Read(revision_.target), fixtures::JoinedBytes(revision_));
  for (int k = 1; k <= 3; ++k) EXPECT_FALSE(Present(PartName(k))) << k;
  EXPECT_EQ(common::GetFileAttributes("C:GLRATES.BIG") & 0x01, 0x01);
}

// Each case leaves every part where it was and the entry unmarked, with
// "Consolidate Error" and its status.
TEST_F(ConsolidationTest, RefusedConsolidations) {
  struct Case {
    const char* what;
    std::function<void(ConsolidationTest&)> prepare;
    int status;
  };
  const auto stampless = [](ConsolidationTest& t) {
    auto bytes = fixtures::PartBytes(t.revision_, 2, t.revision_.stamp);
    bytes.erase(bytes.begin(), bytes.begin() + 15);
    platform::ReplaceFile(t.drives_.C() / t.PartName(2), bytes);
  };
  const auto overlapping = [](ConsolidationTest& t) {
    // A shipment whose stamp holds the mark again at its sixth byte; part 2
    // cut to 20 bytes then ends in 15 that begin with the mark but reach
    // into its leading stamp.
    auto bytes = fixtures::PartBytes(t.revision_, 2, t.revision_.stamp);
    bytes.resize(20);
    platform::ReplaceFile(t.drives_.C() / t.PartName(2), bytes);
  };
  const Case cases[] = {
      {"a part without its leading stamp", stampless, join_status::kNoLeadingStamp},
      {"a part too short for its stamps", overlapping, join_status::kStampsOverlap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    revision_.stamp = c.status == join_status::kStampsOverlap
                          ? formats::ReleaseStamp{0x4B1A, 1900 + 'E', 'L', 'V', 0}
                          : formats::ReleaseStamp{1, 1994, 4, 1, 0};
    for (int k = 1; k <= 3; ++k) PutPart(k);
    c.prepare(*this);
    std::vector<std::vector<std::uint8_t>> before;
    for (int k = 1; k <= 3; ++k) before.push_back(Read(PartName(k)));
    said_.lines.clear();
    disk_ = fixtures::MultiPartDisk(revision_, 3).revisions[0];
    EXPECT_EQ(ConsolidateRevisionFile(context_, 2, disk_, revision_.slot, output_), c.status);
    EXPECT_TRUE(said_.Has("GLRATES.BIG   Consolidate Error " + std::to_string(c.status) + " "));
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(Read(PartName(k)), before[static_cast<std::size_t>(k - 1)]);
    EXPECT_FALSE(Present(revision_.target));
    EXPECT_FALSE(formats::IsConsolidatedEntry(Entry()));
  }
}

TEST_F(ConsolidationTest, NamesThatGiveNoPartsOrNoTarget) {
  struct Case {
    const char* consolidationName;
    int slot;
    int status;
  };
  const Case cases[] = {
      {"RATE10.OOM", 3, join_status::kBadPartCount},
      {"RATE1X.OOM", 3, join_status::kBadPartCount},
      // Slot 16 has no slot behind it for the target.
      {"RATE13.OOM", 16, join_status::kNoTargetSlot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.consolidationName);
    for (int k = 1; k <= 3; ++k) PutPart(k);
    said_.lines.clear();
    disk_ = fixtures::MultiPartDisk(revision_, 3).revisions[0];
    for (int i = 1; i <= 16; ++i) disk_.SetFileName(i, "");
    disk_.SetFileName(c.slot, c.consolidationName);
    if (c.slot < 16) disk_.SetFileName(c.slot + 1, "GLRATES.BIG");
    EXPECT_EQ(ConsolidateRevisionFile(context_, 2, disk_, c.slot, output_), c.status);
    EXPECT_EQ(said_.lines.size(), 1u);
    EXPECT_NE(said_.lines.at(0).find("   Consolidate Error " + std::to_string(c.status) + " "),
              std::string::npos);
    ExpectUntouched(3);
  }
}

TEST_F(ConsolidationTest, APartThatIsOnlyAStampIsReadOnce) {
  revision_.content.assign({'a', 'b', 'c'});
  PutPart(1);
  PutPart(2);
  // Part 3 (the last) is nothing but the stamp.
  const auto stamp = revision_.stamp.Encode();
  platform::ReplaceFile(drives_.C() / PartName(3),
                        std::vector<std::uint8_t>(stamp.begin(), stamp.end()));
  const std::vector<std::string> names = {"C:OUT.BIN", "C:" + PartName(1), "C:" + PartName(2),
                                          "C:" + PartName(3)};
  ASSERT_EQ(AppendFileHandles(3, names, false), 0);
  const auto one = fixtures::PartBytes(revision_, 1, revision_.stamp);
  const auto two = fixtures::PartBytes(revision_, 2, revision_.stamp);
  std::vector<std::uint8_t> expected(one.begin() + 15, one.end() - 15);
  expected.insert(expected.end(), two.begin() + 15, two.end() - 15);
  EXPECT_EQ(Read("OUT.BIN"), expected);
  // Parts kept without the delete flag.
  EXPECT_TRUE(Present(PartName(1)) && Present(PartName(3)));
}

TEST_F(ConsolidationTest, TheJoinRoutinesOwnStatuses) {
  PutPart(1);
  const std::string part = "C:" + PartName(1);
  EXPECT_EQ(AppendFileHandles(0, {"C:OUT.BIN"}, true), join_status::kBadCount);
  EXPECT_EQ(AppendFileHandles(1, {"", part}, true), join_status::kBadName);
  EXPECT_EQ(AppendFileHandles(1, {"C:" + std::string(63, 'A'), part}, true), join_status::kBadName);
  EXPECT_EQ(AppendFileHandles(1, {"C:OUT.BIN", "C:MISSING.OOM"}, true),
            join_status::kPartNotOpened);
  // A target that is one of its parts would be deleted with them.
  EXPECT_EQ(AppendFileHandles(1, {part, part}, true), join_status::kBadName);
  EXPECT_TRUE(Present(PartName(1)));
  EXPECT_FALSE(Present("OUT.BIN"));
  // A part of 20 bytes whose last 15 begin with the mark overlaps its stamp.
  formats::ReleaseStamp marked{0x4B1A, 1900 + 'E', 'L', 'V', 0};
  auto overlapping = fixtures::PartBytes(revision_, 1, marked);
  overlapping.resize(20);
  platform::ReplaceFile(drives_.C() / "SHORT.BIN", overlapping);
  EXPECT_EQ(AppendFileHandles(1, {"C:OUT.BIN", "C:SHORT.BIN"}, true), join_status::kStampsOverlap);
  EXPECT_TRUE(Present("SHORT.BIN"));
  EXPECT_FALSE(Present("OUT.BIN"));
  // A part without stamps is joined whole.
  platform::ReplaceFile(drives_.C() / "PLAIN.BIN", std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_EQ(AppendFileHandles(1, {"C:OUT.BIN", "C:PLAIN.BIN"}, true), 0);
  EXPECT_EQ(Read("OUT.BIN"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(Present("PLAIN.BIN"));
}

// A join that fails part-way, at any write, sync, rename or close, leaves
// every part and the earlier target; one that gets through is complete.
TEST_F(ConsolidationTest, EveryFailingFileCallLeavesAllParts) {
  const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
  int status = 0;
  const int swept = platform::SweepFileFaults(
      [&] {
        SetUp();
        for (int k = 1; k <= 3; ++k) PutPart(k);
        platform::ReplaceFile(drives_.C() / revision_.target, earlier);
        said_.lines.clear();
      },
      [&](bool) {
        disk_ = fixtures::MultiPartDisk(revision_, 3).revisions[0];
        try {
          status = ConsolidateRevisionFile(context_, 2, disk_, revision_.slot, output_);
        } catch (const platform::DosError&) {
          status = -100;  // the entry could not be written: the error handler's case
        }
      },
      [&](const platform::FileFault&) {
        if (status == 0) {
          EXPECT_EQ(Read(revision_.target), fixtures::JoinedBytes(revision_));
          for (int k = 1; k <= 3; ++k) EXPECT_FALSE(Present(PartName(k)));
          EXPECT_TRUE(formats::IsConsolidatedEntry(Entry()));
          return;
        }
        // The target is the earlier one, or complete when only the entry
        // failed; the parts wait for the join to be done again.
        if (status == -100) {
          EXPECT_EQ(Read(revision_.target), fixtures::JoinedBytes(revision_));
        } else {
          EXPECT_EQ(Read(revision_.target), earlier);
          EXPECT_NE(said_.lines.back().find("Consolidate Error"), std::string::npos);
        }
        for (int k = 1; k <= 3; ++k) {
          EXPECT_EQ(Read(PartName(k)), fixtures::PartBytes(revision_, k, revision_.stamp));
        }
        // A list that failed to close may hold the mark; the target is then complete.
        if (status != -100) {
          EXPECT_FALSE(formats::IsConsolidatedEntry(Entry()));
        }
        // Nothing of the failed join is left beside the target.
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(drives_.C())) ++files;
        EXPECT_EQ(files, 5u);
      });
  EXPECT_GT(swept, 0);
}

}  // namespace
}  // namespace zq::revload
