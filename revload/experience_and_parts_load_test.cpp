// REVLOAD end to end: an experience-rating revision merged into the
// installation's base file, and a multi-part revision brought on three
// disks and joined when the last one is loaded.
#include <gtest/gtest.h>

#include "fixtures/experience_rating_fixture.hpp"
#include "fixtures/multipart_fixture.hpp"
#include "formats/consolidation_mark.hpp"
#include "formats/experience_rating_file.hpp"
#include "platform/ascii_text.hpp"
#include "platform/exit_status.hpp"
#include "revload/loader_test_support.hpp"

namespace zq::revload {
namespace {

namespace fs = std::filesystem;
using fixtures::ExperienceEntry;
using testing::LoaderTest;

class ExperienceAndPartsLoadTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    if (platform::EnvironmentValue("ZQ_BUILD_DIR").empty()) GTEST_SKIP() << "no built programs";
  }
  // Replaces the diskette's contents with the disk.
  void PutDisk(const fixtures::PlainDisk& disk) {
    fs::remove_all(Disk());
    fixtures::WritePlainDisk(Disk(), disk);
  }
  void PutDisk(const fixtures::CompressedDisk& disk) {
    fs::remove_all(Disk());
    fixtures::WriteCompressedDisk(Disk(), disk);
  }
  // The stored entry of the revision.
  formats::RevisionRecord Entry(std::string_view stateAndId) const {
    const auto bytes = platform::ReadWholeFile(Zq() / "ZQREV");
    for (std::size_t at = 256; at + 256 <= bytes.size(); at += 256) {
      const formats::RevisionRecord r =
          formats::RevisionRecord::Decode(std::span(bytes).subspan(at, 256));
      if (r.stateCode + platform::TrimRight(r.revisionId) == stateAndId) return r;
    }
    ADD_FAILURE() << "no entry " << stateAndId;
    return {};
  }
  std::vector<std::string> DataRecords(const std::string& name) const {
    const auto bytes = platform::ReadWholeFile(Zq() / name);
    std::vector<std::string> out;
    for (std::size_t at = 3 * 38; at + 38 <= bytes.size(); at += 38) {
      out.emplace_back(reinterpret_cast<const char*>(bytes.data() + at), 38);
    }
    return out;
  }
};

TEST_F(ExperienceAndPartsLoadTest, ExperienceRevisionsBuildAndGrowTheBaseFile) {
  const ExperienceEntry ny{"NY01", "KEPTFRST", "SECOND0001", "GEN1-NY"};
  const ExperienceEntry pa{"PA01", "KEPTFRST", "SECOND0002", "GEN1-PA"};
  PutDisk(fixtures::ExperienceRevisionDisk("194", "ECWVUX01.REV", {ny, pa}));
  ASSERT_EQ(Run("C:", ""), platform::kExitNormal) << Screens();
  // The first generation is the base as delivered.
  EXPECT_EQ(platform::ReadWholeFile(Zq() / "ECWVUX00.REV"),
            fixtures::ExperienceFileBytes({ny, pa}));
  EXPECT_TRUE(Listed("CWEX-194"));

  // The next one, from a compressed disk: NY's data replaced, a new state.
  const ExperienceEntry nyNew{"NY01", "KEPTSCND", "SECOND0001", "GEN2-NY"};
  const ExperienceEntry ca{"CA01", "KEPTSCND", "SECOND0003", "GEN2-CA"};
  PutDisk(fixtures::CompressedExperienceRevisionDisk("294", "ECWVUX02.REV", {nyNew, ca}));
  ASSERT_EQ(Run("C:", ""), platform::kExitNormal) << Screens();
  const std::vector<std::string> records = DataRecords("ECWVUX00.REV");
  ASSERT_EQ(records.size(), 3u);
  const auto text = [](const ExperienceEntry& e) {
    const auto b = fixtures::ExperienceRecordBytes(e);
    return std::string(b.begin(), b.end());
  };
  std::string merged = text(ny);
  merged.replace(12, 26, text(nyNew).substr(12, 26));
  EXPECT_EQ(records, (std::vector<std::string>{text(ca), merged, text(pa)}));
  const auto bytes = platform::ReadWholeFile(Zq() / "ECWVUX00.REV");
  const auto index = formats::ExperienceStateIndex::Decode(std::span(bytes).first(114));
  EXPECT_EQ(index.firstRecord[4], 4);   // CA
  EXPECT_EQ(index.firstRecord[32], 5);  // NY
  EXPECT_EQ(index.firstRecord[38], 6);  // PA
  EXPECT_FALSE(fs::exists(Zq() / "ECWVUX00.TMP"));
  EXPECT_TRUE(Listed("CWEX-294"));
}

TEST_F(ExperienceAndPartsLoadTest, AThreeDiskRevisionIsJoinedWhenItsLastDiskIsLoaded) {
  fixtures::MultiPartRevision revision;
  revision.content = fixtures::PatternContent(50000);
  // The disks arrive out of order: 2, 3, then 1.
  // (What the loader prints on the way is the library's tests' business: the
  // screen at the end of a run shows the sort of the revision list.)
  for (const int k : {2, 3}) {
    PutDisk(fixtures::MultiPartDisk(revision, k));
    ASSERT_EQ(Run("C:", ""), platform::kExitNormal) << Screens();
    EXPECT_FALSE(fs::exists(Zq() / revision.target));
    EXPECT_TRUE(fs::exists(Zq() / fixtures::PartNames(revision)[static_cast<std::size_t>(k - 1)]));
    EXPECT_FALSE(formats::IsConsolidatedEntry(Entry("NYGL0194")));
  }
  PutDisk(fixtures::MultiPartDisk(revision, 1));
  ASSERT_EQ(Run("C:", ""), platform::kExitNormal) << Screens();
  EXPECT_EQ(platform::ReadWholeFile(Zq() / revision.target), fixtures::JoinedBytes(revision));
  for (const std::string& part : fixtures::PartNames(revision)) {
    EXPECT_FALSE(fs::exists(Zq() / part)) << part;
  }
  const formats::RevisionRecord entry = Entry("NYGL0194");
  EXPECT_EQ(entry.FileName(revision.slot), "LOADED      ");
  EXPECT_EQ(entry.FileName(revision.slot + 1), "GLRATES.BIG ");
  // The revision's other file came with disk 1.
  EXPECT_TRUE(fs::exists(Zq() / "GLRA1.DAT"));
}

}  // namespace
}  // namespace zq::revload
