#include "platform/Prompter.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <cstdio>

#include "base/TextFile.h"

namespace karven::gui {

int MessageBoxPrompter::CaptionWidth(const QWidget& box, const QString& caption) {
  // The window manager draws the caption, commonly in a bold face of the
  // desktop font, between the window's icon and its three buttons, each
  // about a line and a half wide with a margin beside it, and padding at
  // both ends of the title bar: some eight lines' height in all.
  QFont bold = box.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  return metrics.horizontalAdvance(caption) + 8 * metrics.height();
}

void MessageBoxPrompter::FitCaption(QMessageBox& box) {
  // The box sizes itself by its text; a short text under a longer caption
  // ("Syntax error" under "Error message") would cut the caption off. A
  // spacer across the box's grid makes it at least as wide as the caption.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  const QMargins margins = grid->contentsMargins();
  const int width = CaptionWidth(box, box.windowTitle()) - margins.left() - margins.right();
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox::StandardButton MessageBoxPrompter::Ask(QWidget* parent, const QString& caption,
                                                    const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::Icon icon) {
  QMessageBox box(icon, caption, text, buttons, parent);
  FitCaption(box);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBoxPrompter::InformWithNote(QWidget* parent, const QString& caption,
                                        const QString& text, const QString& note,
                                        QMessageBox::Icon icon) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.setInformativeText(note);
  FitCaption(box);  // after the informative text, which lays the box out anew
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
  std::fprintf(stderr, "%s\n", Printable(line.toLocal8Bit().toStdString()).c_str());
  return answer;
}

}  // namespace karven::gui
