#pragma once

#include <string>

#include "base/Notifier.h"

class QWidget;

namespace karven::gui {

class Prompter;

// The core's messages (such as the interpreter's "Error message" box) as
// message boxes of the windows, owned by a given window.
class PrompterNotifier : public Notifier {
 public:
  PrompterNotifier(Prompter& prompter, QWidget* parent) : prompter_(prompter), parent_(parent) {}
  void Notify(const std::string& caption, const std::string& text, Icon icon) override;

 private:
  Prompter& prompter_;
  QWidget* parent_;
};

}  // namespace karven::gui
