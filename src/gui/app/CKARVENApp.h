#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <memory>

class QDialog;
class QMainWindow;
class QPrinter;
class QWidget;

namespace karven {
class Workbench;
}

namespace karven::gui {

class CKARVENDoc;
class CKARVENView;
class CMainFrame;
class EventPump;
class FileChooser;
class HelpWindow;
class Prompter;
class TerminationWatch;

// The application: owns the one Workbench of the program for its whole life,
// the document, the main window with its view, the message pump of runs and the
// recent-file list (kept in the program's private INI file). Carries out the
// command line at start.
class CKARVENApp : public QObject {
  Q_OBJECT

 public:
  // Returned by InitInstance when the program goes on into the event loop.
  static constexpr int kEnterEventLoop = -1;

  // prompter and chooser may be null (the real message boxes and file dialogs);
  // settingsFile empty means the user's KARVEN.ini.
  explicit CKARVENApp(Prompter* prompter = nullptr, FileChooser* chooser = nullptr,
                      const QString& settingsFile = QString());
  ~CKARVENApp() override;

  // Carries out the command line (arguments[0] is the program): no argument
  // performs New and shows the main window; a file name opens it; --print FILE
  // and --print-pdf OUT FILE print its summary and end; --export-landscape OUT
  // FILE, --export-front OUT SETFILE and --export-convergence OUT TRACE draw a
  // picture and end; --help, --version.
  // Returns kEnterEventLoop, or the exit status when the program ends here.
  int InitInstance(const QStringList& arguments);
  // Whether the command line asks for --help or --version, which need no
  // display; and the answer to it (printed; the exit status), given an
  // application object of any kind for the program's name.
  static bool AsksForHelpOrVersion(const QStringList& arguments);
  static int AnswerHelpOrVersion(const QStringList& arguments);
  // Whether the command line only draws a picture into a file, which needs no
  // display (the program then runs on the offscreen platform).
  static bool OnlyExports(const QStringList& arguments);

  Workbench& GetWorkbench() { return *workbench_; }
  CKARVENDoc& Doc() { return *doc_; }
  CMainFrame& Frame() { return *frame_; }
  EventPump& Pump() { return *pump_; }
  Prompter& GetPrompter() { return *prompter_; }
  FileChooser& GetChooser() { return *chooser_; }

  QStringList RecentFiles() const { return recentFiles_; }
  void AddToRecentFileList(const QString& path);
  void RemoveFromRecentFileList(const QString& path);
  void OpenRecentFile(const QString& path);

  // Prints the current summary into a PDF file; false when it cannot be written.
  bool PrintToPdf(const QString& outFile);

  QPrinter& Printer();
  void SaveWindowState(QMainWindow& window);

  // The About box, built for the caller (OnAppAbout shows it modally).
  QDialog* CreateAboutDialog(QWidget* parent);
  HelpWindow* Help() const;
  void CloseHelp();

  static QIcon ApplicationIcon();

 public slots:
  void OnAppAbout();
  void OnHelp();
  // SIGTERM: a run in progress is stopped, then the program closes as File >
  // Exit does, without questions: the open dialogs and questions are left as
  // Cancel leaves them, and nothing is saved that was not asked for.
  void OnTerminationRequested();

 private:
  void LoadRecentFiles();
  void StoreRecentFiles();
  int PrintOnly(const QString& file, const QString& pdfOut);
  int ExportLandscape(const QString& out, const QString& file, const QString& variables,
                      const QString& traceFile, const QSize& size);
  int ExportFront(const QString& out, const QString& setFile, const QString& objectives,
                  const QString& problemFile, const QSize& size);
  // The convergence of the run traced in traceFile, as the progress window draws it.
  int ExportConvergence(const QString& out, const QString& traceFile, const QSize& size);
  // The exported pictures' resolution in dots per inch (--dpi; 96 as on screen).
  double pictureDpi_ = 96.0;
  // Closes the modal dialogs, then the main window, once no run is in progress.
  void CloseUnasked();

  std::unique_ptr<Workbench> workbench_;
  std::unique_ptr<Prompter> ownPrompter_;
  std::unique_ptr<FileChooser> ownChooser_;
  Prompter* prompter_;
  FileChooser* chooser_;
  std::unique_ptr<QSettings> settings_;
  QStringList recentFiles_;
  std::unique_ptr<EventPump> pump_;
  std::unique_ptr<CKARVENDoc> doc_;
  CKARVENView* view_ = nullptr;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<QPrinter> printer_;
  QPointer<HelpWindow> help_;
  std::unique_ptr<TerminationWatch> termination_;  // while the main window is shown
};

}  // namespace karven::gui
