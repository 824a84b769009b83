/*
 * Checks the text format of point files, from the exact characters written to what parsing stores,
 * reports and refuses. Text and Parse are tested on strings, Write and Read on files in the test's
 * temporary folder. The tests share an array filled with a marker value before parsing, so an
 * element that should have been left alone shows up when it changes. Failures are checked by
 * result code and by a fragment of the message, not by its full wording.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/CommaLocale.h"
#include "support/TempFolder.h"
#include "workbench/PointFile.h"

namespace karven {
namespace {

namespace fs = std::filesystem;

class PointFileTest : public test::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    // No test file contains -7, so an element that still holds it was not written by the parser.
    working.fill(-7.0);
  }
  std::array<double, 100> working{};
};

TEST_F(PointFileTest, WritesTheCountLineThenTheValuesWithoutALineEnd) {
  const double x[] = {1.5, -2.25};
  // The count is 3 wide and each value 15 wide with 7 decimals and three blanks after it; the
  // eight blanks before -2.2500000 are those three plus five of padding.
  EXPECT_EQ(PointFile::Text(x, 2), "  2\n      1.5000000        -2.2500000   ");
  const double wide[] = {123456789.123456789};
  // A value wider than its 15 columns is written in full: here 17 characters, then the same three
  // blanks.
  EXPECT_EQ(PointFile::Text(wide, 1), "  1\n123456789.1234568   ");
  std::string message;
  ASSERT_EQ(PointFile::Write(x, 2, Path("p.opt"), &message), PointFile::kOk) << message;
  EXPECT_EQ(ReadFile(Path("p.opt")), "  2\n      1.5000000        -2.2500000   ");
}

// A windowed program runs in the user's locale; the file keeps its ".".
TEST_F(PointFileTest, ValuesAreWrittenWithADecimalPointInACommaLocale) {
  const test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
  const double x[] = {1.5, -2.25};
  const std::string text = PointFile::Text(x, 2);
  EXPECT_EQ(text, "  2\n      1.5000000        -2.2500000   ");
  int read = 0;
  std::string message;
  // Parsing happens while the comma locale is still in force, so this covers reading "." as well
  // as writing it.
  ASSERT_EQ(PointFile::Parse(text, working.data(), 2, &read, &message), PointFile::kOk) << message;
  EXPECT_EQ(working[1], -2.25);
}

TEST_F(PointFileTest, ReadingTakesAtMostNValuesAndLeavesTheOthers) {
  struct Case {
    const char* what;
    const char* text;
    int n;
    int read;
    std::array<double, 4> first4;  // working values 0..3 afterwards
  };
  // The number read is the smaller of the announced count and n: 7 announced with n = 3 gives 3, 2
  // announced with n = 3 gives 2.
  const Case cases[] = {
      {"as written",
       "  3\n      1.0000000         2.0000000         3.0000000   ",
       3,
       3,
       {1, 2, 3, -7}},
      {"seven announced, n = 3", "7\n1 2 3 4 5 6 7", 3, 3, {1, 2, 3, -7}},
      {"two announced, n = 3", "2\n1.5 2.5", 3, 2, {1.5, 2.5, -7, -7}},
      {"count in hexadecimal as %i reads it", "0x2\n4 5", 3, 2, {4, 5, -7, -7}},
      {"values over several lines", "3 1\n\n2\n3", 4, 3, {1, 2, 3, -7}},
      {"words after the announced values are not read", "2\n1 2 x y", 3, 2, {1, 2, -7, -7}},
      {"zero values", "0\n", 3, 0, {-7, -7, -7, -7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    working.fill(-7.0);
    // Starting from -1 shows that Parse sets the number itself, even when it is 0.
    int read = -1;
    std::string message;
    ASSERT_EQ(PointFile::Parse(c.text, working.data(), c.n, &read, &message), PointFile::kOk)
        << message;
    EXPECT_EQ(read, c.read);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(working[i], c.first4[i]) << i;
    EXPECT_EQ(working[99], -7.0);
  }
}

TEST_F(PointFileTest, AHundredOrMoreAnnouncedReadsNothing) {
  std::string text = "100\n";
  for (int i = 0; i < 100; ++i) text += "1.0 ";
  int read = -1;
  std::string message;
  // n is 100 and all 100 values are present, so neither n nor a short file explains the refusal;
  // the announced count alone does.
  EXPECT_EQ(PointFile::Parse(text, working.data(), 100, &read, &message), PointFile::kNothingRead);
  EXPECT_EQ(read, 0);
  EXPECT_NE(message.find("100"), std::string::npos);
  for (double v : working) EXPECT_EQ(v, -7.0);
}

TEST_F(PointFileTest, RefusedFilesChangeNothing) {
  struct Case {
    const char* what;
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"empty", "", "no count"},
      {"count not an integer", "two\n1 2", "line 1: the count \"two\""},
      {"negative count", "-2\n1 2", "negative"},
      {"fewer values than announced", "3\n1.0 2.0", "line 2: the file ends after 2 of the 3"},
      // Values announced beyond n are not taken, but they must be there.
      {"seven announced, three there", "7\n1 2 3", "line 2: the file ends after 3 of the 7"},
      {"announced value past n not a number", "4\n1 2 3 x", "line 2: \"x\" is not a number"},
      {"word not a number", "3\n1.0\nabc 3.0", "line 3: \"abc\" is not a number"},
      {"number with trailing text", "2\n1.0 2.0e", "\"2.0e\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    working.fill(-7.0);
    std::string message;
    // The number read is optional: a null pointer is passed for it here.
    EXPECT_EQ(PointFile::Parse(c.text, working.data(), 3, nullptr, &message),
              PointFile::kBadFormat);
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    // Values that parsed before the error must not be stored either: in "3\n1.0\nabc 3.0" the 1.0
    // is good, yet element 0 stays -7.
    for (double v : working) ASSERT_EQ(v, -7.0);
  }
}

TEST_F(PointFileTest, FileRoundTripKeepsSevenDecimalsAndFailuresNameThePath) {
  // Seven decimals turn 0.123456789 into 0.1234568 and 1e-9 into 0.0000000, which reads back as
  // exactly 0.
  const double x[] = {0.123456789, -42.0, 1e-9};
  std::string message;
  ASSERT_EQ(PointFile::Write(x, 3, Path("r.opt"), &message), PointFile::kOk) << message;
  int read = 0;
  ASSERT_EQ(PointFile::Read(Path("r.opt"), working.data(), 3, &read, &message), PointFile::kOk)
      << message;
  EXPECT_EQ(read, 3);
  EXPECT_EQ(working[0], 0.1234568);
  EXPECT_EQ(working[1], -42.0);
  EXPECT_EQ(working[2], 0.0);

  EXPECT_EQ(PointFile::Read(Path("none.opt"), working.data(), 3, &read, &message),
            PointFile::kCannotOpen);
  EXPECT_NE(message.find("none.opt"), std::string::npos);
  // The temporary stream closes at the end of this statement, so the text is on disk before Read
  // opens it.
  std::ofstream(Path("bad.opt")) << "3\n1 2";
  EXPECT_EQ(PointFile::Read(Path("bad.opt"), working.data(), 3, &read, &message),
            PointFile::kBadFormat);
  EXPECT_NE(message.find("bad.opt"), std::string::npos);
  // Still the value from the successful read, so neither failed read touched the array.
  EXPECT_EQ(working[0], 0.1234568);
  // The folder missing/dir does not exist, and Write is expected to fail rather than create it.
  EXPECT_EQ(PointFile::Write(x, 3, Path("missing/dir/p.opt"), &message), PointFile::kCannotWrite);
  EXPECT_NE(message.find("p.opt"), std::string::npos);
}

}  // namespace
}  // namespace karven
