#pragma once

#include <QString>

class QWidget;

namespace karven::gui {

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

}  // namespace karven::gui
