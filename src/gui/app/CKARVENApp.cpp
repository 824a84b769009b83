/*
 * Turns a command line into one of three courses: an answer to help or version, a print or picture
 * job without a shown window, or the interactive program with its main window. InitInstance checks
 * the whole line first, then builds document, view and frame around one shared Workbench, and
 * hands over to one of the export methods, to PrintOnly or to the caller's event loop. The jobs
 * fill that same Workbench and paint from it, so the order of loading, checking axes and drawing
 * matters. The rest keeps what outlives a command: the recent files and window state in the
 * settings, the printer, the help window, and an orderly close when termination is requested.
 */
#include "app/CKARVENApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/CKARVENDoc.h"
#include "app/CKARVENView.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/EventPump.h"
#include "app/HelpWindow.h"
#include "app/TerminationWatch.h"
#include "base/RunTrace.h"
#include "base/SafeFile.h"
#include "base/TextFile.h"
#include "base/TraceReader.h"
#include "display/ConvergencePlot.h"
#include "display/LandscapeView.h"
#include "display/ParetoFrontPlot.h"
#include "display/PlotExport.h"
#include "forms/ConvergenceSeries.h"
#include "multi/SetFile.h"
#include "platform/AppTitle.h"
#include "platform/FileChooser.h"
#include "platform/Prompter.h"
#include "run/ParetoActions.h"
#include "workbench/Workbench.h"

// The icons and the user guide live in the library's resources; a static library
// registers them only when asked.
static void InitKarvenResources() { Q_INIT_RESOURCE(karven); }

namespace karven::gui {

namespace {
// The group of the settings that holds the recent files as File1, File2 and so on. Renaming it, or
// one of the keys below, makes the program ignore what users have stored.
const char* const kRecentSection = "RecentFileList";
const char* const kGeometryKey = "Settings/MainFrameGeometry";
const char* const kStateKey = "Settings/MainFrameState";
const char* const kLandscapeKey = "Settings/Landscape";

// One line on a terminal: the control characters of a file's text or name are
// shown escaped, as karven-cli shows them.
void PrintLine(FILE* stream, const QString& text) {
  // The line end is part of the format and not of the text, so it stays a real one whatever
  // Printable does to the text. The local 8-bit encoding is what a terminal expects.
  std::fprintf(stream, "%s\n", Printable(text.toLocal8Bit().toStdString()).c_str());
}
}  // namespace

// A prompter or chooser handed in stays the caller's and must outlive this object, since only the
// bare pointer is kept. Null makes the application create and own a standard one.
CKARVENApp::CKARVENApp(Prompter* prompter, FileChooser* chooser, const QString& settingsFile)
    : workbench_(std::make_unique<Workbench>()), prompter_(prompter), chooser_(chooser) {
  // Qt takes the user's locale at start-up; the core's numbers (file formats,
  // the texts of the summary, the progress window and the messages) are always
  // written and read with a decimal point, whatever the locale says.
  std::setlocale(LC_NUMERIC, "C");
  InitKarvenResources();
  // From here on prompter_ is never null, and the document and the front plot can be given a
  // reference to it. The same holds for chooser_ below.
  if (prompter_ == nullptr) {
    ownPrompter_ = std::make_unique<MessageBoxPrompter>();
    prompter_ = ownPrompter_.get();
  }
  if (chooser_ == nullptr) {
    ownChooser_ = std::make_unique<DialogFileChooser>();
    chooser_ = ownChooser_.get();
  }
  // An empty name selects the user's own ini file, with the title as both organisation and
  // application; any other name is taken as the path of the ini file itself.
  if (settingsFile.isEmpty()) {
    settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, AppTitle(),
                                            AppTitle());
  } else {
    settings_ = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
  }
  // The monitor keeps only a pointer to the pump, which is owned here, so the destructor has to
  // take the pointer back before the pump goes.
  pump_ = std::make_unique<EventPump>(workbench_->monitor);
  workbench_->monitor.SetPump(pump_.get());
  // Needs settings_, and runs while there is no frame yet; InitInstance fills the menu from the
  // list later.
  LoadRecentFiles();
}

// The order is the reverse of use. The termination watch goes first, so that no request arrives
// half-way; the help window has no parent and is deleted by hand; the frame was built on the
// document and goes before it. The workbench must still be there at the end for the monitor to let
// go of the pump.
CKARVENApp::~CKARVENApp() {
  termination_.reset();
  if (help_ != nullptr) delete help_.data();
  frame_.reset();
  doc_.reset();
  workbench_->monitor.SetPump(nullptr);
}

