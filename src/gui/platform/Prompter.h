#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace karven::gui {

// Seam to the message boxes of the program. Every question and message the
// windows show goes through one Prompter, so that tests can answer and record
// them instead of meeting a blocking modal box.
class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows text under caption with the given buttons and icon; returns the button
  // pressed. parent may be null (a box without owner window).
  virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption,
                                          const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::Icon icon) = 0;

  // A message with one "OK" button.
  void Inform(QWidget* parent, const QString& caption, const QString& text,
              QMessageBox::Icon icon) {
    Ask(parent, caption, text, QMessageBox::Ok, icon);
  }
  // A message with one "OK" button and a note below its text (nothing more when
  // note is empty). This default puts the note into the text after a blank line.
  virtual void InformWithNote(QWidget* parent, const QString& caption, const QString& text,
                              const QString& note, QMessageBox::Icon icon) {
    Inform(parent, caption, note.isEmpty() ? text : text + QStringLiteral("\n\n") + note, icon);
  }
};

// The real message boxes, each at least as wide as its caption needs; a note is
// the box's informative text, below its text.
class MessageBoxPrompter : public Prompter {
 public:
  QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::Icon icon) override;
  void InformWithNote(QWidget* parent, const QString& caption, const QString& text,
                      const QString& note, QMessageBox::Icon icon) override;

  // Widens box (before it is shown) so that its caption fits the title bar.
  static void FitCaption(QMessageBox& box);
  // The width a window needs for caption in its title bar: the caption in
  // bold and room for the window manager's icon and buttons.
  static int CaptionWidth(const QWidget& window, const QString& caption);
};

// Messages as lines on stderr, for the print switches, which run without a
// window: a question is answered with its most cautious button (No, Cancel).
class StderrPrompter : public Prompter {
 public:
  QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::Icon icon) override;
};

}  // namespace karven::gui
