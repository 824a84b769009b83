#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "eval/Interpreter.h"
#include "eval/SharedLibrary.h"
#include "problem/Limits.h"

namespace karven {

class Notifier;

// Callback: a function given in code by the program that holds the problem (a
// Python function of the karven module); a problem file has no place for it.
enum class SlotKind : int { Library = 0, Text = 1, Callback = 2 };

// A function of a Callback slot: the value at the n values of x. Setting
// *failed marks an evaluation that gave no value (evaluation status 2).
class SlotCallback {
 public:
  virtual ~SlotCallback() = default;
  virtual double Evaluate(const double* x, int n, bool* failed) = 0;
};

// One function of the problem: a text compiled by the slot's own Interpreter,
// the func of a loaded library, or a callback. A slot is empty when its text is
// empty, it has no function and its kind is Library; an empty slot evaluates as
// undefined.
class FunctionSlot {
 public:
  // Function text, or the full path of the library; NUL-terminated (<= 99 chars).
  std::array<char, kSlotTextSize> text{};
  LibraryFunction function = nullptr;  // entry point of the attached library
  LibraryGradient gradient = nullptr;  // its func_grad, when it exports one
  int active = 0;                      // 1: the slot takes part in the problem
  SharedLibrary library;               // the library that function belongs to
  SlotKind kind = SlotKind::Library;
  Interpreter interpreter;                 // compiled form of text when kind is Text
  std::shared_ptr<SlotCallback> callback;  // the function when kind is Callback

  std::string_view Text() const;
  void SetTextField(std::string_view value);  // copies at most 99 characters
  bool IsEmpty() const;

  // Whether the slot's function gives its gradient: a text, or a library
  // that exports func_grad.
  bool HasGradient() const;

  // Releases the held library (if any) and forgets its handle and entry points.
  void ReleaseLibrary();
  // Releases the library and empties the slot (text, function, callback, kind
  // Library); active is left to the caller.
  void Empty();

  // Gives the slot a text function: compiles it in the slot's interpreter; on
  // success text = value and kind = Text (a callback is let go). On failure the
  // slot and its compiled form stay as they were, and the interpreter's
  // errorCode tells why. The library held by the slot stays loaded.
  bool AssignText(std::string_view value);

  // Gives the slot a callback (not null): kind = Callback, the text empty, the
  // library released.
  void AssignCallback(std::shared_ptr<SlotCallback> function);

  // Attaches the library at the full path: loads it and looks up func (and
  // func_grad, which it may lack). On success
  // releases the library the slot held, sets function, gradient, library, text = path and
  // kind = Library (a callback is let go). A relative path, a path over 99 characters, a library
  // that does not load or has no func leaves the slot as it was; *message says why.
  bool AttachLibrary(const std::string& path, std::string* message = nullptr);
  // The same, showing the reason of a refusal through the notifier (caption
  // "Function library", warning icon).
  bool AttachLibrary(const std::string& path, Notifier& notifier);

  // A library path the slot accepts: a full path of at most 99 characters.
  // Otherwise false, with the reason in *message.
  static bool CheckLibraryPath(std::string_view path, std::string* message = nullptr);
};

}  // namespace karven