QIcon CKARVENApp::ApplicationIcon() {
  // Built at the first call and shared afterwards. Pixmaps need a running GUI application, so the
  // first call must not come before there is one.
  static const QIcon icon = [] {
    // Repeated here because this function uses no instance, so the constructor may not have
    // registered the resources yet.
    InitKarvenResources();
    QIcon result;
    QSvgRenderer renderer(QStringLiteral(":/icons/karven.svg"));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      QPixmap pixmap(size, size);
      // A new pixmap has undefined content; without the fill, the parts the drawing leaves free
      // would show garbage.
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      renderer.render(&painter);
      // Painting has to end before the pixmap is handed to the icon, which shares its data.
      painter.end();
      result.addPixmap(pixmap);
    }
    return result;
  }();
  return icon;
}

namespace {

// The options of the program's command line. Building them and parsing needs
// no application object, so --help and --version can be answered before the
// window system is reached.
struct StartOptions {
  // An option with a value name, such as OUT, takes a value; one without is a plain switch. A new
  // option needs its initialiser, its addOption call and its member below, the members in the
  // order of the initialisers.
  explicit StartOptions(QCommandLineParser& parser)
      : help({QStringLiteral("h"), QStringLiteral("help")},
             CKARVENApp::tr("Show this help and end.")),
        version({QStringLiteral("v"), QStringLiteral("version")},
                CKARVENApp::tr("Show the version and end.")),
        print(QStringLiteral("print"),
              CKARVENApp::tr("Print the summary of FILE on the default printer.")),
        pdf(QStringLiteral("print-pdf"),
            CKARVENApp::tr("Write the summary of FILE as a PDF file OUT."), QStringLiteral("OUT")),
        landscape(QStringLiteral("export-landscape"),
                  CKARVENApp::tr("Draw the landscape of FILE into the picture OUT (.png or .svg)."),
                  QStringLiteral("OUT")),
        front(QStringLiteral("export-front"),
              CKARVENApp::tr("Draw the Pareto front of the set file FILE into the picture OUT "
                             "(.png or .svg)."),
              QStringLiteral("OUT")),
        convergence(QStringLiteral("export-convergence"),
                    CKARVENApp::tr("Draw the convergence of the run traced in FILE (a CSV file "
                                   "as karven-cli solve --trace writes it) into the picture OUT "
                                   "(.png or .svg)."),
                    QStringLiteral("OUT")),
        variables(QStringLiteral("variables"),
                  CKARVENApp::tr("The landscape's variables I,J (I alone: the curve of one)."),
                  QStringLiteral("I,J")),
        trace(QStringLiteral("trace"),
              CKARVENApp::tr("The landscape's path: the run traced in TRACE (as karven-cli solve "
                             "--trace writes it), its end the current point."),
              QStringLiteral("TRACE")),
        objectives(QStringLiteral("objectives"), CKARVENApp::tr("The front's objectives I,J."),
                   QStringLiteral("I,J")),
        problem(QStringLiteral("problem"),
                CKARVENApp::tr("The problem whose box and accuracy tell the front's feasible "
                               "points (without it, the constraint values of the set within "
                               "its four decimals)."),
                QStringLiteral("PROBLEM")),
        size(QStringLiteral("size"),
             CKARVENApp::tr("The picture's width and height in pixels (640,480)."),
             QStringLiteral("W,H")),
        dpi(QStringLiteral("dpi"),
            CKARVENApp::tr("The PNG picture's resolution in dots per inch (96): the same "
                           "drawing in W,H times DPI/96 pixels."),
            QStringLiteral("DPI")) {
    parser.setApplicationDescription(
        CKARVENApp::tr("%1: a workbench for numerical optimisation. Without FILE it starts "
                       "with a new problem.")
            .arg(AppTitle()));
    // The parser takes a copy of each option and finds it again by name, so the members stay
    // usable for isSet and value after the parse. An option left out here would be refused as
    // unknown.
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(print);
    parser.addOption(pdf);
    parser.addOption(landscape);
    parser.addOption(front);
    parser.addOption(convergence);
    parser.addOption(variables);
    parser.addOption(trace);
    parser.addOption(objectives);
    parser.addOption(problem);
    parser.addOption(size);
    parser.addOption(dpi);
    // This only shapes the help text. The parser accepts any number of files, and InitInstance
    // refuses more than one.
    parser.addPositionalArgument(QStringLiteral("FILE"), CKARVENApp::tr("A problem file to open."),
                                 QStringLiteral("[FILE]"));
  }
  QCommandLineOption help, version, print, pdf, landscape, front, convergence, variables, trace,
      objectives, problem, size, dpi;
};

// A list "I,J" (or "I" when one is allowed) of numbers from 0; empty when the
// text is no such list.
std::vector<int> IndexList(const QString& text, bool oneAllowed) {
  // "1,2" gives two parts and "3" one. An empty text gives one empty part, which fails as a number
  // below, and "1,2,3" is refused by its length.
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 2 && !(oneAllowed && parts.size() == 1)) return {};
  std::vector<int> indices;
  for (const QString& part : parts) {
    bool ok = false;
    // Blanks around a number are allowed, so "0, 1" reads as 0 and 1. One bad part refuses the
    // whole list: "1,-1" yields an empty one, not just the 1.
    const int value = part.trimmed().toInt(&ok);
    if (!ok || value < 0) return {};
    indices.push_back(value);
  }
  return indices;
}

