/*
 * Checks the binary problem record from both sides: what SerializeProblem writes, and what
 * LoadProblemBytes and LoadProblemFile accept, refuse or leave alone. Fill builds a varied
 * problem, the Put functions build or damage records without using the writer, and FirstDifference
 * compares the bytes. A recording policy shows whether and with which paths the loader asked
 * before loading libraries. The remaining tests go through the file system in a temporary
 * directory of their own and look at failed opens, replaced files, links, messages and leftovers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "problem/LibraryPolicy.h"
#include "problem/LibraryProbe.h"
#include "problem/ProblemFile.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using test::TestLibrary;

// Writes little-endian fields into a record at fixed offsets, independently of
// the writer under test.
void Put(Bytes& b, std::size_t offset, std::uint64_t value, int size) {
  // The lowest byte goes first, so 300 written as a word becomes 2C 01. Writing past the end
  // throws, because at() checks the offset.
  for (int i = 0; i < size; ++i) b.at(offset + i) = static_cast<unsigned char>(value >> (8 * i));
}
void PutWord(Bytes& b, std::size_t offset, std::uint16_t v) { Put(b, offset, v, 2); }
// Going through the unsigned type keeps the bit pattern of a negative number, so -1 becomes four
// bytes FF.
void PutLong(Bytes& b, std::size_t offset, std::int32_t v) {
  Put(b, offset, static_cast<std::uint32_t>(v), 4);
}
void PutDouble(Bytes& b, std::size_t offset, double v) {
  Put(b, offset, std::bit_cast<std::uint64_t>(v), 8);
}
// No NUL is written; texts shorter than their field rely on the zeros already in the record. The
// caller has to keep offset plus length inside the buffer.
void PutText(Bytes& b, std::size_t offset, const std::string& text) {
  std::memcpy(b.data() + offset, text.data(), text.size());
}
// An objective record takes 114 bytes: 4 for the kind, 100 for the text, 2 for the active flag and
// 8 for the multiplier. Ten of them from 1620 end at 2760, where the inequalities begin.
std::size_t ObjectiveAt(int k) { return 1620 + 114 * k; }
// Constraint records have no multiplier and take 106 bytes. A hundred inequalities fill 2760 to
// 13360, and a hundred equalities from there end at 23960, the length of the whole record.
std::size_t InequalityAt(int k) { return 2760 + 106 * k; }
std::size_t EqualityAt(int k) { return 13360 + 106 * k; }

// Returns SIZE_MAX when both are equal. If one is the beginning of the other, the result is the
// shorter length, so a difference in size counts as well.
std::size_t FirstDifference(const Bytes& a, const Bytes& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) return i;
  }
  return a.size() == b.size() ? SIZE_MAX : std::min(a.size(), b.size());
}

// Gives the same answer at every call and keeps the arguments of the last one. The call count lets
// tests show that the loader asked once for all libraries, or not at all.
struct RecordingPolicy : LibraryPolicy {
  explicit RecordingPolicy(bool allow) : allow(allow) {}
  bool MayLoadLibraries(const std::string& f, const std::vector<std::string>& p) override {
    ++calls;
    file = f;
    paths = p;
    return allow;
  }
  bool allow;
  int calls = 0;
  std::string file;
  std::vector<std::string> paths;
};

class ProblemFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable string, and the changed
    // string is the directory's name. Each test gets its own directory, which lets some tests
    // count the entries in it.
    std::string pattern = (fs::path(::testing::TempDir()) / "karven-problemfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // A problem using every kind of field: text and library slots in all three
  // groups, bounds, multipliers, counts.
  static void Fill(Problem& p) {
    p.variableCount = 3;
    p.equalityCount = 1;
    p.constraintCount = 3;
    p.objectiveCount = 2;
    p.accuracy = 1e-3;
    p.problemType = kMultiCriteria;
    // Slot 4 is selected but not active, so a loader that mixed up the two would be noticed.
    p.selectedObjective = 4;
    for (int i = 0; i < kMaxVariables; ++i) {
      // Lower and upper bounds differ for every variable, so a swapped pair or a shifted index
      // changes the bytes.
      p.lowerBounds[i] = -0.5 * (i + 1);
      p.upperBounds[i] = 1.25 * i + 1.0;
    }
    ASSERT_TRUE(p.objectives[0].AssignText("(x0,x1)=x0+x1"));
    p.objectives[0].active = 1;
    p.convolutionMultipliers[0] = 0.5;
    ASSERT_TRUE(p.objectives[4].AttachLibrary(TestLibrary("sum")));
    p.convolutionMultipliers[4] = 2.0;
    // Slot 9 has no function; its multiplier has to be saved all the same.
    p.convolutionMultipliers[9] = -3.5;
    ASSERT_TRUE(p.inequalities[2].AssignText("(x0)=x0-1"));
    p.inequalities[2].active = 1;
    ASSERT_TRUE(p.inequalities[60].AttachLibrary(TestLibrary("rosenbrock")));
    p.inequalities[60].active = 1;
    // Slot 99 is the last record of the file, so this text also covers its end.
    ASSERT_TRUE(p.equalities[99].AssignText("(x0,x1,x2)=x2*x2"));
    p.equalities[99].active = 1;
  }

  std::string PathOf(const std::string& name) const { return (dir / name).string(); }

  fs::path dir;
};

TEST_F(ProblemFileTest, RecordMatchesAHandBuiltLayoutByteForByte) {
  auto wb = std::make_unique<Workbench>();
  Fill(wb->problem);

  // Whatever is not put below is expected to be zero, including unused text bytes and the kind of
  // library slots, which is 0 just as for empty ones.
  Bytes expected(23960, 0);
  PutWord(expected, 0, 3);
  PutWord(expected, 2, 1);
  PutWord(expected, 4, 3);
  PutWord(expected, 6, 2);
  PutDouble(expected, 8, 1e-3);
  PutWord(expected, 16, 1);
  // Each variable takes 16 bytes, so the bounds run from 18 to 18 + 1600 = 1618, where the
  // selected objective follows.
  for (int i = 0; i < 100; ++i) {
    PutDouble(expected, 18 + 16 * i, 1.25 * i + 1.0);      // upper first
    PutDouble(expected, 18 + 16 * i + 8, -0.5 * (i + 1));  // then lower
  }
  PutWord(expected, 1618, 4);
  PutLong(expected, ObjectiveAt(0), 1);
  PutText(expected, ObjectiveAt(0) + 4, "(x0,x1)=x0+x1");
  // The active flag sits behind the kind and the text, at 4 + 100 = 104, and the multiplier of an
  // objective behind that, at 106.
  PutWord(expected, ObjectiveAt(0) + 104, 1);
  PutDouble(expected, ObjectiveAt(0) + 106, 0.5);
  // A library slot stores its path in the text field and keeps kind 0. Its active flag is not put
  // because Fill leaves objective 4 inactive.
  PutText(expected, ObjectiveAt(4) + 4, TestLibrary("sum"));
  PutDouble(expected, ObjectiveAt(4) + 106, 2.0);
  PutDouble(expected, ObjectiveAt(9) + 106, -3.5);
  PutLong(expected, InequalityAt(2), 1);
  PutText(expected, InequalityAt(2) + 4, "(x0)=x0-1");
  PutWord(expected, InequalityAt(2) + 104, 1);
  PutText(expected, InequalityAt(60) + 4, TestLibrary("rosenbrock"));
  PutWord(expected, InequalityAt(60) + 104, 1);
  PutLong(expected, EqualityAt(99), 1);
  PutText(expected, EqualityAt(99) + 4, "(x0,x1,x2)=x2*x2");
  PutWord(expected, EqualityAt(99) + 104, 1);

  const Bytes actual = SerializeProblem(wb->problem);
  ASSERT_EQ(actual.size(), 23960u);
  EXPECT_EQ(FirstDifference(actual, expected), SIZE_MAX);
}

TEST_F(ProblemFileTest, CountsAreWrittenAsTheirLow16Bits) {
  auto wb = std::make_unique<Workbench>();
  // 65543 is 65536 + 7, so 7 remains in the low 16 bits. The problem type -1 becomes FF FF in the
  // same way.
  wb->problem.variableCount = 65536 + 7;
  wb->problem.problemType = -1;
  const Bytes bytes = SerializeProblem(wb->problem);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[16], 0xFF);
  EXPECT_EQ(bytes[17], 0xFF);
}

TEST_F(ProblemFileTest, SavedProblemReadsBackWholeWithItsLibrariesWorking) {
  auto source = std::make_unique<Workbench>();
  Fill(source->problem);
  const std::string file = PathOf("problem");
  std::string message;
  ASSERT_TRUE(SaveProblemFile(file, source->problem, &message)) << message;
  EXPECT_EQ(fs::file_size(file), 23960u);

  auto target = std::make_unique<Workbench>();
  target->New();
  Problem& p = target->problem;
  // These fields are not part of the record. They get distinct values here so that a loader
  // resetting them would be caught below.
  p.currentPoint[0] = 0.75;
  p.currentValue = 42.0;
  p.resultVector[1] = 8.0;
  p.constraintMultipliers[2] = 6.0;
  p.functionConstants[3] = 11.0;
  RecordingPolicy policy(true);
  const ProblemLoadResult result = LoadProblemFile(file, p, policy);
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_TRUE(result.message.empty());
  EXPECT_TRUE(result.unloadedLibraries.empty());
  EXPECT_EQ(policy.calls, 1);
  EXPECT_EQ(policy.file, file);
  // One question covers both libraries, with the paths in slot order: objectives before
  // inequalities.
  EXPECT_EQ(policy.paths,
            (std::vector<std::string>{TestLibrary("sum"), TestLibrary("rosenbrock")}));

  // Every saved field is back: the record written again is the same record.
  EXPECT_EQ(FirstDifference(SerializeProblem(p), SerializeProblem(source->problem)), SIZE_MAX);
  EXPECT_EQ(p.variableCount, 3);
  EXPECT_EQ(p.selectedObjective, 4);
  EXPECT_EQ(p.objectives[0].kind, SlotKind::Text);
  EXPECT_EQ(p.inequalities[60].kind, SlotKind::Library);
  EXPECT_DOUBLE_EQ(p.convolutionMultipliers[9], -3.5);

  // What the file does not hold stays as it was.
  EXPECT_DOUBLE_EQ(p.currentPoint[0], 0.75);
  EXPECT_DOUBLE_EQ(p.currentValue, 42.0);
  EXPECT_DOUBLE_EQ(p.resultVector[1], 8.0);
  EXPECT_DOUBLE_EQ(p.constraintMultipliers[2], 6.0);
  EXPECT_DOUBLE_EQ(p.functionConstants[3], 11.0);
  EXPECT_EQ(target->paretoSet.GetPointCount(), 2);

  // The functions work: the selected library objective, the problem vector
  // (equality 99, inequalities 2 and 60) and both multicriteria objectives.
  const double x[] = {1.0, 2.0, 3.0};
  EXPECT_DOUBLE_EQ(target->evaluator.EvaluateSelectedObjective(x), 14.0);
  EXPECT_EQ(target->evaluator.status, FunctionEvaluator::kOk);
  double values[4] = {};
  target->evaluator.EvaluateProblemVector(x, values);
  // Equality 99 gives 3 * 3 = 9, inequality 2 gives 1 - 1 = 0, inequality 60 is the library and
  // gives 100, and the selected objective 4 comes last with 14.
  EXPECT_DOUBLE_EQ(values[0], 9.0);
  EXPECT_DOUBLE_EQ(values[1], 0.0);
  EXPECT_DOUBLE_EQ(values[2], 100.0 * (2.0 - 1.0) * (2.0 - 1.0));
  EXPECT_DOUBLE_EQ(values[3], 14.0);
  // Both slots naming a library hold a handle of their own.
  source.reset();
  EXPECT_TRUE(test::IsLoaded(TestLibrary("sum")));
  EXPECT_DOUBLE_EQ(target->evaluator.EvaluateSelectedObjective(x), 14.0);
}

TEST_F(ProblemFileTest, RefusedOrMissingLibrariesKeepTheirPathsAndEvaluateAsUndefined) {
  auto source = std::make_unique<Workbench>();
  Fill(source->problem);
  // SetTextField changes the text without loading anything. The kind stays Library, so the record
  // holds a path that the loader has to deal with.
  source->problem.equalities[1].SetTextField("/nonexistent/libgone.so");
  source->problem.equalities[2].SetTextField("relative.so");
  source->problem.inequalities[3].SetTextField(TestLibrary("sum"));  // a second slot, same path
  const Bytes saved = SerializeProblem(source->problem);

  // Both answers are tried on the same bytes: a refusal leaves all libraries out, a permission
  // just those that cannot be loaded.
  for (bool allow : {false, true}) {
    auto wb = std::make_unique<Workbench>();
    RecordingPolicy policy(allow);
    const ProblemLoadResult result = LoadProblemBytes(saved, wb->problem, policy, "named.prb");
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(policy.calls, 1);
    EXPECT_EQ(policy.file, "named.prb");
    // Each path once, in slot order; the relative one is never loaded, so not asked about.
    EXPECT_EQ(policy.paths, (std::vector<std::string>{TestLibrary("sum"), TestLibrary("rosenbrock"),
                                                      "/nonexistent/libgone.so"}));
    const Problem& p = wb->problem;
    EXPECT_EQ(p.objectives[4].Text(), TestLibrary("sum"));
    EXPECT_EQ(p.objectives[4].kind, SlotKind::Library);
    // A refused slot keeps its path and kind and lacks the function pointer, which is what makes
    // it evaluate as undefined.
    EXPECT_EQ(p.objectives[4].function != nullptr, allow);
    EXPECT_EQ(p.inequalities[3].function != nullptr, allow);
    EXPECT_EQ(p.equalities[1].Text(), "/nonexistent/libgone.so");
    EXPECT_EQ(p.equalities[1].function, nullptr);
    EXPECT_EQ(p.equalities[2].Text(), "relative.so");
    EXPECT_EQ(p.equalities[2].function, nullptr);
    // This list goes by slot and not by path, so the sum library appears twice when refused, for
    // objective 4 and inequality 3. The relative path is in the list under both answers, although
    // the policy was not asked about it.
    const std::vector<std::string> expectedUnloaded =
        allow ? std::vector<std::string>{"/nonexistent/libgone.so", "relative.so"}
              : std::vector<std::string>{TestLibrary("sum"), TestLibrary("sum"),
                                         TestLibrary("rosenbrock"), "/nonexistent/libgone.so",
                                         "relative.so"};
    EXPECT_EQ(result.unloadedLibraries, expectedUnloaded);

    const double x[] = {1.0, 2.0, 3.0};
    // The selected objective is a library slot: 14 when loaded, otherwise 0 together with the
    // undefined status.
    EXPECT_DOUBLE_EQ(wb->evaluator.EvaluateSelectedObjective(x), allow ? 14.0 : 0.0);
    EXPECT_EQ(wb->evaluator.status,
              allow ? FunctionEvaluator::kOk : FunctionEvaluator::kUndefinedFunction);
    // Saving again erases no path.
    EXPECT_EQ(FirstDifference(SerializeProblem(p), saved), SIZE_MAX);
  }
}

TEST_F(ProblemFileTest, AFileWithoutLibrariesAsksNothing) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  ASSERT_TRUE(wb->problem.objectives[0].AssignText("(x0)=x0"));
  const Bytes saved = SerializeProblem(wb->problem);
  // The policy would refuse, but with just a text in the file there is no path to ask about.
  RecordingPolicy policy(false);
  ASSERT_TRUE(LoadProblemBytes(saved, wb->problem, policy).ok());
  EXPECT_EQ(policy.calls, 0);
}

TEST_F(ProblemFileTest, ReadingSlotsReleasesTheirLibrariesAndDropsFailedTexts) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  Problem& p = wb->problem;
  // This library and the text below belong to the old problem. The record read later has nothing
  // in inequality slot 5, so the library has to be closed.
  ASSERT_TRUE(p.inequalities[5].AttachLibrary(TestLibrary("rosenbrock")));
  ASSERT_TRUE(p.objectives[0].AssignText("(x0)=x0*100"));

  auto other = std::make_unique<Workbench>();
  other->New();
  Bytes bytes = SerializeProblem(other->problem);
  // Objective 0: '(x0)=ln(' does not compile; kind 7 counts as a text; a text
  // field without NUL is read as its first 99 bytes.
  PutLong(bytes, ObjectiveAt(0), 1);
  PutText(bytes, ObjectiveAt(0) + 4, "(x0)=ln(");
  PutLong(bytes, ObjectiveAt(1), 7);
  PutText(bytes, ObjectiveAt(1) + 4, "(x0)=x0+2");
  // The 8 characters before the digits and 91 ones make 99. The 9 added below fills the last byte
  // of the field, so no NUL ends the text, and the reader has to drop that 9.
  const std::string longText = "(x0)=x0+" + std::string(91, '1');
  ASSERT_EQ(longText.size(), 99u);
  PutLong(bytes, ObjectiveAt(2), 1);
  PutText(bytes, ObjectiveAt(2) + 4, longText + "9");
  PutWord(bytes, ObjectiveAt(2) + 104, 3);  // any non-zero flag means active
  // This is equality slot 4, the second text that does not compile, in another group than the
  // first.
  PutLong(bytes, kEqualityRecordsOffset + 4 * kConstraintRecordSize, 1);
  PutText(bytes, kEqualityRecordsOffset + 4 * kConstraintRecordSize + 4, "(x0)=x0+");

  RecordingPolicy policy(true);
  const ProblemLoadResult result = LoadProblemBytes(bytes, p, policy);
  ASSERT_TRUE(result.ok());
  // The texts that did not compile are named with the interpreter's message,
  // so that a later save need not drop them unasked.
  ASSERT_EQ(result.failedTexts.size(), 2u);
  // Failures are listed in the order in which the groups are read, objectives before equalities,
  // with the slot number counted inside the group.
  EXPECT_EQ(result.failedTexts[0].group, FailedSlotText::kObjective);
  EXPECT_EQ(result.failedTexts[0].slot, 0);
  EXPECT_EQ(result.failedTexts[0].text, "(x0)=ln(");
  EXPECT_FALSE(result.failedTexts[0].reason.empty());
  EXPECT_EQ(result.failedTexts[1].group, FailedSlotText::kEquality);
  EXPECT_EQ(result.failedTexts[1].slot, 4);
  EXPECT_TRUE(p.equalities[4].IsEmpty());
  EXPECT_FALSE(test::IsLoaded(TestLibrary("rosenbrock")));
  EXPECT_TRUE(p.inequalities[5].IsEmpty());
  EXPECT_TRUE(p.objectives[0].IsEmpty());
  EXPECT_EQ(p.objectives[1].kind, SlotKind::Text);
  EXPECT_EQ(p.objectives[1].Text(), "(x0)=x0+2");
  EXPECT_EQ(p.objectives[2].kind, SlotKind::Text);
  EXPECT_EQ(p.objectives[2].Text(), longText);
  // The flag 3 in the file is read as 1.
  EXPECT_EQ(p.objectives[2].active, 1);

  // The earlier compiled text of objective 0 is not used any more.
  const double x[] = {2.0, 0.0, 0.0};
  EXPECT_DOUBLE_EQ(wb->evaluator.EvaluateSelectedObjective(x), 0.0);
  EXPECT_EQ(wb->evaluator.status, FunctionEvaluator::kUndefinedFunction);
  p.selectedObjective = 1;
  // Slot 1 came in with kind 7 and works as a text: 2 + 2 = 4.
  EXPECT_DOUBLE_EQ(wb->evaluator.EvaluateSelectedObjective(x), 4.0);
}

TEST_F(ProblemFileTest, RefusedFilesLeaveTheProblemExactlyAsItWas) {
  auto source = std::make_unique<Workbench>();
  Fill(source->problem);
  const Bytes good = SerializeProblem(source->problem);
  // Releases the libraries of the source, so the ones looked at below belong to the problem that
  // is being loaded into.
  source.reset();

  // Either the good record is cut to length bytes, or, with length 0, the word at offset is
  // replaced by value.
  struct Case {
    const char* name;
    std::size_t length;  // 0: the whole record
    std::size_t offset;
    std::uint16_t value;
    const char* secondLine;
  };
  // The cut cases name the field where the data ends: bounds start at 18 with 16 bytes per
  // variable, so 100 bytes end inside variable 5, which covers 98 to 113. The other cases put one
  // count just or far outside its range; 4 equalities are too many because Fill declares 3
  // constraints.
  const Case cases[] = {
      {"one byte short", 23959, 0, 0, "in equality slot 99"},
      {"bounds cut", 100, 0, 0, "in the bounds of variable 5"},
      {"a single byte", 1, 0, 0, "in the number of variables"},
      {"no variables", 0, 0, 0, "number of variables is 0"},
      {"101 variables", 0, 0, 101, "number of variables is 101"},
      {"65535 variables", 0, 0, 65535, "number of variables is 65535"},
      {"101 constraints", 0, 4, 101, "number of constraints is 101"},
      {"equalities above constraints", 0, 2, 4, "number of equalities is 4"},
      {"11 objectives", 0, 6, 11, "number of objectives is 11"},
      {"selected objective 10", 0, 1618, 10, "selected objective is 10"},
      {"problem type 2", 0, 16, 2, "problem type is 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    if (c.length != 0) {
      bytes.resize(c.length);
    } else {
      PutWord(bytes, c.offset, c.value);
    }
    auto wb = std::make_unique<Workbench>();
    Fill(wb->problem);
    const Bytes before = SerializeProblem(wb->problem);
    // The same pointer after the refusal shows that the library was not closed and opened again.
    const LibraryFunction library = wb->problem.inequalities[60].function;
    RecordingPolicy policy(true);

    const ProblemLoadResult result = LoadProblemBytes(bytes, wb->problem, policy);
    EXPECT_EQ(result.status, ProblemLoadResult::kFormatError);
    const std::string prefix = "Unexpected file format.\n";
    ASSERT_EQ(result.message.substr(0, prefix.size()), prefix);
    EXPECT_NE(result.message.find(c.secondLine, prefix.size()), std::string::npos)
        << result.message;
    EXPECT_EQ(result.message.find('\n', prefix.size()), std::string::npos);  // two lines
    // The record is checked before the policy is asked, so nobody has to decide about the
    // libraries of a file that is refused anyway.
    EXPECT_EQ(policy.calls, 0);
    EXPECT_EQ(FirstDifference(SerializeProblem(wb->problem), before), SIZE_MAX);
    EXPECT_EQ(wb->problem.inequalities[60].function, library);
    const double x[] = {1.0, 2.0, 3.0};
    // Objective 0 is a text and gives 1 + 2 = 3, so the compiled form survived as well as the
    // saved fields.
    wb->problem.selectedObjective = 0;
    EXPECT_DOUBLE_EQ(wb->evaluator.EvaluateSelectedObjective(x), 3.0);
  }
}

TEST_F(ProblemFileTest, EmptyFileChangesNothingAndExtraBytesAreIgnored) {
  auto wb = std::make_unique<Workbench>();
  Fill(wb->problem);
  const Bytes before = SerializeProblem(wb->problem);
  const std::string empty = PathOf("empty");
  // Opening and closing the stream creates a file of 0 bytes.
  std::ofstream(empty).close();
  RecordingPolicy policy(true);
  const ProblemLoadResult result = LoadProblemFile(empty, wb->problem, policy);
  // An empty file counts as success; emptyFile is what tells it apart from a file that was read.
  EXPECT_TRUE(result.ok());
  EXPECT_TRUE(result.emptyFile);
  EXPECT_EQ(FirstDifference(SerializeProblem(wb->problem), before), SIZE_MAX);

  auto other = std::make_unique<Workbench>();
  other->New();
  Bytes longer = SerializeProblem(other->problem);
  // Four bytes behind the complete record, which must not make the loader refuse it.
  longer.insert(longer.end(), {0xFF, 0xFF, 0x01, 0x02});
  const std::string file = PathOf("longer");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(longer.data()),
             static_cast<std::streamsize>(longer.size()));
  const ProblemLoadResult read = LoadProblemFile(file, wb->problem, policy);
  ASSERT_TRUE(read.ok()) << read.message;
  EXPECT_FALSE(read.emptyFile);
  EXPECT_EQ(wb->problem.variableCount, 3);
  // Both problems have 3 variables, so this is the check that shows the new record was read: Fill
  // had put a library into slot 4.
  EXPECT_TRUE(wb->problem.objectives[4].IsEmpty());
}

TEST_F(ProblemFileTest, UnopenableFilesAreReportedAndChangeNothing) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  RecordingPolicy policy(true);
  // The directory itself is tried too, since it exists but cannot be read as a file.
  for (const std::string& path : {PathOf("missing"), dir.string()}) {
    const ProblemLoadResult result = LoadProblemFile(path, wb->problem, policy);
    EXPECT_EQ(result.status, ProblemLoadResult::kOpenFailed) << path;
    EXPECT_EQ(result.message, "Failed to open document.");
    EXPECT_EQ(wb->problem.variableCount, 3);
  }
}

TEST_F(ProblemFileTest, SaveReplacesTheTargetWholeAndKeepsItsMode) {
  auto wb = std::make_unique<Workbench>();
  Fill(wb->problem);
  const std::string file = PathOf("kept");
  std::ofstream(file) << "an older file";
  // A mode that differs from the usual default, so that a file put in place of the old one without
  // copying its mode would be noticed.
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(SaveProblemFile(file, wb->problem));
  EXPECT_EQ(fs::file_size(file), 23960u);
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // Through a symbolic link the linked file is written and the link stays.
  const std::string link = PathOf("link");
  fs::create_symlink(file, link);
  wb->problem.variableCount = 9;
  ASSERT_TRUE(SaveProblemFile(link, wb->problem));
  EXPECT_TRUE(fs::is_symlink(link));
  auto back = std::make_unique<Workbench>();
  RecordingPolicy policy(false);
  // Reading through the real name and not the link shows that the linked file got the new content.
  ASSERT_TRUE(LoadProblemFile(file, back->problem, policy).ok());
  EXPECT_EQ(back->problem.variableCount, 9);

  // Only the saved files remain: no temporary is left behind.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    (void)entry;
    ++entries;
  }
  // The two entries are the saved file and the link to it.
  EXPECT_EQ(entries, 2);
}

struct ConstantCallback : SlotCallback {
  double Evaluate(const double*, int, bool*) override { return 1.0; }
};

TEST_F(ProblemFileTest, ACallbackIsNeverWrittenToAFile) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  ASSERT_TRUE(wb->problem.objectives[0].AssignText("(x0)=x0"));
  const Bytes before = SerializeProblem(wb->problem);
  wb->problem.inequalities[3].AssignCallback(std::make_shared<ConstantCallback>());
  // Kept active so that the flag can be seen in the record further down.
  wb->problem.inequalities[3].active = 1;
  EXPECT_EQ(CallbackSlotName(wb->problem), "inequality slot 3");

  const std::string path = PathOf("callback.karven");
  std::string message;
  // The refusal comes before anything is created, so the path must not exist afterwards.
  EXPECT_FALSE(SaveProblemFile(path, wb->problem, &message));
  EXPECT_EQ(message,
            "Failed to save document.\nThe function of inequality slot 3 is given in code (a "
            "Python function); a problem file has no place for it. Give the slot a text or a "
            "library first.");
  EXPECT_FALSE(fs::exists(path));

  // In memory the slot reads as an empty library slot that is active.
  Bytes expected = before;
  // The flag is the one difference from the record made before: kind 0 and an empty text are what
  // an unused slot has as well, so the record alone could not tell that a callback was there.
  PutWord(expected, InequalityAt(3) + 104, 1);
  EXPECT_EQ(FirstDifference(SerializeProblem(wb->problem), expected), SIZE_MAX);
  wb->problem.inequalities[3].Empty();
  EXPECT_EQ(CallbackSlotName(wb->problem), "");
  // Once the slot is emptied the same save goes through.
  EXPECT_TRUE(SaveProblemFile(path, wb->problem, &message));
}

TEST_F(ProblemFileTest, FailedSaveReportsAndLeavesNoTemporary) {
  auto wb = std::make_unique<Workbench>();
  wb->New();
  const fs::path occupied = dir / "occupied";
  fs::create_directory(occupied);
  // The entry inside gives the test something to find afterwards, showing that the failed save did
  // not remove or replace the directory.
  fs::create_directory(occupied / "inside");
  // The framework's message, then the reason on a line of its own.
  const std::pair<std::string, const char*> cases[] = {
      {PathOf("no/such/dir/file"), "Failed to save document.\nNo such file or directory."},
      {occupied.string(), "Failed to save document.\nIt is a directory."},
      {std::string(), "Failed to save document.\nNo file name given."},
  };
  // The cases fail for different reasons: a missing parent directory, a target that is a
  // directory, and no name at all.
  for (const auto& [path, says] : cases) {
    std::string message;
    EXPECT_FALSE(SaveProblemFile(path, wb->problem, &message)) << path;
    EXPECT_EQ(message, says);
  }
  EXPECT_TRUE(fs::is_directory(occupied / "inside"));
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    (void)entry;
    ++entries;
  }
  // Just the directory made above is left, so the failed saves put no temporary file next to it.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace karven
