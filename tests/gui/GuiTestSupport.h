#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

#include "app/CKARVENApp.h"
#include "app/CMainFrame.h"
#include "bm/MethodFacts.h"
#include "platform/FileChooser.h"
#include "platform/Prompter.h"

namespace karven::gui::test {

// Records every message box and answers it: from the queue of answers when
// one is given, else with No for a question and OK for a message.
struct RecordingPrompter : Prompter {
  struct Box {
    QWidget* parent;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    QString note{};  // the note below the text, of a message with a note
  };
  QList<Box> boxes;
  QList<QMessageBox::StandardButton> answers;
  std::function<void(const Box&)> onAsk;  // runs while the box is "open"

  QMessageBox::StandardButton Ask(QWidget* parent, const QString& caption, const QString& text,
                                  QMessageBox::StandardButtons buttons,
                                  QMessageBox::Icon icon) override {
    boxes.append({parent, caption, text, buttons, icon});
    if (onAsk) onAsk(boxes.back());
    if (!answers.isEmpty()) return answers.takeFirst();
    if (buttons.testFlag(QMessageBox::No)) return QMessageBox::No;
    return QMessageBox::Ok;
  }
  void InformWithNote(QWidget* parent, const QString& caption, const QString& text,
                      const QString& note, QMessageBox::Icon icon) override {
    Ask(parent, caption, text, QMessageBox::Ok, icon);
    boxes.back().note = note;
  }
  QStringList Texts() const {
    QStringList texts;
    for (const Box& box : boxes) texts << box.text;
    return texts;
  }
};

// Answers the file dialogs from queues; an empty queue is a cancelled dialog.
struct ScriptedFileChooser : FileChooser {
  QStringList openNames;
  QStringList saveNames;
  QStringList proposed;  // what the save dialog was offered
  QStringList filters;   // the filter of every dialog shown
  QString OpenFileName(QWidget*, const QString&, const QString&, const QString& filter) override {
    filters << filter;
    return openNames.isEmpty() ? QString() : openNames.takeFirst();
  }
  QString SaveFileName(QWidget*, const QString&, const QString& offered,
                       const QString& filter) override {
    filters << filter;
    proposed << offered;
    return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
  }
};

// One started application with recording seams and its own INI file in a
// temporary folder.
struct AppFixture {
  QTemporaryDir dir;
  RecordingPrompter prompter;
  ScriptedFileChooser chooser;
  std::unique_ptr<CKARVENApp> app;

  explicit AppFixture(const QStringList& arguments = {}) { Start(arguments); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  QString IniFile() const { return dir.filePath(QStringLiteral("KARVEN.ini")); }
  int Start(const QStringList& arguments = {}) {
    app.reset();
    app = std::make_unique<CKARVENApp>(&prompter, &chooser, IniFile());
    return app->InitInstance(QStringList{QStringLiteral("karven")} + arguments);
  }
};

inline QString SlowLibrary() { return QStringLiteral(KARVEN_GUI_TEST_LIB); }

// The lines of the help guide's text (an AppFixture registers the resources).
inline QStringList GuideLines() {
  QFile file(QStringLiteral(":/help/index.html"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QTextDocument guide;
  guide.setHtml(QString::fromUtf8(file.readAll()));
  return guide.toPlainText().split(QLatin1Char('\n'));
}

// How many lines of the guide describe the algorithm of the facts: its name,
// then " (", what it does and its paper as the catalogue has them.
inline int GuideLinesOf(const QStringList& lines, std::string_view name, const MethodFacts& facts) {
  const auto text = [](std::string_view s) { return QString::fromUtf8(s.data(), s.size()); };
  int found = 0;
  for (const QString& line : lines)
    if (line.startsWith(text(name) + QStringLiteral(" (")) &&
        line.contains(text(facts.description)) && line.contains(text(facts.citation)))
      ++found;
  return found;
}

// The first algorithm of a catalogue (entries with a name and facts) that
// the guide does not describe on exactly one line; "" when it describes all.
template <typename Catalogue>
QString FirstNotInGuide(const Catalogue& catalogue) {
  const QStringList lines = GuideLines();
  for (const auto& algorithm : catalogue)
    if (GuideLinesOf(lines, algorithm.name, algorithm.facts) != 1)
      return QString::fromUtf8(algorithm.name.data(), algorithm.name.size());
  return lines.isEmpty() ? QStringLiteral("(no guide)") : QString();
}

// The bowl with its minimum 0 at (1, -2, 0) that the run suites minimise.
inline const char* const kBowlText = "(x0,x1,x2)=sqr(x0-1)+sqr(x1+2)+sqr(x2)";

// The text of the "Function" message that ends every run.
inline QString FunctionValueText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "Function value = %12.6lg", value);
  return QString::fromLatin1(buffer);
}

// Triggers the command and, while its dialog is open, hands the dialog to act
// (which must close it). Returns false when no dialog of that class opened.
template <class Dialog>
bool WithDialog(CMainFrame& frame, int command, const std::function<void(Dialog&)>& act) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<Dialog*>(modal);
    if (dialog == nullptr) {
      if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
      return;
    }
    seen = true;
    act(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  frame.Action(command)->trigger();
  return seen;
}

}  // namespace karven::gui::test
