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

void MessageBoxPrompter::InformWithNote(QWidget* parent, const QString& caption,
                                        const QString& text, const QString& note,
                                        QMessageBox::Icon icon) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.setInformativeText(note);
  box.exec();
}

QMessageBox::StandardButton StderrPrompter::Ask(QWidget*, const QString& caption,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::Icon) {
  QMessageBox::StandardButton answer = QMessageBox::NoButton;
  for (QMessageBox::StandardButton cautious :
       {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
    if (buttons.testFlag(cautious)) {
      answer = cautious;
      break;
    }
  }
  QString line = caption + QStringLiteral(": ") + text;
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (answer == QMessageBox::No) line += QStringLiteral(" [No]");
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  return answer;
}

}  // namespace karven::gui
