#include "platform/FileChooser.h"

#include <QFileDialog>

namespace karven::gui {

QString DialogFileChooser::OpenFileName(QWidget* parent, const QString& caption,
                                        const QString& directory, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString DialogFileChooser::SaveFileName(QWidget* parent, const QString& caption,
                                        const QString& proposed, const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

}  // namespace karven::gui
