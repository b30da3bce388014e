#include "platform/ascii_text.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_path.hpp"
#include "platform/temp_dir.hpp"

namespace zq::platform {
namespace {

// Upper-casing and classifying names under `locale` (LC_CTYPE), then the C
// locale back.
void CheckNamesUnder(const char* locale, const std::filesystem::path& driveRoot) {
  ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
  EXPECT_EQ(AsciiUpper("glimit2.tbl"), "GLIMIT2.TBL") << locale;
  EXPECT_EQ(AsciiUpper("zqrate.dat\xe9\x82"), "ZQRATE.DAT\xe9\x82") << locale;
  EXPECT_TRUE(EqualIgnoringAsciiCase("quote.exe", "QUOTE.EXE")) << locale;
  EXPECT_FALSE(EqualIgnoringAsciiCase("\xe9", "\xc9")) << locale;
  EXPECT_FALSE(IsAsciiLetter('\xdd')) << locale;
  // A name the system creates gets ASCII capitals; one with a byte outside
  // ASCII letters and digits is no plain DOS name.
  DriveMap map;
  map.MapDrive('C', driveRoot);
  EXPECT_EQ(map.HostPath("C:\\gli.exe"), driveRoot / "GLI.EXE") << locale;
  EXPECT_TRUE(IsPlainDosName("glra1.exe")) << locale;
  EXPECT_FALSE(IsPlainDosName("gl\xe9.exe")) << locale;
  std::setlocale(LC_CTYPE, "C");
}

TEST(AsciiTextTest, NamesUpperCaseAsAsciiUnderEveryLocale) {
  TempDir dir;
  CheckNamesUnder("C", dir.path());
  CheckNamesUnder("C.UTF-8", dir.path());
  // A Turkish single-byte locale upper-cases "i" to a dotted capital I and
  // takes bytes above 127 for letters: the C library's toupper would make
  // other names there.
  const std::filesystem::path locales = dir.path() / "locales";
  std::filesystem::create_directories(locales);
  const std::string make = "localedef -i tr_TR -f ISO-8859-9 '" +
                           (locales / "tr_TR.ISO-8859-9").string() + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    GTEST_SKIP() << "no Turkish locale could be made (the locales package is missing)";
  }
  ::setenv("LOCPATH", locales.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_CTYPE, "tr_TR.ISO-8859-9"), nullptr);
  EXPECT_NE(std::toupper('i'), 'I');  // the locale does differ
  CheckNamesUnder("tr_TR.ISO-8859-9", dir.path());
  ::unsetenv("LOCPATH");
}

TEST(AsciiTextTest, Trims) {
  const struct {
    std::string text;
    std::string right, left, both, rightOfZeros, lineTrim;
  } kCases[] = {
      {"  AB C  ", "  AB C", "AB C  ", "AB C", "  AB C", "AB C"},
      {"", "", "", "", "", ""},
      {"   ", "", "", "", "", ""},
      {std::string("NAME \0\0", 7), std::string("NAME \0\0", 7), std::string("NAME \0\0", 7),
       std::string("NAME \0\0", 7), "NAME", std::string("NAME \0\0", 7)},
      {"\tX\t ", "\tX\t", "\tX\t ", "\tX\t", "\tX\t", "X"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TrimRight(c.text), c.right);
    EXPECT_EQ(TrimLeft(c.text), c.left);
    EXPECT_EQ(Trim(c.text), c.both);
    EXPECT_EQ(TrimRight(c.text, kBlanksAndZeros), c.rightOfZeros);
    EXPECT_EQ(Trim(c.text, kBlanksAndTabs, kBlanksAndTabs), c.lineTrim);
  }
  EXPECT_EQ(Trim(std::string("  A \0", 5), kBlanks, kBlanksAndZeros), "A");
}

}  // namespace
}  // namespace zq::platform