// The picture's file name and its list of axes (empty: the defaults) checked
// before anything is read: 0, or the exit status of a usage error, told.
int CheckExportArguments(const QString& out, const QString& list, bool oneAllowed,
                         const QString& usage, std::vector<int>* axes) {
  // Without a list, *axes is left untouched, which callers read as "use the default axes". An
  // empty result of IndexList therefore always means a wrong list here.
  if (!list.isEmpty()) {
    *axes = IndexList(list, oneAllowed);
    if (axes->empty()) {
      PrintLine(stderr, usage);
      return 1;
    }
  }
  // The ending of the name chooses the format, so a wrong one is found before a long computation
  // and not when saving.
  if (PlotExport::FormatOf(out) == PlotExport::kUnknown) {
    PrintLine(stderr,
              CKARVENApp::tr("%1: the picture's file name must end in .png or .svg.").arg(out));
    return 1;
  }
  return 0;
}

// Whether the chosen axes name count things (variables, objectives), two that
// differ; 0, or 2 with what there is told.
int CheckAxes(const std::vector<int>& axes, int count, const QString& option, const QString& list,
              const QString& things, QChar prefix) {
  // With count 3, "0,2" and a lone "2" fit, while "0,3" is out of range and "1,1" names one axis
  // twice. The lower bound needs no test, as IndexList lets no negative number through.
  const bool fits = !axes.empty() && axes[0] < count &&
                    (axes.size() == 1 || (axes[1] < count && axes[1] != axes[0]));
  // No axes is no error: the plot keeps its defaults.
  if (axes.empty() || fits) return 0;
  // The first arg fills %1 and %2 in one step, and each later one the lowest number left; %5
  // stands twice and both places get the prefix. For three variables the text ends in "there are 3
  // variables, x0 ... x2".
  PrintLine(stderr, CKARVENApp::tr("--%1 %2: there are %3 %4, %5%6 ... %5%7; the two must differ.")
                        .arg(option, list)
                        .arg(count)
                        .arg(things)
                        .arg(prefix)
                        .arg(0)
                        .arg(count - 1));
  return 2;
}

// Writes the picture; 0, or 2 with the reason told.
int SavePicture(const QString& out, const QSize& size, const PlotPanel& plot, const QString& title,
                double dpi) {
  QString message;
  // PlotExport supplies the painter and the area, and the plot draws itself into them, so one
  // Paint serves both picture formats. The plot must have its data ready by now.
  if (!PlotExport::Save(
          out, size, [&plot](QPainter& painter, const QRectF& area) { plot.Paint(painter, area); },
          title, &message, dpi)) {
    PrintLine(stderr, message);
    return 2;
  }
  return 0;
}

// The PDF or picture of the line refused, before anything is read or written,
// when it names (also through links or "..") a file the line reads: 0, or 2
// with the file told.
int RefuseOutputOverInput(const QCommandLineParser& parser, const StartOptions& options) {
  // The last output option set would win, but InitInstance has already refused a line with more
  // than one.
  const QCommandLineOption* output = nullptr;
  for (const QCommandLineOption* option :
       {&options.pdf, &options.landscape, &options.front, &options.convergence})
    if (parser.isSet(*option)) output = option;
  // --print and an interactive start name no output file, so there is nothing to compare.
  if (output == nullptr) return 0;
  const QString out = parser.value(*output);
  const QStringList files = parser.positionalArguments();
  const QString fileKind = output == &options.convergence ? CKARVENApp::tr("trace file")
                           : output == &options.front     ? CKARVENApp::tr("set file")
                                                          : CKARVENApp::tr("problem file");
  // Each possible input with the word the message uses for it. An input not given has an empty
  // path and is passed over, so a new option that reads a file needs only a row here.
  const struct {
    QString path;
    QString kind;
  } inputs[] = {
      {files.isEmpty() ? QString() : files.front(), fileKind},
      {parser.isSet(options.trace) ? parser.value(options.trace) : QString(),
       CKARVENApp::tr("trace file")},
      {parser.isSet(options.problem) ? parser.value(options.problem) : QString(),
       CKARVENApp::tr("problem file")},
  };
  for (const auto& input : inputs) {
    // Both names are turned into the file system's own bytes, as SafeFile works on plain strings.
    // "--export-convergence ./run.svg run.svg" is the kind of line that ends here.
    if (input.path.isEmpty() || !SafeFile::SameFile(QFile::encodeName(out).toStdString(),
                                                    QFile::encodeName(input.path).toStdString()))
      continue;
    PrintLine(stderr, CKARVENApp::tr("--%1 %2: is the %3 %4, which it would overwrite; nothing "
                                     "was written.")
                          .arg(output->names().front(), out, input.kind, input.path));
    return 2;
  }
  return 0;
}

