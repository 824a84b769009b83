/*
 * Keeps one problem function in one of three forms: a compiled text, a library's entry points or a
 * callback. The assigning operations do everything that can fail first and change the slot's text,
 * kind and pointers only afterwards, so a refusal leaves these as they were. The kind decides
 * which form counts, since a text slot can still hold a library.
 */
#include "problem/FunctionSlot.h"

#include <algorithm>
#include <cstring>

#include "base/Notifier.h"

namespace karven {

namespace {
constexpr const char* kEntryPoint = "func";
constexpr const char* kGradientEntryPoint = "func_grad";
constexpr const char* kLibraryCaption = "Function library";

void SetMessage(std::string* message, std::string text) {
  if (message != nullptr) *message = std::move(text);
}
}  // namespace

std::string_view FunctionSlot::Text() const {
  // The field is NUL-terminated by SetTextField; the bound keeps a field
  // written byte by byte from being read past its 99 characters.
  return std::string_view(text.data(), strnlen(text.data(), kMaxTextLength));
}

// Zeroing the whole field and copying at most 99 characters keeps the last byte as the terminator;
// a 120-character value keeps its first 99. The value must not view this slot's own text, which is
// wiped before the copy.
void FunctionSlot::SetTextField(std::string_view value) {
  text.fill('\0');
  const std::size_t count = std::min<std::size_t>(value.size(), kMaxTextLength);
  std::copy_n(value.data(), count, text.data());
}

bool FunctionSlot::IsEmpty() const {
  return text[0] == '\0' && function == nullptr && kind == SlotKind::Library;
}

bool FunctionSlot::HasGradient() const {
  // As EvaluateSlot chooses: the text, else the library's function.
  return kind == SlotKind::Text || (function != nullptr && gradient != nullptr);
}

// The entry points lead into the library's code, so they must be cleared whenever it is released.
void FunctionSlot::ReleaseLibrary() {
  library.Reset();
  function = nullptr;
  gradient = nullptr;
}

void FunctionSlot::Empty() {
  ReleaseLibrary();
  callback.reset();
  text.fill('\0');
  kind = SlotKind::Library;
}

bool FunctionSlot::AssignText(std::string_view value) {
  interpreter.SetText(value);
  // Returning here leaves text, kind and callback untouched.
  if (!interpreter.Compile()) return false;
  SetTextField(value);
  callback.reset();
  kind = SlotKind::Text;
  return true;
}

void FunctionSlot::AssignCallback(std::shared_ptr<SlotCallback> function) {
  // A null callback is ignored and the slot keeps its present function.
  if (!function) return;
  Empty();
  callback = std::move(function);
  kind = SlotKind::Callback;
}

bool FunctionSlot::CheckLibraryPath(std::string_view path, std::string* message) {
  // The empty test must come first, because front() needs at least one character.
  if (path.empty() || path.front() != '/') {
    SetMessage(message, "A function library must be given by its full path, not \"" +
                            std::string(path) + "\".");
    return false;
  }
  if (path.size() > static_cast<std::size_t>(kMaxTextLength)) {
    SetMessage(message, "The path of the function library is longer than 99 characters:\n" +
                            std::string(path));
    return false;
  }
  // Text() stops at the first NUL, so a path containing one would read back shortened.
  if (path.find('\0') != std::string_view::npos) {
    SetMessage(message, "The path of the function library contains a NUL character.");
    return false;
  }
  return true;
}

bool FunctionSlot::AttachLibrary(const std::string& path, std::string* message) {
  if (!CheckLibraryPath(path, message)) return false;
  // The new library is held locally until func is found, so each early return releases it and
  // leaves the slot's own library in use.
  SharedLibrary candidate;
  std::string reason;
  if (!candidate.Open(path, &reason)) {
    SetMessage(message, "The function library could not be loaded:\n" + path + "\n" + reason);
    return false;
  }
  void* symbol = candidate.Symbol(kEntryPoint);
  if (symbol == nullptr) {
    // candidate goes out of scope here: a library without func is released at once.
    SetMessage(message, "The library does not export the function func:\n" + path);
    return false;
  }
  LibraryFunction entry = nullptr;
  static_assert(sizeof(entry) == sizeof(symbol));
  // The symbol arrives as a data pointer; copying its bytes avoids a cast to a function pointer
  // that C++ does not guarantee, and the assertion checks that the sizes agree.
  std::memcpy(&entry, &symbol, sizeof(entry));
  LibraryGradient gradientEntry = nullptr;
  if (void* g = candidate.Symbol(kGradientEntryPoint); g != nullptr) {
    static_assert(sizeof(gradientEntry) == sizeof(g));
    std::memcpy(&gradientEntry, &g, sizeof(gradientEntry));
  }
  library = std::move(candidate);  // releases the library held before
  // Both entry points are replaced together, so a library without func_grad also clears the
  // previous one's gradient.
  function = entry;
  gradient = gradientEntry;
  callback.reset();
  SetTextField(path);
  kind = SlotKind::Library;
  return true;
}

bool FunctionSlot::AttachLibrary(const std::string& path, Notifier& notifier) {
  std::string message;
  if (AttachLibrary(path, &message)) return true;
  notifier.Notify(kLibraryCaption, message, Notifier::Icon::Warning);
  return false;
}

}  // namespace karven
