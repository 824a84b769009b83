// karven: the desktop workbench for numerical optimisation.
#include <QApplication>

#include "app/CKARVENApp.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KARVEN"));
  QApplication::setApplicationVersion(QStringLiteral("1.0"));
  QApplication::setOrganizationName(QStringLiteral("KARVEN"));
  QApplication::setDesktopFileName(QStringLiteral("karven"));
  karven::gui::CKARVENApp app;
  const int status = app.InitInstance(QApplication::arguments());
  if (status != karven::gui::CKARVENApp::kEnterEventLoop) return status;
  QApplication::setWindowIcon(karven::gui::CKARVENApp::ApplicationIcon());
  return QApplication::exec();
}