// The limit per side in pixels. It is tested twice: on W,H as given, and again after the scaling
// by --dpi.
constexpr int kMaxPictureSide = 10000;
const QSize kDefaultPictureSize(640, 480);

// --help or --version, when the parsed line asks for one: its answer printed
// and the exit status; else -1.
int AnswerHelpOrVersion(const QCommandLineParser& parser, const StartOptions& options) {
  if (parser.isSet(options.help)) {
    // The help text has many lines and brings its own line ends, so it does not go through
    // PrintLine, which prints a single line.
    std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (parser.isSet(options.version)) {
    PrintLine(stdout, VersionText());
    return 0;
  }
  // Negative, so that it cannot be mistaken for an exit status; the caller goes on with the line.
  return -1;
}

}  // namespace

// Uses parse and not process: process would print and end the program by itself on an unknown
// option.
bool CKARVENApp::AsksForHelpOrVersion(const QStringList& arguments) {
  QCommandLineParser parser;
  const StartOptions options(parser);
  // The window system's own options (-platform, ...) are unknown here; a
  // request for help or the version is seen all the same.
  parser.parse(arguments);
  return parser.isSet(options.help) || parser.isSet(options.version);
}

int CKARVENApp::AnswerHelpOrVersion(const QStringList& arguments) {
  QCommandLineParser parser;
  const StartOptions options(parser);
  parser.parse(arguments);
  // The qualified name is needed: inside the class the plain one finds this member, not the
  // function of the unnamed namespace. The result is -1 when neither option is set.
  return karven::gui::AnswerHelpOrVersion(parser, options);
}

// True for the three picture options only; --print and --print-pdf do not count. A line that does
// not parse is judged by the options that were recognised.
bool CKARVENApp::OnlyExports(const QStringList& arguments) {
  QCommandLineParser parser;
  const StartOptions options(parser);
  parser.parse(arguments);
  return parser.isSet(options.landscape) || parser.isSet(options.front) ||
         parser.isSet(options.convergence);
}

