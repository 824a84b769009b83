/*
 * Checks how the evaluator turns the slots of a problem into numbers and a status. The fixture
 * makes a new workbench for each test, the tests fill slots with texts, libraries or callbacks,
 * and the evaluator is then called on a fixed point. Results come back as a return value or in the
 * caller's array, while errors are read from the status member afterwards. The replaced global
 * operator new feeds a counter that the last test switches on around its evaluations to show that
 * they allocate nothing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "problem/FunctionEvaluator.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

// The replacement pair below is malloc/free on both sides; GCC cannot see that
// through inlining and would warn at every delete of the suite.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Counts the allocations made while counting is switched on, so that a test can
// show that evaluation allocates nothing.
namespace {
// Both variables are per thread, so allocations of another thread cannot disturb the count of the
// thread under test.
thread_local bool countAllocations = false;
thread_local long allocations = 0;
}  // namespace

// malloc(0) may return null, which would be taken for exhausted memory here, so a request for 0
// bytes asks for 1.
void* operator new(std::size_t size) {
  if (countAllocations) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The nothrow form has to count as well, or allocations made through it would escape the check. It
// passes the null of a failed malloc on to its caller instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (countAllocations) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
// Memory now comes from malloc, so both forms of delete have to give it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace karven {
namespace {

using Status = FunctionEvaluator::Status;

class FunctionEvaluatorTest : public ::testing::Test {
 protected:
  // New puts the problem into its starting state with three variables, which is why the point x
  // below has three values and tests that need another count set it themselves.
  void SetUp() override {
    wb = std::make_unique<Workbench>();
    wb->New();
  }
  Problem& problem() { return wb->problem; }
  FunctionEvaluator& evaluator() { return wb->evaluator; }
  // Returns void because ASSERT_TRUE needs that. A text that does not compile ends this helper and
  // not the calling test, and the active flag then stays as it was.
  static void Text(FunctionSlot& slot, const char* text, int active = 1) {
    ASSERT_TRUE(slot.AssignText(text)) << text;
    slot.active = active;
  }

  std::unique_ptr<Workbench> wb;
  double x[3] = {1.0, 2.0, 3.0};
};

TEST_F(FunctionEvaluatorTest, LibrarySlotEvaluatesThroughARealSharedLibrary) {
  std::string message;
  ASSERT_TRUE(problem().objectives[0].AttachLibrary(test::TestLibrary("sum"), &message)) << message;
  // The expected value is 1 + 4 + 9 = 14 at the point (1, 2, 3).
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x), 14.0);
  EXPECT_EQ(evaluator().status, Status::kOk);
}

TEST_F(FunctionEvaluatorTest, LibraryGetsACopySoThePointStaysAsItWas) {
  ASSERT_TRUE(problem().objectives[0].AttachLibrary(test::TestLibrary("scribble")));
  // The value has to be the same at both calls: had the first call's writes reached x or stayed in
  // the copy, the checks below would see it.
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x), 1.0);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[1], 2.0);
  // The copy is refreshed at every call, not left scribbled on.
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x), 1.0);
}

TEST_F(FunctionEvaluatorTest, EmptySlotIsUndefinedAndTextErrorsAreInterpreterErrors) {
  struct Case {
    const char* text;  // nullptr: the slot stays empty
    double x0;
    int status;
    double value;
  };
  const Case cases[] = {
      {nullptr, 1.0, Status::kUndefinedFunction, 0.0},
      {"(x0)=sqrt(x0)", -1.0, Status::kInterpreterError, 0.0},
      {"(x0)=ln(x0)", 0.0, Status::kInterpreterError, 0.0},
      {"(x0)=1/x0", 0.0, Status::kInterpreterError, 0.0},
      {"(x0)=1/x0", 4.0, Status::kOk, 0.25},
  };
  for (const Case& c : cases) {
    // New empties the slot, so the case without a text does not evaluate what an earlier case left
    // there.
    wb->New();
    if (c.text != nullptr) Text(problem().objectives[0], c.text);
    const double point[3] = {c.x0, 0.0, 0.0};
    // No status has the value 99 here, so the check below also shows that a successful evaluation
    // writes its status instead of leaving the old one.
    evaluator().status = 99;
    EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(point), c.value) << c.text;
    EXPECT_EQ(evaluator().status, c.status) << (c.text ? c.text : "empty");
  }
}

TEST_F(FunctionEvaluatorTest, SelectedObjectiveCountsWhetherActiveOrNot) {
  // The slot is inactive, yet being selected is enough: both calls below give 1 * 2 = 2.
  Text(problem().objectives[2], "(x0,x1)=x0*x1", 0);
  problem().selectedObjective = 2;
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x), 2.0);
  // Without constraints the problem vector is just the selected objective, so it lands at index 0
  // and overwrites the -7.
  problem().constraintCount = 0;
  double values[1] = {-7.0};
  evaluator().EvaluateProblemVector(x, values);
  EXPECT_DOUBLE_EQ(values[0], 2.0);
  EXPECT_EQ(evaluator().status, Status::kOk);
}

// The vector holds equalities from index 0, inequalities from index equalityCount = 2 and the
// selected objective at index constraintCount = 4. Active slots are packed together whatever their
// slot numbers: equalities 0 and 5 give 1 + 10 and 1 + 50, inequalities 1 and 9 give 2 + 100 and 2
// + 900, and the objective gives x2 = 3.
TEST_F(FunctionEvaluatorTest, ProblemVectorWalksActiveSlotsInSlotOrder) {
  problem().equalityCount = 2;
  problem().constraintCount = 4;
  Text(problem().equalities[0], "(x0)=x0+10");
  Text(problem().equalities[3], "(x0)=x0+30", 0);  // inactive: skipped
  Text(problem().equalities[5], "(x0)=x0+50");
  Text(problem().equalities[7], "(x0)=x0+70");  // beyond the count
  Text(problem().inequalities[1], "(x0,x1)=x1+100");
  Text(problem().inequalities[9], "(x0,x1)=x1+900");
  Text(problem().objectives[0], "(x0,x1,x2)=x2", 0);
  double values[5] = {-1, -1, -1, -1, -1};
  evaluator().EvaluateProblemVector(x, values);
  EXPECT_EQ(evaluator().status, Status::kOk);
  EXPECT_DOUBLE_EQ(values[0], 11.0);
  EXPECT_DOUBLE_EQ(values[1], 51.0);
  EXPECT_DOUBLE_EQ(values[2], 102.0);
  EXPECT_DOUBLE_EQ(values[3], 902.0);
  EXPECT_DOUBLE_EQ(values[4], 3.0);

  // With one active equality for a = 2, position 1 keeps what the caller put there.
  problem().equalities[5].active = 0;
  // Slot 7 moved within the count once slot 5 was switched off, so it has to be switched off too;
  // otherwise it would fill position 1 with 71.
  problem().equalities[7].active = 0;
  double again[5] = {-1, -1, -1, -1, -1};
  evaluator().EvaluateProblemVector(x, again);
  EXPECT_DOUBLE_EQ(again[0], 11.0);
  EXPECT_DOUBLE_EQ(again[1], -1.0);
  // Inequalities start at the declared equality count and not after the last equality found, so
  // 102 stays at index 2.
  EXPECT_DOUBLE_EQ(again[2], 102.0);
}

TEST_F(FunctionEvaluatorTest, StatusIsThatOfTheLastFailingSlot) {
  problem().equalityCount = 1;
  problem().constraintCount = 1;
  problem().equalities[0].active = 1;
  double values[2];

  // Interpreter error first, undefined objective last: 1.
  Text(problem().equalities[0], "(x0)=ln(x0-1)");
  // ln(1 - 1) fails first, then the empty selected objective fails and overwrites that status.
  evaluator().EvaluateProblemVector(x, values);
  EXPECT_EQ(evaluator().status, Status::kUndefinedFunction);

  // Undefined equality first, interpreter error in the objective last: 2.
  problem().equalities[0].Empty();
  // At x0 = 1 this is the root of -1, which the interpreter refuses.
  Text(problem().objectives[0], "(x0)=sqrt(0-x0)");
  evaluator().EvaluateProblemVector(x, values);
  EXPECT_EQ(evaluator().status, Status::kInterpreterError);

  // Every call starts again from 0.
  problem().equalities[0].active = 0;
  Text(problem().objectives[0], "(x0)=x0");
  evaluator().EvaluateProblemVector(x, values);
  EXPECT_EQ(evaluator().status, Status::kOk);
}

// Unlike the problem vector, these two calls pass over an inactive objective and take the first
// objectiveCount active ones, here slots 1 and 3. In the full vector they follow the two
// constraints at indexes 2 and 3; EvaluateObjectives puts them at 0 and 1.
TEST_F(FunctionEvaluatorTest, FullVectorAndObjectivesTakeTheActiveObjectives) {
  problem().equalityCount = 1;
  problem().constraintCount = 2;
  problem().objectiveCount = 2;
  Text(problem().equalities[4], "(x0)=x0");
  Text(problem().inequalities[0], "(x0,x1)=x1");
  Text(problem().objectives[0], "(x0)=100", 0);
  Text(problem().objectives[1], "(x0)=200");
  Text(problem().objectives[3], "(x0)=400");
  Text(problem().objectives[6], "(x0)=700");  // beyond K = 2
  double full[4] = {};
  evaluator().EvaluateFullVector(x, full);
  EXPECT_DOUBLE_EQ(full[0], 1.0);
  EXPECT_DOUBLE_EQ(full[1], 2.0);
  EXPECT_DOUBLE_EQ(full[2], 200.0);
  EXPECT_DOUBLE_EQ(full[3], 400.0);
  EXPECT_EQ(evaluator().status, Status::kOk);

  // The third element has to keep its -1, which shows that no more than K = 2 values are written.
  double objectives[3] = {-1, -1, -1};
  evaluator().EvaluateObjectives(x, objectives);
  EXPECT_DOUBLE_EQ(objectives[0], 200.0);
  EXPECT_DOUBLE_EQ(objectives[1], 400.0);
  EXPECT_DOUBLE_EQ(objectives[2], -1.0);

  // An active objective emptied by New is undefined in a multicriteria evaluation.
  wb->New();
  problem().objectiveCount = 1;
  // New empties the slot but its active flag is still 1, so the evaluator picks it up and finds no
  // function there.
  ASSERT_EQ(problem().objectives[1].active, 1);
  evaluator().EvaluateObjectives(x, objectives);
  EXPECT_EQ(evaluator().status, Status::kUndefinedFunction);
  EXPECT_DOUBLE_EQ(objectives[0], 0.0);
}

// Just the first variableCount values reach the interpreter, whatever the text declares. The sums
// are 1 + 2 + 0 with two variables, 1 + 2 + 3 with three, and then 10 + 20 + 3 with two again: the
// 3 is left from the call before, and the 99 is not read.
TEST_F(FunctionEvaluatorTest, TextsDeclaringMoreVariablesThanNReadTheValuesLeftInTheInterpreter) {
  problem().variableCount = 2;
  Text(problem().objectives[0], "(x0,x1,x2)=x0+x1+x2");
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x),
                   3.0);  // x2 of a fresh interpreter is 0
  problem().variableCount = 3;
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x), 6.0);
  problem().variableCount = 2;
  const double other[3] = {10.0, 20.0, 99.0};
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(other), 33.0);  // x2 left at 3
}

// A slot can hold a compiled text and an attached library together, and its kind decides which one
// runs. The text gives 1 - 5 = -4; attaching the library again turns the kind back and gives 14.
TEST_F(FunctionEvaluatorTest, EvaluationLooksOnlyAtTheKind) {
  FunctionSlot& slot = problem().objectives[0];
  ASSERT_TRUE(slot.AttachLibrary(test::TestLibrary("sum")));
  Text(slot, "(x0)=x0-5");
  EXPECT_NE(slot.function, nullptr);  // the library stays attached
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x), -4.0);
  ASSERT_TRUE(slot.AttachLibrary(test::TestLibrary("sum")));
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x), 14.0);
}

// A callback of the test: records what it was given and answers with a fixed
// value, failing when told to.
struct RecordingCallback : SlotCallback {
  double Evaluate(const double* x, int n, bool* failed) override {
    seen.assign(x, x + n);
    // The flag is set on failure but not cleared on success, so the evaluator has to pass it in as
    // false.
    if (fail) *failed = true;
    return value;
  }
  std::vector<double> seen;
  double value = 7.5;
  bool fail = false;
};

TEST_F(FunctionEvaluatorTest, CallbackSlotsGetThePointAndReportTheirFailures) {
  auto callback = std::make_shared<RecordingCallback>();
  FunctionSlot& slot = problem().objectives[0];
  ASSERT_TRUE(slot.AttachLibrary(test::TestLibrary("sum")));
  // Assigning a callback, unlike assigning a text, releases the library the slot held.
  slot.AssignCallback(callback);
  EXPECT_EQ(slot.kind, SlotKind::Callback);
  EXPECT_EQ(slot.function, nullptr);  // the library is let go
  EXPECT_FALSE(slot.IsEmpty());
  problem().variableCount = 2;
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x), 7.5);
  EXPECT_EQ(evaluator().status, Status::kOk);
  // The callback gets variableCount = 2 as its length, so the third value of x must not show up.
  EXPECT_EQ(callback->seen, (std::vector<double>{1.0, 2.0}));

  // A failed evaluation is an evaluation error, whatever value comes back.
  callback->fail = true;
  // The value of a failed callback is still passed on, unlike a failing text, which gives 0;
  // callers have to look at the status.
  EXPECT_DOUBLE_EQ(evaluator().EvaluateSelectedObjective(x), 7.5);
  EXPECT_EQ(evaluator().status, Status::kInterpreterError);

  // A text, a library or emptying the slot lets the callback go.
  ASSERT_TRUE(slot.AssignText("(x0)=x0"));
  EXPECT_EQ(slot.callback, nullptr);
  slot.AssignCallback(callback);
  ASSERT_TRUE(slot.AttachLibrary(test::TestLibrary("sum")));
  EXPECT_EQ(slot.callback, nullptr);
  slot.AssignCallback(callback);
  slot.Empty();
  EXPECT_TRUE(slot.IsEmpty());
  // One owner left means the slot kept no hidden reference; the local pointer is the last one.
  EXPECT_EQ(callback.use_count(), 1);
}

// The slots mix texts and a library, so both ways of evaluating are covered by the allocation
// check.
TEST_F(FunctionEvaluatorTest, EveryOperationCountsOnceAndAllocatesNothing) {
  problem().equalityCount = 1;
  problem().constraintCount = 2;
  problem().objectiveCount = 2;
  Text(problem().equalities[0], "(x0,x1)=sqr(x0)+sin(x1)");
  Text(problem().inequalities[0], "(x0,x1,x2)=x0*x1-exp(x2)");
  ASSERT_TRUE(problem().objectives[0].AttachLibrary(test::TestLibrary("rosenbrock")));
  problem().objectives[0].active = 1;
  Text(problem().objectives[1], "(x0)=atan(x0)");
  evaluator().ResetCount();
  // Four values are enough for the longest result, the full vector of two constraints and two
  // objectives.
  double values[4];

  allocations = 0;
  countAllocations = true;
  evaluator().EvaluateSelectedObjective(x);
  evaluator().EvaluateProblemVector(x, values);
  evaluator().EvaluateFullVector(x, values);
  evaluator().EvaluateObjectives(x, values);
  // Counting stops before the first EXPECT, because the test framework may allocate for itself.
  countAllocations = false;

  EXPECT_EQ(allocations, 0);
  // The counter goes up once for a call and not for each function: these four calls evaluate 1 + 3
  // + 4 + 2 = 10 functions.
  EXPECT_EQ(evaluator().evaluationCount, 4);
  EXPECT_EQ(evaluator().status, Status::kOk);
  evaluator().ResetCount();
  EXPECT_EQ(evaluator().evaluationCount, 0);
}

}  // namespace
}  // namespace karven
