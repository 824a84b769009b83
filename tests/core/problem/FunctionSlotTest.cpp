/*
 * Checks how a single slot takes over and lets go of its function, either a compiled text or a
 * function from a shared library. The tests assign, attach, replace and empty, then compare the
 * slot's kind, text field and function pointer with what they expect. Evaluation shows whether the
 * compiled text still works, and IsLoaded asks the dynamic loader whether a library is still held,
 * so a leaked handle shows up even when the slot itself looks empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "problem/FunctionSlot.h"
#include "problem/LibraryProbe.h"
#include "support/TestSupport.h"
#include "workbench/Workbench.h"

namespace karven {
namespace {

using test::IsLoaded;
using test::TestLibrary;

TEST(FunctionSlot, TextThatFailsToCompileKeepsTheOldFunction) {
  auto wb = std::make_unique<Workbench>();
  wb->problem.variableCount = 1;
  FunctionSlot& slot = wb->problem.objectives[0];
  ASSERT_TRUE(slot.AssignText("(x0)=x0*2"));
  EXPECT_EQ(slot.kind, SlotKind::Text);
  EXPECT_EQ(slot.Text(), "(x0)=x0*2");

  EXPECT_FALSE(slot.AssignText("(x0)=ln("));
  // The slot's interpreter keeps the error of the failed attempt even though the function it had
  // before stays usable.
  EXPECT_EQ(slot.interpreter.ErrorCode(), Interpreter::kSyntaxError);
  EXPECT_EQ(slot.Text(), "(x0)=x0*2");
  const double x[] = {5.0};
  // 5 * 2 = 10 shows that the compiled form survived along with the text field.
  EXPECT_DOUBLE_EQ(wb->evaluator.EvaluateSelectedObjective(x), 10.0);

  // A library slot given a bad text stays a library slot.
  ASSERT_TRUE(slot.AttachLibrary(TestLibrary("sum")));
  EXPECT_FALSE(slot.AssignText("(x0)=x0+"));
  EXPECT_EQ(slot.kind, SlotKind::Library);
  EXPECT_EQ(slot.Text(), TestLibrary("sum"));
}

TEST(FunctionSlot, AttachingSetsPathKindAndFunction) {
  FunctionSlot slot;
  ASSERT_TRUE(slot.AssignText("(x0)=1"));
  const std::string path = TestLibrary("rosenbrock");
  // The message is written on refusal alone; a successful attach must leave this string as it is.
  std::string message = "untouched";
  ASSERT_TRUE(slot.AttachLibrary(path, &message));
  EXPECT_EQ(message, "untouched");
  EXPECT_EQ(slot.kind, SlotKind::Library);
  EXPECT_EQ(slot.Text(), path);
  ASSERT_NE(slot.function, nullptr);
  double x[] = {1.0, 1.0};
  EXPECT_DOUBLE_EQ(slot.function(x), 0.0);
  EXPECT_FALSE(slot.IsEmpty());
  slot.Empty();
  EXPECT_TRUE(slot.IsEmpty());
  // IsLoaded does not load the library itself, so false means that Empty closed the last handle.
  EXPECT_FALSE(IsLoaded(path));
}

TEST(FunctionSlot, RefusedLibrariesLeaveTheSlotAsItWas) {
  // The slash makes this 100 characters, one more than a slot can hold.
  const std::string longPath = "/" + std::string(99, 'a');
  struct Case {
    std::string path;
    std::string messagePart;
  };
  const Case cases[] = {
      {"libtestfunc_sum.so", "full path"},
      {"", "full path"},
      {longPath, "longer than 99 characters"},
      {"/nonexistent/libnothing.so", "could not be loaded"},
      {TestLibrary("nofunc"), "does not export the function func"},
  };
  for (const Case& c : cases) {
    FunctionSlot slot;
    ASSERT_TRUE(slot.AssignText("(x0)=x0+1"));
    ASSERT_TRUE(slot.AttachLibrary(TestLibrary("sum")));
    // An equal pointer after the refusal shows that the old library was not closed and the slot
    // still calls the same function.
    const LibraryFunction before = slot.function;
    std::string message;
    EXPECT_FALSE(slot.AttachLibrary(c.path, &message)) << c.path;
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    EXPECT_EQ(slot.function, before);
    EXPECT_EQ(slot.kind, SlotKind::Library);
    EXPECT_EQ(slot.Text(), TestLibrary("sum"));
    EXPECT_TRUE(IsLoaded(TestLibrary("sum")));
  }
  // A library without func is not kept loaded.
  EXPECT_FALSE(IsLoaded(TestLibrary("nofunc")));
}

TEST(FunctionSlot, PathOfExactly99CharactersIsAccepted) {
  std::string path = TestLibrary("sum");
  // The padding below can lengthen a path but not shorten it, so the starting path has to be below
  // the limit.
  ASSERT_LT(path.size(), 99u);
  // Pad with "/./" steps: the same file under a path of 99 characters.
  std::string dir = path.substr(0, path.rfind('/'));
  std::string name = path.substr(path.rfind('/'));
  while (dir.size() + name.size() + 2 <= 99) dir += "/.";
  // Steps of two stop at 98 or 99. From 60 characters, 19 steps give 98 and a doubled slash, which
  // still names the same file, gives 99.
  if (dir.size() + name.size() < 99) dir += "/";
  path = dir + name;
  ASSERT_EQ(path.size(), 99u) << path;
  FunctionSlot slot;
  std::string message;
  EXPECT_TRUE(slot.AttachLibrary(path, &message)) << message;
  EXPECT_EQ(slot.Text(), path);
}

TEST(FunctionSlot, RefusalReachesTheNotifier) {
  FunctionSlot slot;
  test::RecordingNotifier notifier;
  EXPECT_FALSE(slot.AttachLibrary(std::string("relative.so"), notifier));
  ASSERT_EQ(notifier.messages.size(), 1u);
  EXPECT_EQ(notifier.messages[0].caption, "Function library");
  EXPECT_NE(notifier.messages[0].text.find("relative.so"), std::string::npos);
  EXPECT_TRUE(slot.AttachLibrary(TestLibrary("sum"), notifier));
  // The count is still 1, so a successful attach notifies nobody.
  EXPECT_EQ(notifier.messages.size(), 1u);
}

TEST(FunctionSlot, LibraryIsReleasedOnNewAndWhenAnotherIsAttachedButNotForAText) {
  const std::string rosenbrock = TestLibrary("rosenbrock");
  const std::string sum = TestLibrary("sum");
  auto wb = std::make_unique<Workbench>();
  // A reference into the workbench stays valid across New, which resets the problem in place.
  FunctionSlot& slot = wb->problem.inequalities[7];

  ASSERT_TRUE(slot.AttachLibrary(rosenbrock));
  ASSERT_TRUE(slot.AttachLibrary(sum));
  EXPECT_FALSE(IsLoaded(rosenbrock));

  ASSERT_TRUE(slot.AssignText("(x0)=x0"));
  EXPECT_TRUE(IsLoaded(sum));  // a text does not release the library
  EXPECT_NE(slot.function, nullptr);

  slot.active = 1;
  wb->New();
  EXPECT_FALSE(IsLoaded(sum));
  EXPECT_TRUE(slot.IsEmpty());
  EXPECT_EQ(slot.active, 0);
}

TEST(FunctionSlot, TextFieldHoldsAtMost99Characters) {
  FunctionSlot slot;
  slot.SetTextField(std::string(150, 'x'));
  EXPECT_EQ(slot.Text().size(), 99u);
  EXPECT_EQ(slot.text[99], '\0');
  slot.SetTextField("ab");
  EXPECT_EQ(slot.Text(), "ab");
  // The rest of the field has to be cleared too, not just ended with a NUL, because whole records
  // are compared byte by byte elsewhere.
  EXPECT_EQ(slot.text[2], '\0');  // no remains of the longer text
  EXPECT_EQ(slot.text[50], '\0');
}

}  // namespace
}  // namespace karven