// Returns kEnterEventLoop when the window is up, else the exit status: 0 for work done, 1 for a
// wrong command line or a start file that would not open, 2 for a job that failed. Checks of the
// line come before anything is loaded, so a wrong line costs no work and leaves no output.
int CKARVENApp::InitInstance(const QStringList& arguments) {
  QCommandLineParser parser;
  const StartOptions options(parser);
  const QCommandLineOption& printOption = options.print;
  const QCommandLineOption& pdfOption = options.pdf;
  if (!parser.parse(arguments)) {
    PrintLine(stderr, parser.errorText());
    return 1;
  }
  // Comes before the checks of files and combinations, so --help answers even on a line that these
  // would refuse.
  if (const int status = karven::gui::AnswerHelpOrVersion(parser, options); status >= 0)
    return status;
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) {
    PrintLine(stderr, tr("Only one problem file can be opened."));
    return 1;
  }
  const bool exporting = parser.isSet(options.landscape) || parser.isSet(options.front) ||
                         parser.isSet(options.convergence);
  // Each command returns from this method on its own, so with two of them one would be dropped
  // silently. --print with --print-pdf counts 2 and is refused.
  int commands = 0;
  for (const QCommandLineOption* option :
       {&printOption, &pdfOption, &options.landscape, &options.front, &options.convergence})
    commands += parser.isSet(*option) ? 1 : 0;
  if (commands > 1) {
    PrintLine(stderr, tr("Only one of --print, --print-pdf, --export-landscape, --export-front "
                         "and --export-convergence can be given."));
    return 1;
  }
  // The options that mean something only beside a command. "given" tells whether that command is
  // on the line, so --size with --print is refused instead of being ignored.
  const struct {
    const QCommandLineOption& option;
    bool given;
    const char* needs;
  } companions[] = {
      {options.variables, parser.isSet(options.landscape), "--export-landscape"},
      {options.trace, parser.isSet(options.landscape), "--export-landscape"},
      {options.objectives, parser.isSet(options.front), "--export-front"},
      {options.problem, parser.isSet(options.front), "--export-front"},
      {options.size, exporting, "--export-landscape, --export-front or --export-convergence"},
      {options.dpi, exporting, "--export-landscape, --export-front or --export-convergence"},
  };
  for (const auto& companion : companions) {
    if (parser.isSet(companion.option) && !companion.given) {
      PrintLine(stderr, tr("--%1 goes with %2.")
                            .arg(companion.option.names().front(), QLatin1String(companion.needs)));
      return 1;
    }
  }
  QSize size = kDefaultPictureSize;
  if (parser.isSet(options.size)) {
    // IndexList serves here as a reader of two whole numbers. It accepts 0, which is no side of a
    // picture, so "640,0" is caught by the test that follows.
    const std::vector<int> sides = IndexList(parser.value(options.size), false);
    if (sides.size() != 2 || sides[0] < 1 || sides[1] < 1 || sides[0] > kMaxPictureSide ||
        sides[1] > kMaxPictureSide) {
      PrintLine(stderr,
                tr("--size needs W,H: two whole numbers from 1 to %1.").arg(kMaxPictureSide));
      return 1;
    }
    size = QSize(sides[0], sides[1]);
  }
  if (parser.isSet(options.dpi)) {
    bool number = false;
    // Goes straight into the member that the export methods use when they save; without --dpi the
    // member keeps its value.
    pictureDpi_ = parser.value(options.dpi).toDouble(&number);
    // The comparisons are negated so that a NaN, for which every comparison is false, is refused
    // too. The scaled size must also fit: a width of 8000 at 192 dpi is 8000 * 192 / 96 = 16000
    // pixels, above the 10000 allowed.
    if (!number || !(pictureDpi_ >= PlotExport::kLeastDpi) ||
        !(pictureDpi_ <= PlotExport::kGreatestDpi) ||
        size.width() * pictureDpi_ / PlotExport::kScreenDpi > kMaxPictureSide ||
        size.height() * pictureDpi_ / PlotExport::kScreenDpi > kMaxPictureSide) {
      PrintLine(stderr, tr("--dpi needs a number from %1 to %2 that keeps the picture within "
                           "%3 pixels a side.")
                            .arg(PlotExport::kLeastDpi)
                            .arg(PlotExport::kGreatestDpi)
                            .arg(kMaxPictureSide));
      return 1;
    }
  }
  // Must stay ahead of every branch that opens or writes a file.
  if (const int status = RefuseOutputOverInput(parser, options)) return status;
  // A convergence picture needs only the trace, so this branch ends before document, view and
  // frame are built.
  if (parser.isSet(options.convergence)) {
    if (files.isEmpty()) {
      PrintLine(stderr, tr("--export-convergence needs a trace FILE."));
      return 1;
    }
    return ExportConvergence(parser.value(options.convergence), files.front(), size);
  }
  const bool printOnly = parser.isSet(printOption) || parser.isSet(pdfOption) || exporting;
  if (printOnly && files.isEmpty()) {
    PrintLine(stderr, parser.isSet(options.front)
                          ? tr("--export-front needs a set FILE.")
                          : tr("--print, --print-pdf and --export-landscape need a problem FILE."));
    return 1;
  }
  // A prompter given by the caller is left in place. Replacing the own one destroys the old
  // object, so prompter_ has to be set anew, and this must happen before the document below takes
  // its reference.
  if (printOnly && ownPrompter_ != nullptr) {
    // No window is shown: messages go to stderr instead of a blocking box.
    ownPrompter_ = std::make_unique<StderrPrompter>();
    prompter_ = ownPrompter_.get();
  }

  // Document first, as the frame is built on it; the dialog parent follows once the frame exists.
  // The jobs without a window need the frame as well: the view prints, and the landscape belongs
  // to the frame.
  doc_ = std::make_unique<CKARVENDoc>(*workbench_, *prompter_, *chooser_);
  view_ = new CKARVENView(workbench_->problem);
  frame_ = std::make_unique<CMainFrame>(*this, *doc_, view_);
  doc_->SetDialogParent(frame_.get());
  doc_->SetSettings(settings_.get());
  // Connected before the first file is opened, so the file named on the command line is reported
  // to the recent list as well.
  connect(doc_.get(), &CKARVENDoc::documentFileUsed, this, &CKARVENApp::AddToRecentFileList);
  connect(doc_.get(), &CKARVENDoc::documentFileFailed, this, &CKARVENApp::RemoveFromRecentFileList);
  // The list was read in the constructor, when there was no menu to fill.
  frame_->UpdateRecentFileMenu(recentFiles_);

  if (parser.isSet(options.landscape)) {
    return ExportLandscape(parser.value(options.landscape), files.front(),
                           parser.value(options.variables), parser.value(options.trace), size);
  }
  if (parser.isSet(options.front)) {
    return ExportFront(parser.value(options.front), files.front(), parser.value(options.objectives),
                       parser.value(options.problem), size);
  }
  if (printOnly) {
    // With --print the value of the PDF option is empty, and PrintOnly takes that as the sign to
    // use the printer.
    return PrintOnly(files.front(), parser.value(pdfOption));
  }
  if (files.isEmpty()) {
    doc_->NewDocument();
  } else if (!doc_->OpenDocumentFile(files.front())) {
    return 1;  // the reason has been shown
  } else {
    // No new document has given the Pareto set its sizes: the empty set takes
    // the problem's, so that the points of the first runs show in its table
    // with the problem's columns. (Sizes that do not fit leave it as it is.)
    std::string message;
    ParetoActions::Convert(*workbench_, &message);
    // Giving the set its sizes is no work of the user's, so it is not left standing as an unsaved
    // change.
    doc_->MarkSetSaved();
  }
  const QByteArray geometry = settings_->value(QLatin1String(kGeometryKey)).toByteArray();
  // Empty at the first start, when nothing has been stored; the window then keeps its default
  // place.
  if (!geometry.isEmpty()) frame_->restoreGeometry(geometry);
  frame_->restoreState(settings_->value(QLatin1String(kStateKey)).toByteArray());
  frame_->RestoreLandscapeState(settings_->value(QLatin1String(kLandscapeKey)).toByteArray());
  // After the restoring, since that can show or hide bars and panels, and the checks of the menu
  // have to follow what is visible now.
  frame_->SyncViewChecks();
  frame_->show();
  // Made last, because its handler uses both the document and the frame. The jobs without a window
  // have returned before this point.
  termination_ = std::make_unique<TerminationWatch>();
  connect(termination_.get(), &TerminationWatch::terminationRequested, this,
          &CKARVENApp::OnTerminationRequested);
  // A run stopped by the signal has ended: the closing goes on.
  connect(doc_.get(), &CKARVENDoc::busyChanged, this, [this](bool busy) {
    // The close waits for the next turn of the event loop, so that the code which sent busyChanged
    // has returned before the window goes.
    if (!busy && doc_->ClosingUnasked()) QTimer::singleShot(0, this, &CKARVENApp::CloseUnasked);
  });
  return kEnterEventLoop;
}

