#pragma once

#include <string>

namespace karven {

// Seam to the user's attention: a message box in the windows, a line on stderr
// in the terminal, a record in the tests.
class Notifier {
 public:
  enum class Icon { None, Information, Warning, Error };
  virtual ~Notifier() = default;
  virtual void Notify(const std::string& caption, const std::string& text, Icon icon) = 0;
};

// A notifier that drops every message.
class SilentNotifier : public Notifier {
 public:
  void Notify(const std::string&, const std::string&, Icon) override {}
};

}  // namespace karven
