/*
 * Passes a plain-string message on to the prompter as a Qt message box request: the strings are
 * converted from UTF-8 and the severity is mapped to Qt's icon, with Critical standing for Error.
 */
#include "dialogs/PrompterNotifier.h"

#include <QString>

#include "platform/Prompter.h"

namespace karven::gui {

void PrompterNotifier::Notify(const std::string& caption, const std::string& text, Icon icon) {
  QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
  switch (icon) {
    case Icon::None:
      break;
    case Icon::Information:
      boxIcon = QMessageBox::Information;
      break;
    case Icon::Warning:
      boxIcon = QMessageBox::Warning;
      break;
    case Icon::Error:
      boxIcon = QMessageBox::Critical;
      break;
  }
  prompter_.Inform(parent_, QString::fromStdString(caption), QString::fromStdString(text), boxIcon);
}

}  // namespace karven::gui
