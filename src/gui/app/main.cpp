// karven: the desktop workbench for numerical optimisation.
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include "KarvenVersion.h"
#include "app/CKARVENApp.h"
#include "platform/AppTitle.h"

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName(karven::gui::AppTitle());
  QCoreApplication::setApplicationVersion(QLatin1String(kKarvenVersion));
  QCoreApplication::setOrganizationName(karven::gui::AppTitle());
  // --help and --version are answered without the window system, so that they
  // work where there is no display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (karven::gui::CKARVENApp::AsksForHelpOrVersion(arguments)) {
    QCoreApplication core(argc, argv);
    return karven::gui::CKARVENApp::AnswerHelpOrVersion(QCoreApplication::arguments());
  }
  // A picture drawn into a file needs no display.
  if (karven::gui::CKARVENApp::OnlyExports(arguments) &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setDesktopFileName(QStringLiteral("karven"));
  karven::gui::CKARVENApp app;
  const int status = app.InitInstance(QApplication::arguments());
  if (status != karven::gui::CKARVENApp::kEnterEventLoop) return status;
  QApplication::setWindowIcon(karven::gui::CKARVENApp::ApplicationIcon());
  return QApplication::exec();
}
