#include "glrate/classification_lookup.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "fixtures/classification_fixture.hpp"
#include "fixtures/policy_fixture.hpp"
#include "platform/dos_error.hpp"
#include "platform/dos_error_testing.hpp"
#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

namespace zq::glrate {
namespace {

using platform::CodeOf;

using fixtures::ClassEntry;
using fixtures::MakeClass;
using formats::ClassificationFile;
using formats::ClassificationRecordBuffer;

std::string Letters(char first, std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>(first + i % 26);
  return text;
}

class ClassLookupTest : public ::testing::Test {
 protected:
  ClassificationFile WriteAndOpen(const std::vector<ClassEntry>& classes) {
    fixtures::WriteClassificationFile(path_, classes);
    return ClassificationFile::Open(path_);
  }
  ClassificationFile WriteRecordsAndOpen(const std::vector<ClassificationRecordBuffer>& records) {
    fixtures::WriteClassificationRecords(path_, records);
    return ClassificationFile::Open(path_);
  }
  platform::TempDir dir_;
  std::filesystem::path path_ = dir_.path() / "CLASS.TBL";
};

// Records: 2 A(10), 3 B(20) + continuations 4 and 5, 6 C(30), 7 D(40) + one
// continuation 8, 9 E(50). N = 9.
std::vector<ClassEntry> FiveClasses() {
  return {MakeClass(10.0f, 1, 101, "Alpha"), MakeClass(20.0f, 2, 102, Letters('a', 250)),
          MakeClass(30.0f, 3, 103, "Gamma"), MakeClass(40.0f, 4, 104, Letters('A', 150)),
          MakeClass(50.0f, 5, 105, "Epsilon")};
}

TEST_F(ClassLookupTest, FindsEveryClassWithItsContinuationText) {
  const ClassificationFile file = WriteAndOpen(FiveClasses());
  ASSERT_EQ(file.LastRecord(), 9);
  struct Case {
    float key;
    std::int64_t mainRecord;
    std::int16_t lineValue;
    std::size_t textLength;
  };
  const Case cases[] = {
      {10.0f, 2, 101, 128},                        // first record
      {20.0f, 3, 102, 300},                        // two continuation records
      {30.0f, 6, 103, 128}, {40.0f, 7, 104, 250},  // one continuation record
      {50.0f, 9, 105, 128},                        // last record
  };
  for (const Case& c : cases) {
    const ClassSearchResult found = FindClassRecord(file, c.key);
    EXPECT_EQ(found.classFound, 1) << c.key;
    EXPECT_EQ(found.mainRecordNumber, c.mainRecord) << c.key;
    EXPECT_EQ(found.main.lineValue, c.lineValue) << c.key;
    EXPECT_EQ(found.classRecordText.size(), c.textLength) << c.key;
  }
  // The main record's 78 characters, then 122 and 50 more.
  const ClassSearchResult b = FindClassRecord(file, 20.0f);
  EXPECT_EQ(b.classRecordText.substr(50), Letters('a', 250));
  const ClassSearchResult d = FindClassRecord(file, 40.0f);
  EXPECT_EQ(d.classRecordText.substr(50, 150), Letters('A', 150));
  EXPECT_EQ(d.classRecordText.substr(200), std::string(50, ' '));
  // The text starts with the main record as stored.
  const ClassificationRecordBuffer main = file.ReadClassRecord(3);
  EXPECT_EQ(b.classRecordText.substr(0, 128), std::string(main.begin(), main.end()));
}

TEST_F(ClassLookupTest, AHitOnASecondContinuationStepsBackToTheMainRecord) {
  // With records 2 to 8 the first probe is record 5, B's second
  // continuation, which carries B's code.
  std::vector<ClassEntry> classes = FiveClasses();
  classes.erase(classes.begin() + 3);  // D: records become A B b b C E = 2..7
  classes.push_back(MakeClass(60.0f, 6, 106, "Zeta"));
  const ClassificationFile file = WriteAndOpen(classes);
  ASSERT_EQ(file.LastRecord(), 8);
  ASSERT_LT(formats::ClassRecordKind(file.ReadClassRecord(5)), 0);
  const ClassSearchResult found = FindClassRecord(file, 20.0f);
  EXPECT_EQ(found.classFound, 1);
  EXPECT_EQ(found.mainRecordNumber, 3);
  EXPECT_EQ(found.classRecordText.size(), 300u);
  EXPECT_EQ(found.classRecordText.substr(50), Letters('a', 250));
}

TEST_F(ClassLookupTest, TheGeneration16FormTakesOneContinuationAndStepsBackAllTheWay) {
  const ClassificationFile file = WriteAndOpen(FiveClasses());
  constexpr auto kForm = ClassificationForm::kGeneration16;
  struct Case {
    float key;
    std::int64_t mainRecord;
    std::int16_t lineValue;
    std::size_t textLength;
  };
  // None, one continuation (appended), two (byte 7 = 2: nothing appended).
  for (const Case& c : {Case{10.0f, 2, 101, 128}, Case{40.0f, 7, 104, 250},
                        Case{20.0f, 3, 102, 128}, Case{50.0f, 9, 105, 128}}) {
    const ClassSearchResult found = FindClassRecord(file, c.key, kForm);
    EXPECT_EQ(found.classFound, 1) << c.key;
    EXPECT_EQ(found.mainRecordNumber, c.mainRecord) << c.key;
    EXPECT_EQ(found.main.lineValue, c.lineValue) << c.key;
    EXPECT_EQ(found.classRecordText.size(), c.textLength) << c.key;
  }
  // A hit on a second continuation steps back to the main record, never
  // stopping on the first continuation, whose bytes are description text.
  auto classes = FiveClasses();
  classes.erase(classes.begin() + 3);
  classes.push_back(MakeClass(60.0f, 6, 106, "Zeta"));
  const ClassificationFile probed = WriteAndOpen(classes);
  ASSERT_LT(formats::ClassRecordKind(probed.ReadClassRecord(5)), 0);
  const ClassSearchResult found = FindClassRecord(probed, 20.0f, kForm);
  EXPECT_EQ(found.mainRecordNumber, 3);
  EXPECT_EQ(found.main.lineValue, 102);
}

TEST_F(ClassLookupTest, TheGeneration16FormComparesTheMainDescriptionAlways) {
  const ClassificationFile file = WriteAndOpen(FiveClasses());
  constexpr auto kForm = ClassificationForm::kGeneration16;
  // D(40): a description of 150 letters, of which the main record holds 78.
  const ClassSearchResult d = FindClassRecord(file, 40.0f, kForm);
  const std::string first70 = Letters('A', 70);
  EXPECT_EQ(ClassLineWord(d, 4, first70, kForm), 0);
  EXPECT_EQ(ClassLineWord(d, 4, Letters('B', 70), kForm), 1 << kClassDescriptionChangedBit);
  EXPECT_EQ(ClassLineWord(d, 5, first70, kForm), 1 << kClassValueChangedBit);
  // The newer form compares nothing when the lengths lie on two sides of 71.
  EXPECT_EQ(ClassLineWord(FindClassRecord(file, 40.0f), 4, Letters('B', 70)), 0);
  // A short description padded to 70 as a line stores it.
  const ClassSearchResult a = FindClassRecord(file, 10.0f, kForm);
  std::string alpha = "Alpha";
  alpha.resize(70, ' ');
  EXPECT_EQ(ClassLineWord(a, 1, alpha, kForm), 0);
}

TEST_F(ClassLookupTest, AbsentKeysAreNotFound) {
  const ClassificationFile file = WriteAndOpen(FiveClasses());
  for (float key : {5.0f, 15.0f, 45.0f, 55.0f, std::nextafter(30.0f, 31.0f),
                    std::nextafter(30.0f, 29.0f), std::nanf("")}) {
    const ClassSearchResult found = FindClassRecord(file, key);
    EXPECT_EQ(found.classFound, 0) << key;
    EXPECT_TRUE(found.classRecordText.empty()) << key;
  }
}

TEST_F(ClassLookupTest, TheHeaderRecordIsNeverTakenForAClass) {
  // Only a header (N = 1): nothing is a candidate, not even a key equal to
  // the header's bytes 3-6 read as a class code.
  {
    const std::vector<ClassificationRecordBuffer> records =
        fixtures::BuildClassificationRecords({});
    const ClassificationFile file = WriteRecordsAndOpen(records);
    ASSERT_EQ(file.LastRecord(), 1);
    EXPECT_EQ(FindClassRecord(file, formats::ClassRecordCode(records[0])).classFound, 0);
    EXPECT_EQ(FindClassRecord(file, 0.0f).classFound, 0);
  }
  // Two classes above the key: a search that narrowed below record 2 would
  // land on the header, whose bytes 3-6 here hold exactly the key.
  {
    std::vector<ClassificationRecordBuffer> records = fixtures::BuildClassificationRecords(
        {MakeClass(10.0f, 1, 1, "A"), MakeClass(20.0f, 2, 2, "B")});
    records[0][4] = 0x00;
    records[0][5] = 0x3F;  // bytes 3-6: 03 00 00 3F
    const float key = formats::ClassRecordCode(records[0]);
    ASSERT_EQ(key, std::bit_cast<float>(std::uint32_t{0x3F000003}));
    const ClassificationFile file = WriteRecordsAndOpen(records);
    EXPECT_EQ(FindClassRecord(file, key).classFound, 0);
  }
  // A zero header (N = 0) and a key of 0.
  {
    std::vector<ClassificationRecordBuffer> records(1);
    const ClassificationFile file = WriteRecordsAndOpen(records);
    EXPECT_EQ(FindClassRecord(file, 0.0f).classFound, 0);
  }
}

TEST_F(ClassLookupTest, ContinuationCountsOtherThanOneOrTwoAppendNothing) {
  ClassEntry odd = MakeClass(10.0f, 1, 1, "Odd");
  odd.main.continuationCount = 3;
  const ClassificationFile file = WriteAndOpen({odd, MakeClass(20.0f, 2, 2, "Even")});
  const ClassSearchResult found = FindClassRecord(file, 10.0f);
  EXPECT_EQ(found.classFound, 1);
  EXPECT_EQ(found.classRecordText.size(), 128u);
}

TEST_F(ClassLookupTest, DamagedContinuationsAreErrors) {
  // A continuation record with no main record before it.
  {
    formats::ClassContinuationRecord orphan;
    orphan.kind = -1;
    orphan.classCode = 5.0f;
    std::vector<ClassificationRecordBuffer> records =
        fixtures::BuildClassificationRecords({MakeClass(9.0f, 1, 1, "A")});
    records.insert(records.begin() + 1, orphan.Encode());
    formats::ClassificationHeaderRecord header;
    header.lastRecord = 3;
    records[0] = header.Encode();
    const ClassificationFile file = WriteRecordsAndOpen(records);
    EXPECT_EQ(CodeOf([&] { FindClassRecord(file, 5.0f); }), platform::dos_error::kBadRecordNumber);
    EXPECT_EQ(FindClassRecord(file, 9.0f).classFound, 1);
  }
  // The last class counts a continuation record the file does not hold.
  {
    ClassEntry last = MakeClass(20.0f, 2, 2, "B");
    last.main.continuationCount = 1;
    const ClassificationFile file = WriteAndOpen({MakeClass(10.0f, 1, 1, "A"), last});
    EXPECT_EQ(CodeOf([&] { FindClassRecord(file, 20.0f); }), platform::dos_error::kBadRecordNumber);
  }
}

TEST_F(ClassLookupTest, TheLookupWritesItsClassIntoTheCurrentLine) {
  const ClassificationFile file = WriteAndOpen(FiveClasses());
  formats::CoverageLineRecord line = fixtures::FixtureCoverageLine(4, 0, 1, '7');
  line.lineFactors[0] = 40.0f;
  line.lineInts[15] = 9;  // the class's value is 4 now
  line.lineInts[19] = 0;
  line.lineTexts[0] = std::string(70, 'z');
  line.lineWord = 0x0100;  // rebuilt, not merged
  ClassLookupValues values;
  LookUpClassification(file, line, values);
  EXPECT_EQ(values.classKey, 40.0f);
  EXPECT_EQ(values.classLastRecord, 9);
  EXPECT_EQ(values.classFound, 1);
  EXPECT_EQ(values.classRecordText.size(), 250u);
  EXPECT_EQ(values.stepCounter, 4);
  EXPECT_EQ(line.lineInts[19], 104);
  EXPECT_EQ(line.lineWord, 1);

  // The stored values match: the line word clears.
  line.lineInts[15] = 4;
  LookUpClassification(file, line, values);
  EXPECT_EQ(line.lineWord, 0);

  // A class the revision no longer has: the line and the last class text
  // stay as they were.
  line.lineFactors[0] = 45.0f;
  line.lineWord = 0x0081;
  const formats::CoverageLineRecord before = line;
  LookUpClassification(file, line, values);
  EXPECT_EQ(values.classFound, 0);
  EXPECT_EQ(values.classKey, 45.0f);
  EXPECT_EQ(values.classRecordText.size(), 250u);
  EXPECT_EQ(line.lineWord, 0x0081);
  EXPECT_EQ(line.lineInts, before.lineInts);
}

TEST_F(ClassLookupTest, ThePassOpensTheFileAtItsFirstLookupAndKeepsIt) {
  platform::Drives().MapDrive('C', dir_.path());
  fixtures::WriteClassificationFile(dir_.path() / "GLCLASS1.TBL", FiveClasses());
  ClassificationLookup lookup("C:", "GLCLASS1.TBL");
  EXPECT_FALSE(lookup.IsOpen());
  formats::CoverageLineRecord line = fixtures::FixtureCoverageLine(1, 0, 1, '7');
  ClassLookupValues values;
  line.lineFactors[0] = 30.0f;
  lookup.LookUp(line, values);
  EXPECT_TRUE(lookup.IsOpen());
  EXPECT_EQ(values.classFound, 1);
  EXPECT_EQ(line.lineInts[19], 103);
  // Later lines use the open file.
  std::filesystem::remove(dir_.path() / "GLCLASS1.TBL");
  line.lineFactors[0] = 50.0f;
  lookup.LookUp(line, values);
  EXPECT_EQ(line.lineInts[19], 105);

  ClassificationLookup missing("C:", "NONE.TBL");
  EXPECT_EQ(CodeOf([&] { missing.LookUp(line, values); }), platform::dos_error::kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "NONE.TBL"));
  ClassificationLookup badName("C:", "..\\ZQWORK");
  EXPECT_EQ(CodeOf([&] { badName.LookUp(line, values); }), platform::dos_error::kBadFileName);
}

TEST(ClassLineWordTest, MarksAChangedClassValueAndAChangedLongDescription) {
  ClassSearchResult found;
  found.classFound = 1;
  found.main.classValues[0] = 7;
  found.classRecordText = std::string(50, '.') + std::string(78, 'd');  // D is 78 long
  const std::string stored70(70, 'd');  // as unpacked from the work file
  struct Case {
    std::int16_t lineInt15;
    std::string description;
    std::int16_t word;
  };
  const Case cases[] = {
      {7, stored70, 0},
      {8, stored70, 1},                    // the class value changed
      {7, std::string(70, 'x'), 0},        // 70 against 78: never compared
      {7, std::string(78, 'd'), 0},        // both long and equal
      {7, std::string(78, 'x'), 128},      // both long and different
      {8, std::string(80, 'd'), 1 | 128},  // both
      {7, std::string(71, 'x'), 0},        // exactly 71 is on neither side
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassLineWord(found, c.lineInt15, c.description), c.word)
        << c.lineInt15 << " " << c.description.size();
  }
}

}  // namespace
}  // namespace zq::glrate