// The document is told first, so that it knows of the closing when its run ends. While it is busy
// nothing more happens here: the busyChanged handler set up in InitInstance calls CloseUnasked
// later.
void CKARVENApp::OnTerminationRequested() {
  doc_->CloseUnasked();
  if (!doc_->IsBusy()) CloseUnasked();
}

void CKARVENApp::CloseUnasked() {
  // Asked again because the call may come through a timer, and a run may have begun in between.
  // The end of that run brings the closing back here.
  if (doc_->IsBusy()) return;
  // Each modal dialog and question is left as Cancel leaves it; its nested
  // event loop returns once this one does.
  for (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr;) {
    // A dialog is rejected rather than closed, so its exec returns the Cancel result; other modal
    // widgets only know close.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    // Leaving one modal widget uncovers the one beneath it, so the loop works from the top down.
    // If the same widget is still active it has refused, and going on would never end.
    QWidget* next = QApplication::activeModalWidget();
    if (next == modal) break;  // it would not close
    modal = next;
  }
  // Once their loops have returned: a close already under way (File > Exit
  // asking about the problem) ends first, as its question was cancelled.
  QTimer::singleShot(0, frame_.get(), [this] { frame_->close(); });
}

// The file is opened before the output is chosen, so one that cannot be read touches neither the
// printer nor the PDF. Each failure gives status 2.
int CKARVENApp::PrintOnly(const QString& file, const QString& pdfOut) {
  if (!doc_->OpenDocumentFile(file)) return 2;
  if (!pdfOut.isEmpty()) {
    if (!PrintToPdf(pdfOut)) {
      PrintLine(stderr, tr("Cannot write the PDF file %1.").arg(pdfOut));
      return 2;
    }
    return 0;
  }
  if (QPrinterInfo::defaultPrinter().isNull()) {
    PrintLine(stderr, tr("No default printer is available."));
    return 2;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(doc_->Title());
  // Print returning 0 means that nothing came out, and is treated as a failure here and in
  // PrintToPdf.
  if (view_->Print(printer) == 0) {
    PrintLine(stderr, tr("The summary could not be printed."));
    return 2;
  }
  return 0;
}

int CKARVENApp::ExportConvergence(const QString& out, const QString& traceFile, const QSize& size) {
  std::vector<int> none;
  // Only the ending of the picture's name is at stake: the list is empty, so the axes stay empty
  // and the usage text is not used.
  if (const int status = CheckExportArguments(out, QString(), false, QString(), &none))
    return status;
  // Read as a stream: a trace of any length is drawn in the same memory.
  TraceReader reader;
  ConvergenceSeries series;
  std::string message;
  // The series is read only when the file could be opened, so the message comes from the one step
  // that failed.
  if (!reader.OpenFile(traceFile.toStdString(), &message) || !series.TakeTrace(reader, &message)) {
    PrintLine(stderr, QString::fromStdString(message));
    return 2;
  }
  QString error;
  if (!SaveConvergencePicture(series, out, size, &error, pictureDpi_)) {
    PrintLine(stderr, error);
    return 2;
  }
  return 0;
}

// The axes are checked in two stages: their form before the file is read, their range after it,
// when the number of variables is known.
int CKARVENApp::ExportLandscape(const QString& out, const QString& file, const QString& variables,
                                const QString& traceFile, const QSize& size) {
  std::vector<int> axes;
  if (const int status = CheckExportArguments(
          out, variables, true, tr("--variables needs I,J (or I): numbers of variables from 0."),
          &axes))
    return status;
  if (!doc_->OpenDocumentFile(file)) return 2;
  const int n = workbench_->problem.variableCount;
  LandscapeView& view = *frame_->Landscape();
  if (const int status =
          CheckAxes(axes, n, QStringLiteral("variables"), variables, tr("variables"), 'x'))
    return status;
  // SetVariables takes two numbers, so a lone one gets a partner that differs from it: "2" becomes
  // 2 and 0, while "0" becomes 0 and 1.
  if (!axes.empty())
    view.SetVariables(axes[0], axes.size() == 2 ? axes[1] : (axes[0] == 0 ? 1 : 0));
  if (!traceFile.isEmpty()) {
    TraceReader reader;
    std::string message;
    if (!reader.OpenFile(traceFile.toStdString(), &message) || !view.SetPath(reader, &message)) {
      PrintLine(stderr, QString::fromStdString(message));
      return 2;
    }
    // The number of variables is known only once the trace has been read, so the path is already
    // in the view and is taken out again. The copy below relies on this test, as it takes n values
    // from the path's end.
    if (reader.VariableCount() != n) {
      view.ClearPath();
      PrintLine(stderr, tr("%1: the trace has %2 variables, the problem %3.")
                            .arg(traceFile)
                            .arg(reader.VariableCount())
                            .arg(n));
      return 2;
    }
    // The map is drawn around the point the run reached, as after a run.
    if (view.Path().HasEnd())
      std::copy_n(view.Path().End(), n, workbench_->problem.currentPoint.begin());
  }
  // Comes after the axes, the path and the current point are set, because the picture depends on
  // all three; the values have to be computed before SavePicture paints them.
  view.Refresh();
  view.ComputeNow();
  return SavePicture(out, size, view, doc_->Title(), pictureDpi_);
}

// The set is read into the workbench's own Pareto set and the plot refers to it, together with the
// problem, so the bounds and the accuracy must be settled before drawing.
int CKARVENApp::ExportFront(const QString& out, const QString& setFile, const QString& objectives,
                            const QString& problemFile, const QSize& size) {
  std::vector<int> axes;
  if (const int status =
          CheckExportArguments(out, objectives, false,
                               tr("--objectives needs I,J: numbers of objectives from 0."), &axes))
    return status;
  Problem& problem = workbench_->problem;
  if (!problemFile.isEmpty()) {
    if (!doc_->OpenDocumentFile(problemFile)) return 2;
  } else {
    // No box, and constraint values that hold within the set file's four
    // decimals.
    constexpr double kSetFileResolution = 0.5e-4;
    // With infinite bounds no finite point lies outside the box. The accuracy is half a unit of
    // the fourth decimal: a value written as 1.2346 may have been anything from about 1.23455 to
    // 1.23465, so a constraint may miss by that much through rounding alone.
    problem.lowerBounds.fill(-std::numeric_limits<double>::infinity());
    problem.upperBounds.fill(std::numeric_limits<double>::infinity());
    problem.accuracy = kSetFileResolution;
  }
  std::string reason;
  ParetoSet& set = workbench_->paretoSet;
  if (SetFile::Read(setFile.toStdString(), set, &reason) != SetFile::kOk) {
    PrintLine(stderr, QString::fromStdString(reason));
    return 2;
  }
  // Known only after the file has been read, which is why the range of the axes is tested this
  // late.
  const int q = set.GetObjectiveCount();
  if (q < 2) {
    PrintLine(stderr,
              tr("%1: the set has %2 objectives; a front needs two or more.").arg(setFile).arg(q));
    return 2;
  }
  if (const int status =
          CheckAxes(axes, q, QStringLiteral("objectives"), objectives, tr("objectives"), 'f'))
    return status;
  ParetoFrontPlot plot(set, problem, *chooser_, *prompter_);
  // A list that passed the checks has exactly two entries here, as a single one was not allowed;
  // axes[1] therefore exists.
  if (!axes.empty()) plot.SetObjectives(axes[0], axes[1]);
  return SavePicture(out, size, plot, QFileInfo(setFile).fileName(), pictureDpi_);
}

bool CKARVENApp::PrintToPdf(const QString& outFile) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(outFile);
  printer.setDocName(doc_->Title());
  printer.setCreator(VersionText());
  if (view_->Print(printer) == 0) return false;
  // The file on disk has the last word: a missing or empty one counts as a failure even if pages
  // were drawn.
  return QFileInfo(outFile).size() > 0;
}

