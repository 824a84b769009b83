/*
 * Asks for file names through Qt's static file dialogs and completes a save name that has no
 * extension. SaveFileNameWithSuffix reaches the dialog and the question only through the
 * FileChooser and Prompter it is given, so both can be replaced.
 */
#include "platform/FileChooser.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/Prompter.h"

namespace karven::gui {

QString DialogFileChooser::OpenFileName(QWidget* parent, const QString& caption,
                                        const QString& directory, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString DialogFileChooser::SaveFileName(QWidget* parent, const QString& caption,
                                        const QString& proposed, const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString SaveFileNameWithSuffix(FileChooser& chooser, Prompter& prompter, QWidget* parent,
                               const QString& caption, const QString& filter,
                               const QString& suffix) {
  const QString chosen = chooser.SaveFileName(parent, caption, QString(), filter);
  if (chosen.isEmpty()) return chosen;
  // Any extension counts, not just suffix: with suffix "set", "run.txt" stays as it is and "run"
  // becomes "run.set".
  if (!QFileInfo(chosen).suffix().isEmpty()) return chosen;
  const QString path = chosen + QLatin1Char('.') + suffix;
  if (QFileInfo::exists(path)) {
    const QMessageBox::StandardButton answer = prompter.Ask(
        parent, caption,
        QCoreApplication::translate("FileChooser", "%1 already exists.\nDo you want to replace it?")
            .arg(path),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    // Anything but Yes counts as a cancel, so the No that StderrPrompter answers here gives an
    // empty name.
    if (answer != QMessageBox::Yes) return QString();
  }
  return path;
}

}  // namespace karven::gui
