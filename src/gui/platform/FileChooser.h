#pragma once

#include <QString>

class QWidget;

namespace karven::gui {

class Prompter;

// Seam to the open-file and save-file dialogs. An empty result means the user
// cancelled.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                               const QString& filter) = 0;
  virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                               const QString& filter) = 0;
};

// The platform's file dialogs.
class DialogFileChooser : public FileChooser {
 public:
  QString OpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                       const QString& filter) override;
  QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                       const QString& filter) override;
};

// The name of a file to save, asked under caption: the save-file dialog's name
// with "." + suffix added when it has no extension. The dialog asked about
// replacing the name it was given; a name that gained the extension and names
// a file that exists is asked about here. Empty when the user cancels either.
QString SaveFileNameWithSuffix(FileChooser& chooser, Prompter& prompter, QWidget* parent,
                               const QString& caption, const QString& filter,
                               const QString& suffix);

}  // namespace karven::gui