// Created at the first use and then kept, so what is set on it, such as a chosen printer or page
// layout, holds for the next use in the same session.
QPrinter& CKARVENApp::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void CKARVENApp::SaveWindowState(QMainWindow& window) {
  settings_->setValue(QLatin1String(kGeometryKey), window.saveGeometry());
  settings_->setValue(QLatin1String(kStateKey), window.saveState());
  // Only the main window has a landscape state. The test for null matters during destruction:
  // resetting frame_ clears the pointer before it deletes the window.
  if (frame_ != nullptr && &window == frame_.get())
    settings_->setValue(QLatin1String(kLandscapeKey), frame_->LandscapeState());
  // Writes to the file at once rather than at some later time, so a sudden end of the program
  // loses nothing stored here.
  settings_->sync();
}

void CKARVENApp::LoadRecentFiles() {
  recentFiles_.clear();
  // Each beginGroup needs its endGroup, or later keys such as the window geometry would be looked
  // up inside this group.
  settings_->beginGroup(QLatin1String(kRecentSection));
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const QString path = settings_->value(QStringLiteral("File%1").arg(i)).toString();
    // Gaps and repeats are skipped, so the list closes up: File1 = a, File2 empty, File3 = a,
    // File4 = b gives a, b.
    if (!path.isEmpty() && !recentFiles_.contains(path)) recentFiles_.append(path);
  }
  settings_->endGroup();
}

