/*
 * Checks the conversion between a ParetoSet and its text table: a row of five counts, a header row
 * and one row for each point, with values to four decimals. Text and Write go from set to file,
 * Parse and Read come back, and CellText and StoreCellText handle one cell of the same table. Most
 * tests compare exact bytes or go through a full round trip, using files in the temporary folder
 * of the fixture. Files that are refused must leave the set unchanged and say in the message what
 * was wrong.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "multi/ParetoSet.h"
#include "multi/SetFile.h"
#include "support/CommaLocale.h"
#include "support/TempFolder.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

namespace fs = std::filesystem;

using SetFileTest = test::TempFolder;

// The two demonstration points of a new document, written by hand.
const char* const kDemonstrationFile =
    "       7       1       4       3       2\n"
    "        x0        x1        x2        x3        x4        x5        x6"
    "        h0        g0        g1        g2        f0        f1        f2\n"
    "    0.0000    1.0000    2.0000    3.0000    4.0000    5.0000    6.0000"
    "    7.0000    8.0000    9.0000   10.0000   11.0000   12.0000   13.0000\n"
    "    0.0000    1.0000    2.0000    3.0000    4.0000    5.0000    6.0000"
    "    7.0000    8.0000    9.0000   10.0000   11.0000   12.0000   13.0000\n";

TEST_F(SetFileTest, DemonstrationPointsAreWrittenByteForByte) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  // The text is checked before the file, so that a difference found only in the file points at the
  // writing and not at the formatting.
  EXPECT_EQ(SetFile::Text(wb->paretoSet), kDemonstrationFile);
  std::string message;
  ASSERT_EQ(SetFile::Write(wb->paretoSet, Path("demo.set"), &message), SetFile::kOk) << message;
  EXPECT_EQ(ReadFile(Path("demo.set")), kDemonstrationFile);
  // Nothing but the file itself is left in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The table window runs in the user's locale; cells and file keep their ".".
TEST_F(SetFileTest, DemonstrationPointsAreWrittenWithADecimalPointInACommaLocale) {
  // The locale is active for the formatting and the parsing below. Number conversion that follows
  // the locale would write "0,0000" and would stop reading "13.0000" at the point.
  const test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
  auto wb = std::make_unique<Workbench>();
  wb->New();
  EXPECT_EQ(SetFile::Text(wb->paretoSet), kDemonstrationFile);
  ParetoSet loaded;
  std::string message;
  ASSERT_EQ(SetFile::Parse(kDemonstrationFile, &loaded, &message), SetFile::kOk) << message;
  EXPECT_EQ(loaded.GetObjective(2, 1), 13.0);
}

TEST_F(SetFileTest, CellTextsFollowTheGroupsAndMarkCellsOutsideTheSet) {
  ParetoSet set;
  // The six columns are two variables, one equality, 3 - 1 = 2 inequalities and one objective. In
  // the calls below row 0 is the header and row r is point r - 1.
  ASSERT_TRUE(set.Resize(2, 1, 3, 1));  // x0 x1 h0 g0 g1 f0
  const double x[] = {-1.25, 3.0};
  set.AppendPoint(x, 2);
  // These two values sit at the edge of four decimals: 0.00005 is shown as 0.0001, while -0.00004
  // is shown as zero but keeps its sign.
  set.SetInequality(1, 0, 0.00005);
  set.SetObjective(0, 0, -0.00004);
  const char* header[] = {"x0", "x1", "h0", "g0", "g1", "f0"};
  const char* values[] = {"-1.2500", "3.0000", "0.0000", "0.0000", "0.0001", "-0.0000"};
  for (int col = 0; col < 6; ++col) {
    EXPECT_EQ(SetFile::CellText(set, col, 0), header[col]);
    EXPECT_EQ(SetFile::CellText(set, col, 1), values[col]);
  }
  // Column 6 is one past the last for the header row as well as for a point, and row 2 would be a
  // second point that does not exist.
  EXPECT_EQ(SetFile::CellText(set, 6, 0), "****");
  EXPECT_EQ(SetFile::CellText(set, 6, 1), "****");
  EXPECT_EQ(SetFile::CellText(set, 0, 2), "****");
}

TEST_F(SetFileTest, EditedCellsGoBackIntoTheirGroupOrAreIgnored) {
  ParetoSet set;
  ASSERT_TRUE(set.Resize(2, 1, 3, 1));  // x0 x1 h0 g0 g1 f0
  set.AppendPoint(nullptr, 0);
  const double texts[] = {-1.5, 2.0, 3.25, 4.0, 5.5, 6.0};
  // std::to_string writes six decimals and blanks are put around them, so a cell need not be typed
  // in the file's own format to be accepted.
  for (int col = 0; col < 6; ++col)
    EXPECT_TRUE(SetFile::StoreCellText(set, col, 1, " " + std::to_string(texts[col]) + " "));
  EXPECT_EQ(set.GetVariable(0, 0), -1.5);
  EXPECT_EQ(set.GetEquality(0, 0), 3.25);
  EXPECT_EQ(set.GetInequality(1, 0), 5.5);
  EXPECT_EQ(set.GetObjective(0, 0), 6.0);
  EXPECT_FALSE(SetFile::StoreCellText(set, 0, 0, "9"));    // header row
  EXPECT_FALSE(SetFile::StoreCellText(set, 6, 1, "9"));    // past the columns
  EXPECT_FALSE(SetFile::StoreCellText(set, 0, 2, "9"));    // past the points
  EXPECT_FALSE(SetFile::StoreCellText(set, 1, 1, ""));     // cleared cell
  EXPECT_FALSE(SetFile::StoreCellText(set, 1, 1, "2x"));   // not a number
  EXPECT_FALSE(SetFile::StoreCellText(set, 1, 1, "1 2"));  // two numbers
  // The three refused texts were all aimed at this cell, which keeps its earlier value. "2x" does
  // not store the 2 it starts with.
  EXPECT_EQ(set.GetVariable(1, 0), 2.0);
  // Column 6 would be position 6 of the point, just behind the used values; the placeholder there
  // shows that the 9 was not written.
  EXPECT_EQ(set.RawPoint(0)[6], 6.0);
}

TEST_F(SetFileTest, LoadThenSaveGivesTheSameBytes) {
  // The counts are variables, equalities, constraints, objectives and points. Each cell is at most
  // nine characters long, so it has a blank in front within its width of ten, and writing the set
  // again can reproduce the file exactly.
  const std::string file =
      "       2       0       1       2       3\n"
      "        x0        x1        g0        f0        f1\n"
      "   -1.5000    2.2500   -0.0100    0.0000 9999.9999\n"
      "    0.1000   -0.2000    0.0000   -3.0000   12.5000\n"
      "  100.0000 -999.0000    7.0000    8.0000    9.0000\n";
  WriteFile(Path("in.set"), file);
  ParetoSet set;
  std::string message;
  ASSERT_EQ(SetFile::Read(Path("in.set"), set, &message), SetFile::kOk) << message;
  ASSERT_EQ(set.GetPointCount(), 3);
  EXPECT_EQ(set.GetVariable(1, 2), -999.0);
  EXPECT_EQ(set.GetInequality(0, 0), -0.01);
  EXPECT_EQ(set.GetObjective(1, 0), 9999.9999);
  ASSERT_EQ(SetFile::Write(set, Path("out.set"), &message), SetFile::kOk) << message;
  EXPECT_EQ(ReadFile(Path("out.set")), file);
}

TEST_F(SetFileTest, ValuesComeBackRoundedToFourDecimals) {
  ParetoSet set;
  ASSERT_TRUE(set.Resize(1, 1, 0, 0));
  const double x[] = {1.23456};
  set.AppendPoint(x, 1);
  set.SetObjective(0, 0, -2.00004);
  ParetoSet loaded;
  std::string message;
  // The set keeps full precision and only the text is rounded, so saving and loading can change a
  // value: 1.23456 becomes 1.2346 and -2.00004 becomes -2.
  ASSERT_EQ(SetFile::Parse(SetFile::Text(set), &loaded, &message), SetFile::kOk) << message;
  EXPECT_EQ(loaded.GetVariable(0, 0), 1.2346);
  EXPECT_EQ(loaded.GetObjective(0, 0), -2.0);
}

TEST_F(SetFileTest, WideCellsAreKeptApartAndReadBack) {
  ParetoSet set;
  ASSERT_TRUE(set.Resize(3, 0, 0, 0));
  const double x[] = {-1000.0, 123456.789, 1e20};
  set.AppendPoint(x, 3);
  const std::string text = SetFile::Text(set);
  // The counts row is five fields of eight characters, so its line break is at index 40. Searching
  // from 41 finds the end of the header row, and what follows is the row of values. "-1000.0000"
  // fills all ten characters of a cell, so an extra blank is put before it; longer values get one
  // too.
  EXPECT_EQ(text.substr(text.find('\n', 41) + 1),
            " -1000.0000 123456.7890 100000000000000000000.0000\n");
  ParetoSet loaded;
  std::string message;
  ASSERT_EQ(SetFile::Parse(text, &loaded, &message), SetFile::kOk) << message;
  EXPECT_EQ(loaded.GetVariable(0, 0), -1000.0);
  EXPECT_EQ(loaded.GetVariable(1, 0), 123456.789);
  EXPECT_EQ(loaded.GetVariable(2, 0), 1e20);
}

TEST_F(SetFileTest, TouchingCellsOfThePlainLayoutReadAsPercentLfReadsThem) {
  // "%10s" cells of ten characters touch their neighbour: the sign starts the
  // next value; a positive one of ten characters runs on, as "%lf" reads it.
  const std::string plain =
      "       3       0       0       1       2\n"
      "        x0        x1        x2        f0\n"
      "    0.0000-1234.5678-9999.0000   -1.0000\n"
      "    2.5000    1.0000    0.000010000.0000\n"
      "\n   \n";
  ParetoSet set;
  std::string message;
  // The blank lines at the end of the text are not taken for further points.
  ASSERT_EQ(SetFile::Parse(plain, &set, &message), SetFile::kOk) << message;
  // A minus sign inside a run of characters ends one number and begins the next, so
  // "0.0000-1234.5678-9999.0000" gives three values.
  EXPECT_EQ(set.GetVariable(1, 0), -1234.5678);
  EXPECT_EQ(set.GetVariable(2, 0), -9999.0);
  EXPECT_EQ(set.GetObjective(0, 0), -1.0);
  // The run "0.000010000.0000" has no sign to split it. The first number extends to the second
  // decimal point and gives 0.000010000, and the remaining ".0000" is read as the objective 0. The
  // cell boundary at ten characters plays no part.
  EXPECT_EQ(set.GetVariable(2, 1), 0.00001);
  EXPECT_EQ(set.GetObjective(0, 1), 0.0);
  // Written again, touching values get their blank; read back, the same values.
  const std::string written = SetFile::Text(set);
  EXPECT_NE(written.find("    0.0000 -1234.5678 -9999.0000   -1.0000\n"), std::string::npos)
      << written;
  ParetoSet again;
  ASSERT_EQ(SetFile::Parse(written, &again, &message), SetFile::kOk) << message;
  // The texts are compared rather than the values, since the 0.00001 read above is written as
  // 0.0000 and comes back as 0.
  EXPECT_EQ(SetFile::Text(again), written);
}

TEST_F(SetFileTest, LoadingReplacesTheWholeSet) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  wb->New();
  wb->paretoSet.AppendPoint(nullptr, 0);
  // Two new documents add two points each and the append adds one. Loading has to drop all five
  // and the old sizes, not add to them.
  ASSERT_EQ(wb->paretoSet.GetPointCount(), 5);
  WriteFile(Path("two.set"),
            "       1       0       0       1       2\n"
            "        x0        f0\n"
            "    1.0000    2.0000\n"
            "    3.0000    4.0000\n");
  std::string message;
  ASSERT_EQ(SetFile::Read(Path("two.set"), wb->paretoSet, &message), SetFile::kOk) << message;
  const ParetoSet& set = wb->paretoSet;
  ASSERT_EQ(set.GetPointCount(), 2);
  EXPECT_EQ(set.GetVariableCount(), 1);
  EXPECT_EQ(set.GetObjectiveCount(), 1);
  EXPECT_EQ(set.GetObjective(0, 1), 4.0);
  // Positions past the used length hold the placeholder values.
  EXPECT_EQ(set.RawPoint(0)[5], 5.0);
}

TEST_F(SetFileTest, RefusedFilesLeaveTheSetAsItWasAndNameTheLine) {
  struct Case {
    const char* what;
    const char* text;
    const char* says;  // part of the message
  };
  const Case cases[] = {
      {"empty", "", "line 1:"},
      {"counts cut short", "       1       0       0\n",
       "line 1: the file ends before the objective count"},
      {"count not an integer", "       1       0     0.5       1       1\n",
       "line 1: the constraint count \"0.5\""},
      {"header cut short", "       2       0       0       1       1\n        x0\n",
       "inside the header row"},
      {"fewer points than announced",
       "       1       0       0       1       3\n        x0        f0\n    1.0000    2.0000\n"
       "    3.0000    4.0000\n",
       "line 4: the file ends after 0 of the 2 values of point 2"},
      {"point cut short",
       "       1       0       0       1       1\n        x0        f0\n    1.0000\n",
       "line 3: the file ends after 1 of the 2 values of point 0"},
      {"word not a number",
       "       1       0       0       1       2\n        x0        f0\n    1.0000    2.0000\n"
       "    3.0000     abcde\n",
       "line 4: \"abcde\" is not a number"},
      {"number with trailing text",
       "       1       0       0       1       1\n        x0        f0\n    1.0000    2.0x00\n",
       "line 3: \"2.0x00\" is not a number"},
      {"too many points", "       1       0       0       1    1001\n",
       "line 1: 1001 points exceed the 1000"},
      {"points too wide", "     100       0     100      11       0\n",
       "line 1: 100 + 100 + 11 values"},
      {"more equalities than constraints", "       1       3       2       1       0\n",
       "line 1: the equality count 3 exceeds the constraint count 2"},
      {"negative count", "       1       0       0      -1       0\n",
       "line 1: a count is negative"},
      {"more rows than announced",
       "       1       0       0       1       1\n        x0        f0\n    1.0000    2.0000\n"
       "\n    3.0000    4.0000\n",
       "line 5: \"3.0000\" comes after the 1 points the file announces"},
      {"a row longer than the columns",
       "       1       0       0       1       1\n        x0        f0\n    1.0000    2.0000"
       "    5.0000\n",
       "line 3: \"5.0000\" comes after"},
      {"touching cell that is not a number",
       "       1       0       0       1       1\n        x0        f0\n    1.0000-2.0000x\n",
       "line 3: \"1.0000-2.0000x\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh workbench gives each case the same two points to lose, so damage done by one case
    // cannot hide in the next.
    auto wb = std::make_unique<Workbench>();
    wb->New();
    const std::string before = SetFile::Text(wb->paretoSet);
    // The text goes through a real file because the message must also name the path, which only
    // Read knows.
    WriteFile(Path("bad.set"), c.text);
    std::string message;
    EXPECT_EQ(SetFile::Read(Path("bad.set"), wb->paretoSet, &message), SetFile::kBadFormat);
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_NE(message.find(Path("bad.set")), std::string::npos) << message;
    // Several cases fail in a late row, after good values have been read. The set may therefore
    // change only once the whole file has been accepted.
    EXPECT_EQ(SetFile::Text(wb->paretoSet), before);
  }
}

TEST_F(SetFileTest, MissingFileAndUnwritableTargetAreReported) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  std::string message;
  EXPECT_EQ(SetFile::Read(Path("none.set"), wb->paretoSet, &message), SetFile::kCannotOpen);
  EXPECT_NE(message.find("none.set"), std::string::npos);
  EXPECT_EQ(wb->paretoSet.GetPointCount(), 2);

  // The target folder does not exist. The same status covers this and the folder in the way below,
  // so the message has to carry the name of the target.
  EXPECT_EQ(SetFile::Write(wb->paretoSet, Path("no/such/dir/x.set"), &message),
            SetFile::kCannotWrite);
  EXPECT_NE(message.find("x.set"), std::string::npos);
  // A directory in the way is not replaced.
  fs::create_directory(Path("taken.set"));
  EXPECT_EQ(SetFile::Write(wb->paretoSet, Path("taken.set"), &message), SetFile::kCannotWrite);
  EXPECT_TRUE(fs::is_directory(Path("taken.set")));
}

TEST_F(SetFileTest, SavingOverAFileReplacesItWholeAndKeepsItsMode) {
  // The old content is much longer than the new one, so any part of it left behind would show in
  // the comparison.
  WriteFile(Path("old.set"), std::string(5000, 'z'));
  // 0640 differs from the 0644 that new files get under the common umask 022, so a replacement
  // that did not carry the mode over would be noticed there.
  fs::permissions(Path("old.set"), fs::perms(0640));
  ParetoSet set;
  ASSERT_TRUE(set.Resize(1, 0, 0, 0));
  std::string message;
  ASSERT_EQ(SetFile::Write(set, Path("old.set"), &message), SetFile::kOk) << message;
  // A set without points still gives the counts row and the header row.
  EXPECT_EQ(ReadFile(Path("old.set")), "       1       0       0       0       0\n        x0\n");
  EXPECT_EQ(fs::status(Path("old.set")).permissions() & fs::perms::all, fs::perms(0640));
}

}  // namespace
}  // namespace karven
