#include "platform/Prompter.h"

#include <cstdio>

namespace karven::gui {

QMessageBox::StandardButton MessageBoxPrompter::Ask(QWidget* parent, const QString& caption,
                                                    const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::Icon icon) {
  QMessageBox box(icon, caption, text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton StderrPrompter::Ask(QWidget*, const QString& caption,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::Icon) {
  std::fprintf(
      stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
      QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toLocal8Bit().constData());
  for (QMessageBox::StandardButton answer :
       {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
    if (buttons.testFlag(answer)) return answer;
  }
  return QMessageBox::NoButton;
}

}  // namespace karven::gui