void CKARVENApp::StoreRecentFiles() {
  settings_->beginGroup(QLatin1String(kRecentSection));
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const QString key = QStringLiteral("File%1").arg(i);
    if (i <= recentFiles_.size()) {
      settings_->setValue(key, recentFiles_[i - 1]);
    } else {
      // Clears the slots beyond the end of a list that has become shorter; otherwise removed files
      // would be back at the next start.
      settings_->remove(key);
    }
  }
  settings_->endGroup();
  settings_->sync();
  if (frame_) frame_->UpdateRecentFileMenu(recentFiles_);
}

void CKARVENApp::AddToRecentFileList(const QString& path) {
  // The absolute form makes one file one entry, however it was named, and keeps it valid when the
  // program starts in another directory.
  const QString full = QFileInfo(path).absoluteFilePath();
  // Removing before prepending moves a known file to the top instead of listing it twice: adding b
  // to a, b, c gives b, a, c. The cut to kRecentFileCount comes last, so it is the oldest entry
  // that drops out.
  recentFiles_.removeAll(full);
  recentFiles_.prepend(full);
  while (recentFiles_.size() > kRecentFileCount) recentFiles_.removeLast();
  StoreRecentFiles();
}

void CKARVENApp::RemoveFromRecentFileList(const QString& path) {
  // The settings and the menu are renewed only when an entry really left the list; a failed file
  // that was not in it changes nothing.
  if (recentFiles_.removeAll(path) > 0) StoreRecentFiles();
}

void CKARVENApp::OpenRecentFile(const QString& path) {
  // A file of the list that cannot be opened any more leaves the list (through
  // documentFileFailed); a cancelled question about the modified problem keeps it.
  doc_->OpenDocumentFile(path);
}

// The caller owns the dialog and has to delete it; a parent, if given, would do so only at its own
// end.
QDialog* CKARVENApp::CreateAboutDialog(QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("AboutDialog"));
  dialog->setWindowTitle(tr("About %1").arg(AppTitle()));
  auto* icon = new QLabel(dialog);
  icon->setObjectName(QStringLiteral("iconLabel"));
  icon->setPixmap(ApplicationIcon().pixmap(32, 32));
  auto* text = new QLabel(VersionText(), dialog);
  text->setObjectName(QStringLiteral("versionLabel"));
  auto* ok = new QPushButton(tr("OK"), dialog);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addSpacing(12);
  row->addWidget(text, 1);
  row->addSpacing(12);
  row->addWidget(ok, 0, Qt::AlignTop);
  row->setSizeConstraint(QLayout::SetFixedSize);  // a box, not a resizable window
  dialog->setLayout(row);
  return dialog;
}

// The dialog is deleted as soon as exec returns, which also takes it out of the frame's children,
// so the frame does not delete it again. CloseUnasked can end exec as well, with the result of
// Cancel.
void CKARVENApp::OnAppAbout() {
  std::unique_ptr<QDialog> dialog(CreateAboutDialog(frame_.get()));
  dialog->exec();
}

// Null until OnHelp has made the window.
HelpWindow* CKARVENApp::Help() const { return help_.data(); }

void CKARVENApp::CloseHelp() {
  if (help_ != nullptr) help_->close();
}

void CKARVENApp::OnHelp() {
  if (help_ == nullptr) {
    // Without a parent it is a window of its own that can lie behind the main one; in return the
    // destructor has to delete it.
    help_ = new HelpWindow(nullptr);
    // On the screen of the main window, whole.
    const QScreen* screen = frame_ != nullptr ? frame_->screen() : QGuiApplication::primaryScreen();
    // Placed only when it is created, so a window the user has moved stays where it is when help
    // is asked for again.
    if (screen != nullptr) help_->PlaceOn(screen->availableGeometry());
  }
  help_->show();
  // For a help window that is already open, show alone changes nothing; raising and activating
  // bring it to the front.
  help_->raise();
  help_->activateWindow();
}

}  // namespace karven::gui
