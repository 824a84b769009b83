/*
 * Builds the main window from one table of commands: each entry becomes a QAction stored in
 * actions_ under its id, and the menus, the toolbar and the signal connections look the actions up
 * there. The actions therefore have to exist before the other Create steps run, and the bars
 * before the commands are connected. Triggered commands go on to the document, the application or
 * the window itself, while the document's signals come back to refresh the title, the summary, the
 * landscape and the run's outcome in the status bar. Whether a command is enabled follows from two
 * things, the set available_ and whether the document is busy, and UpdateCommandUI works it out
 * again for all of them when either changes. The landscape's visibility is kept in step with its
 * check mark in the View menu and is saved together with the splitter's sizes.
 */
#include "app/CMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QWhatsThis>
#include <algorithm>

#include "app/CKARVENApp.h"
#include "app/CKARVENDoc.h"
#include "app/CKARVENView.h"
#include "app/CommandIds.h"
#include "app/HelpWindow.h"
#include "display/LandscapeView.h"
#include "nlopt/NloptAlgorithms.h"
#include "pagmo/PagmoAlgorithms.h"
#include "platform/AppTitle.h"
#include "platform/Prompter.h"
#include "workbench/Workbench.h"

namespace karven::gui {

namespace {

// Commands that change what a run uses (the problem, the settings, the current
// point, the Pareto set) or start another run: disabled while a run is busy.
const QSet<int> kRunSensitive = {
    kFileNew,
    kFileOpen,
    kEdit,
    kOptimum,
    kSet,
    kPowellMethod,
    kConjugateGradients,
    kDirectSearch,
    kPenaltyFunctions,
    kLagrangeFunctions,
    kCluster,
    kTripleScheme,
    kMulticriteria,
    kFunction,
    kUcmSettings,
    kNlpSettings,
    kGlobalSettings,
    kLipschitzConstants,
    kCompareMethods,
    kMoreMethodsSettings,
    kBudgetSettings,
    kPopulationSettings,
};

// Commands connected by this window and the document; the others (the dialogs
// of the problem editor, the result tables and the settings) stay disabled
// until their dialogs are connected.
const QList<int> kConnectedCommands = {
    kFileNew,
    kFileOpen,
    kFileSave,
    kFileSaveAs,
    kFilePrint,
    kFilePrintPreview,
    kFilePrintSetup,
    kAppExit,
    kViewToolbar,
    kViewStatusBar,
    kPowellMethod,
    kConjugateGradients,
    kDirectSearch,
    kPenaltyFunctions,
    kLagrangeFunctions,
    kCluster,
    kTripleScheme,
    kHelpFinder,
    kAppAbout,
    kContextHelp,
    kHelp,
    kOptimum,
    kSet,
    kFunction,
    kMulticriteria,
    kUcmSettings,
    kNlpSettings,
    kGlobalSettings,
    kEdit,
    kLipschitzConstants,
    kViewLandscape,
    kCompareMethods,
    kMoreMethodsSettings,
    kBudgetSettings,
    kPopulationSettings,
};

// The command of NLopt's algorithm i of the catalogue, and back (-1 for none).
int NloptCommand(std::size_t i) { return kNloptFirst + static_cast<int>(i); }
// UpdateCommandUI uses this to tell whether an id belongs to NLopt's range. The range must not
// overlap pagmo2's or the fixed ids: actions_ is keyed by id, so a second command under the same
// id would replace the first.
int NloptIndex(int id) {
  const int i = id - kNloptFirst;
  // An id below kNloptFirst gives a negative i and an id past the catalogue gives an i of at least
  // its size; both end as -1. With 10 algorithms, kNloptFirst + 9 gives 9 and kNloptFirst + 10
  // gives -1.
  return i >= 0 && i < static_cast<int>(NloptAlgorithms().size()) ? i : -1;
}
// The same for pagmo2's algorithm i.
int PagmoCommand(std::size_t i) { return kPagmoFirst + static_cast<int>(i); }
// The upper bound follows the catalogue's size, so a longer catalogue widens the range of ids that
// count as pagmo2's.
int PagmoIndex(int id) {
  const int i = id - kPagmoFirst;
  return i >= 0 && i < static_cast<int>(PagmoAlgorithms().size()) ? i : -1;
}

// The length is passed along because a string_view need not end in a null character. The bytes are
// read as UTF-8.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A one-line label that ends its text with an ellipsis when the window is too
// narrow for all of it; text() keeps the whole text.
class ElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // Replaces QLabel's own painting, so a frame, a pixmap or rich text set on this label would not
  // be drawn. The text is shortened afresh at each paint, which is why widening the window brings
  // the hidden part back without anyone setting the text again.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    // Measured against the contents rectangle, the same area the text is drawn into, so the
    // ellipsis falls inside the label.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    // Drawing through the style with the palette and the enabled state keeps the colours of an
    // ordinary label, also when it is disabled.
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
  }
};

// The desktop theme's icon comes first; the resource is the fallback for platforms or themes that
// have no icon of that name.
QIcon ThemeIcon(const char* name, const char* resource) {
  return QIcon::fromTheme(QString::fromLatin1(name), QIcon(QString::fromLatin1(resource)));
}

}  // namespace

// The order of the steps matters. The landscape and the splitter are made first because
// ConnectCommands and the later state methods use them, and the commands are enabled last, when
// all actions exist.
CMainFrame::CMainFrame(CKARVENApp& app, CKARVENDoc& doc, CKARVENView* view)
    : app_(app), doc_(doc), view_(view) {
  setObjectName(QStringLiteral("MainFrame"));
  setWindowIcon(CKARVENApp::ApplicationIcon());
  auto* scroll = new QScrollArea(this);
  // The scroll area takes ownership of the view, and view_ stays as a plain pointer to it for
  // printing, size hints and signals.
  scroll->setWidget(view_);
  // Lets the view fill the viewport when there is room. It is still not made smaller than its
  // minimumSizeHint, so a long summary gets scroll bars instead of being cut.
  scroll->setWidgetResizable(true);
  scroll->setBackgroundRole(QPalette::Base);
  // The landscape stands beside the summary, hidden until View > "Landscape".
  landscape_ = new LandscapeView(app_.GetWorkbench(), app_.GetChooser(), app_.GetPrompter());
  // Hidden explicitly before it joins the splitter, so that showing the window does not show it
  // too. ShowLandscape and LandscapeState read this same hidden flag.
  landscape_->hide();
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("viewSplitter"));
  // The scroll area must stay the splitter's first widget: ShowLandscape fetches it as widget 0
  // and casts it without a check.
  splitter_->addWidget(scroll);
  splitter_->addWidget(landscape_);
  // Stretch 0 for the summary and 1 for the landscape: when the window is widened, the extra width
  // goes to the map.
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  // Dragging the handle cannot squash either pane to nothing, so the landscape disappears through
  // its command and the check mark stays true.
  splitter_->setChildrenCollapsible(false);
  setCentralWidget(splitter_);

  // CreateActions fills actions_, which the next steps index. CreateToolBar and CreateStatusBar
  // must come before ConnectCommands, which connects to the toolbar and the panes.
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  ConnectCommands();
  // The ids go straight into the set instead of through SetCommandAvailable, which would run
  // UpdateCommandUI once per id. The single call below does it for all of them.
  for (int id : kConnectedCommands) available_.insert(id);
  for (std::size_t i = 0; i < NloptAlgorithms().size(); ++i) available_.insert(NloptCommand(i));
  for (std::size_t i = 0; i < PagmoAlgorithms().size(); ++i) available_.insert(PagmoCommand(i));
  UpdateCommandUI();
  // The titleChanged signal reports later changes, so the first title has to be set by hand.
  UpdateTitle();
  resize(640, 480);
}

// Shown when the window is made and again whenever an empty status tip arrives in event().
QString CMainFrame::IdleText() { return tr("For help, press F1"); }

// Makes one action, owned by the window, and files it under its id. The id is also kept in the
// action's data and in its object name, for example "command100" for id 100, so that the action
// can be found from outside by name.
QAction* CMainFrame::AddCommand(int id, const QString& text, const QString& prompt,
                                const QString& tip) {
  auto* action = new QAction(text, this);
  action->setData(id);
  action->setObjectName(QStringLiteral("command%1").arg(id));
  action->setStatusTip(prompt);
  // Without a tip the action keeps Qt's default tooltip, which is derived from its text.
  if (!tip.isEmpty()) action->setToolTip(tip);
  // Inserting under an id that is already present replaces the entry, and the older action could
  // no longer be reached or enabled from here. Ids therefore have to be unique.
  actions_.insert(id, action);
  return action;
}

// Walks the table once and applies the optional parts of each entry, then adds the algorithms of
// the two catalogues, whose texts come from the catalogues instead of the table. It must run
// before the menus, the toolbar and the connections are made.
void CMainFrame::CreateActions() {
  // Every command of the menus, the toolbar and the window's keys, in the order
  // they are made. Unset texts stay empty; a tip is the toolbar's tooltip, a
  // window key works wherever the focus is in the window.
  struct Command {
    // Key of the action in actions_ and the value that kRunSensitive and available_ are searched
    // for.
    int id;
    const char* text;
    const char* prompt = nullptr;  // the status bar's prompt
    const char* tip = nullptr;
    // The longer text shown when the user clicks the command in the What's This mode that
    // kContextHelp starts.
    const char* whatsThis = nullptr;
    // Up to two shortcuts, both active; the first is the primary one, which menus show. A null
    // slot means no key.
    const char* keys[2] = {};
    // The name looked up in the desktop's icon theme. Without it the entry gets no icon, even if
    // iconFile is set.
    const char* iconTheme = nullptr;
    const char* iconFile = nullptr;
    int check = -1;  // -1 not checkable, else checkable and checked (1) or not (0)
    // Adds the action to the window itself. A shortcut works only while its action belongs to some
    // widget, so a command that is in no menu or toolbar, such as kHelp with F1, would otherwise
    // have a dead key.
    bool windowKey = false;
    bool namesProgram = false;  // the text's %1 is the program's title
  };
  // Designated initialisers have to follow the order of the struct's members, and members left out
  // take the defaults above. The strings are only marked for translation here, because the table
  // is static; tr() is applied when the actions are made.
  static const Command kCommands[] = {
      {.id = kFileNew,
       .text = QT_TR_NOOP("&New"),
       .prompt = QT_TR_NOOP("Create a new problem"),
       .tip = QT_TR_NOOP("New"),
       .whatsThis = QT_TR_NOOP("New: starts a new problem with three variables in the box "
                               "[-12, 12] and the accuracy 0.01."),
       .keys = {QT_TR_NOOP("Ctrl+N")},
       .iconTheme = "document-new",
       .iconFile = ":/icons/new.svg"},
      {.id = kFileOpen,
       .text = QT_TR_NOOP("&Open..."),
       .prompt = QT_TR_NOOP("Open an existing problem file"),
       .tip = QT_TR_NOOP("Open"),
       .whatsThis = QT_TR_NOOP("Open: reads a problem file. Functions from libraries are "
                               "loaded only when you allow it."),
       .keys = {QT_TR_NOOP("Ctrl+O")},
       .iconTheme = "document-open",
       .iconFile = ":/icons/open.svg"},
      {.id = kFileSave,
       .text = QT_TR_NOOP("&Save"),
       .prompt = QT_TR_NOOP("Save the problem to its file"),
       .tip = QT_TR_NOOP("Save"),
       .whatsThis =
           QT_TR_NOOP("Save: writes the problem to its file; a new problem asks for a name."),
       .keys = {QT_TR_NOOP("Ctrl+S")},
       .iconTheme = "document-save",
       .iconFile = ":/icons/save.svg"},
      {.id = kFileSaveAs,
       .text = QT_TR_NOOP("Save &As..."),
       .prompt = QT_TR_NOOP("Save the problem to a file of a new name")},
      {.id = kOptimum,
       .text = QT_TR_NOOP("Optimum"),
       .prompt = QT_TR_NOOP("Optimal point"),
       .whatsThis =
           QT_TR_NOOP("Optimum: shows and edits the current point with its constraint values.")},
      {.id = kSet,
       .text = QT_TR_NOOP("Set"),
       .prompt = QT_TR_NOOP("Set of optimal points"),
       .whatsThis = QT_TR_NOOP("Set: the table of the points collected by multicriteria runs.")},
      {.id = kFilePrint,
       .text = QT_TR_NOOP("&Print..."),
       .prompt = QT_TR_NOOP("Print the problem summary"),
       .tip = QT_TR_NOOP("Print"),
       .whatsThis = QT_TR_NOOP("Print: prints the problem summary shown in the window."),
       .keys = {QT_TR_NOOP("Ctrl+P")},
       .iconTheme = "document-print",
       .iconFile = ":/icons/print.svg"},
      {.id = kFilePrintPreview,
       .text = QT_TR_NOOP("Print Pre&view"),
       .prompt = QT_TR_NOOP("Show the printed pages")},
      {.id = kFilePrintSetup,
       .text = QT_TR_NOOP("P&rint Setup..."),
       .prompt = QT_TR_NOOP("Choose the printer and the page")},
      {.id = kAppExit,
       .text = QT_TR_NOOP("E&xit"),
       .prompt = QT_TR_NOOP("Quit the program; asks to save a changed problem")},
      {.id = kEdit,
       .text = QT_TR_NOOP("&Edit"),
       .whatsThis = QT_TR_NOOP("Edit: the sizes, the accuracy and the type of the problem, and "
                               "from there its functions and its box.")},
      {.id = kViewToolbar,
       .text = QT_TR_NOOP("&Toolbar"),
       .prompt = QT_TR_NOOP("Show or hide the toolbar"),
       .check = 1},
      {.id = kViewStatusBar,
       .text = QT_TR_NOOP("&Status Bar"),
       .prompt = QT_TR_NOOP("Show or hide the status bar"),
       .check = 1},
      {.id = kViewLandscape,
       .text = QT_TR_NOOP("Landscape"),
       .prompt = QT_TR_NOOP("Show or hide the landscape of the problem beside the summary"),
       .whatsThis = QT_TR_NOOP(
           "Landscape: the objective over two variables as a coloured map with contour lines, "
           "the constraints hatched where they do not hold, the box, the current point and the "
           "path of the last run."),
       .check = 0},
      {.id = kPowellMethod,
       .text = QT_TR_NOOP("&Powell method"),
       .whatsThis = QT_TR_NOOP("Powell method: minimises the objective over the box with "
                               "Brent's principal-axis method, without derivatives.")},
      {.id = kConjugateGradients,
       .text = QT_TR_NOOP("&Conjugative gradients"),
       .whatsThis = QT_TR_NOOP("Conjugate gradients: Polak-Ribiere directions with numerical "
                               "gradients on the free variables of the box.")},
      {.id = kDirectSearch,
       .text = QT_TR_NOOP("&Direct search"),
       .whatsThis = QT_TR_NOOP("Direct search: the Hooke-Jeeves pattern search over the box.")},
      {.id = kPenaltyFunctions,
       .text = QT_TR_NOOP("&Penalty functions"),
       .prompt = QT_TR_NOOP("Minimization with penalty functioons method"),
       .whatsThis = QT_TR_NOOP("Penalty functions: minimises the objective under the "
                               "constraints through a sequence of penalised problems.")},
      {.id = kLagrangeFunctions,
       .text = QT_TR_NOOP("&Lagrange functions"),
       .whatsThis = QT_TR_NOOP(
           "Lagrange functions: the method of multipliers for the constrained problem.")},
      {.id = kCluster,
       .text = QT_TR_NOOP("&Cluster"),
       .whatsThis =
           QT_TR_NOOP("Cluster: global search by random samples, clusters and local searches.")},
      {.id = kTripleScheme,
       .text = QT_TR_NOOP("Triple sheme"),
       .whatsThis = QT_TR_NOOP("Covering method: Lipschitz-based ternary subdivision of the box.")},
      {.id = kMulticriteria,
       .text = QT_TR_NOOP("&Multicriteria"),
       .whatsThis =
           QT_TR_NOOP("Multicriteria: the weights of the objectives in their convolution.")},
      {.id = kFunction,
       .text = QT_TR_NOOP("&Function"),
       .whatsThis = QT_TR_NOOP("Function: calculates the selected objective at a point you type.")},
      {.id = kCompareMethods,
       .text = QT_TR_NOOP("Compare methods..."),
       .prompt = QT_TR_NOOP("Run several methods from the current point and compare them"),
       .whatsThis = QT_TR_NOOP(
           "Compare methods: runs the methods you tick one after another from the current "
           "point and lists how each ended, its value, its violation of the constraints, its "
           "evaluations and its time.")},
      {.id = kUcmSettings, .text = QT_TR_NOOP("UCM settings")},
      {.id = kNlpSettings,
       .text = QT_TR_NOOP("NLP settings"),
       .prompt = QT_TR_NOOP("Nonlinear programming settings")},
      {.id = kGlobalSettings,
       .text = QT_TR_NOOP("Global settings"),
       .prompt = QT_TR_NOOP("Global optimization settings")},
      {.id = kLipschitzConstants,
       .text = QT_TR_NOOP("Lipschitz constants..."),
       .prompt = QT_TR_NOOP("The covering method's bounds of the functions' slopes"),
       .whatsThis = QT_TR_NOOP(
           "Lipschitz constants: the bound of each function's slope that the covering method "
           "(\"Triple sheme\") uses, with an estimate from samples over the box.")},
      {.id = kMoreMethodsSettings,
       .text = QT_TR_NOOP("More methods..."),
       .prompt = QT_TR_NOOP("Settings of the algorithms of Solve > More methods"),
       .whatsThis = QT_TR_NOOP("More methods: the algorithm, its local algorithm, the evaluation "
                               "limit, the stopping tests and the population of NLopt's "
                               "algorithms.")},
      {.id = kPopulationSettings,
       .text = QT_TR_NOOP("Population methods..."),
       .prompt = QT_TR_NOOP("Settings of the population methods of Solve > More methods"),
       .whatsThis = QT_TR_NOOP("Population methods: the algorithm of pagmo2, the population "
                               "size, the generations and what the algorithms need besides.")},
      {.id = kBudgetSettings,
       .text = QT_TR_NOOP("Budget..."),
       .prompt = QT_TR_NOOP("The evaluations and seconds after which every run ends"),
       .whatsThis = QT_TR_NOOP("Budget: a run of any method ends as a stopped run does once it "
                               "has made this many evaluations or run this many seconds.")},
      {.id = kHelpFinder,
       .text = QT_TR_NOOP("&Help Topics"),
       .prompt = QT_TR_NOOP("Open the user guide")},
      {.id = kAppAbout,
       .text = QT_TR_NOOP("&About %1..."),
       .prompt = QT_TR_NOOP("Show the program's name, version and icon"),
       .tip = QT_TR_NOOP("About"),
       .iconTheme = "help-about",
       .iconFile = ":/icons/about.svg",
       .namesProgram = true},
      {.id = kContextHelp,
       .text = QT_TR_NOOP("Help"),
       .prompt = QT_TR_NOOP("Click a command or a part of the window to read what it does"),
       .tip = QT_TR_NOOP("Help"),
       .keys = {QT_TR_NOOP("Shift+F1")},
       .iconTheme = "help-contextual",
       .iconFile = ":/icons/contexthelp.svg"},
      {.id = kHelp,
       .text = QT_TR_NOOP("Help"),
       .prompt = QT_TR_NOOP("Open the user guide"),
       .keys = {QT_TR_NOOP("F1")},
       .windowKey = true},
      // Cut, Copy, Paste and the keys bound to the edit and pane commands,
      // which this program does not handle: they stay disabled.
      {.id = kEditCut,
       .text = QT_TR_NOOP("Cu&t"),
       .prompt = QT_TR_NOOP("Cut the selection to the clipboard"),
       .tip = QT_TR_NOOP("Cut"),
       .keys = {QT_TR_NOOP("Ctrl+X"), QT_TR_NOOP("Shift+Del")},
       .iconTheme = "edit-cut",
       .iconFile = ":/icons/cut.svg",
       .windowKey = true},
      {.id = kEditCopy,
       .text = QT_TR_NOOP("&Copy"),
       .prompt = QT_TR_NOOP("Copy the selection to the clipboard"),
       .tip = QT_TR_NOOP("Copy"),
       .keys = {QT_TR_NOOP("Ctrl+C"), QT_TR_NOOP("Ctrl+Ins")},
       .iconTheme = "edit-copy",
       .iconFile = ":/icons/copy.svg",
       .windowKey = true},
      {.id = kEditPaste,
       .text = QT_TR_NOOP("&Paste"),
       .prompt = QT_TR_NOOP("Insert the clipboard's contents"),
       .tip = QT_TR_NOOP("Paste"),
       .keys = {QT_TR_NOOP("Ctrl+V"), QT_TR_NOOP("Shift+Ins")},
       .iconTheme = "edit-paste",
       .iconFile = ":/icons/paste.svg",
       .windowKey = true},
      {.id = kEditUndo,
       .text = QT_TR_NOOP("Undo"),
       .prompt = QT_TR_NOOP("Undo the last action"),
       .keys = {QT_TR_NOOP("Ctrl+Z"), QT_TR_NOOP("Alt+Backspace")},
       .windowKey = true},
      {.id = kNextPane,
       .text = QT_TR_NOOP("Next Pane"),
       .prompt = QT_TR_NOOP("Switch to the next window pane"),
       .keys = {QT_TR_NOOP("F6")},
       .windowKey = true},
      {.id = kPrevPane,
       .text = QT_TR_NOOP("Previous Pane"),
       .prompt = QT_TR_NOOP("Switch back to the previous window pane"),
       .keys = {QT_TR_NOOP("Shift+F6")},
       .windowKey = true},
  };
  // Turns a missing text into an empty string, which AddCommand takes as "no tooltip of its own".
  const auto text = [](const char* source) { return source != nullptr ? tr(source) : QString(); };
  for (const Command& command : kCommands) {
    QString name = text(command.text);
    // Only entries that contain a %1 may go through arg(), which warns when there is no place
    // marker to fill.
    if (command.namesProgram) name = name.arg(AppTitle());
    QAction* a = AddCommand(command.id, name, text(command.prompt), text(command.tip));
    QList<QKeySequence> keys;
    for (const char* key : command.keys) {
      // Keys pass through tr() as well, so a translation can assign other keys. Null slots are
      // skipped: Ctrl+N of New gives a list of one, Ctrl+X and Shift+Del of Cut a list of two.
      if (key != nullptr) keys.append(QKeySequence(tr(key)));
    }
    if (!keys.isEmpty()) a->setShortcuts(keys);
    if (command.iconTheme != nullptr) a->setIcon(ThemeIcon(command.iconTheme, command.iconFile));
    if (command.whatsThis != nullptr) a->setWhatsThis(tr(command.whatsThis));
    // The starting check marks are set before ConnectCommands runs, so setChecked here shows or
    // hides nothing. They have to agree with how the widgets start: toolbar and status bar visible
    // (1), landscape hidden (0).
    if (command.check >= 0) {
      a->setCheckable(true);
      a->setChecked(command.check == 1);
    }
    if (command.windowKey) addAction(a);
  }
  // NLopt's algorithms under their own names, with what each does.
  for (std::size_t i = 0; i < NloptAlgorithms().size(); ++i) {
    // The index i ties together the catalogue entry, the command id and, later, the menu entry and
    // the connection, so the catalogue's order must not change while the window exists.
    const NloptAlgorithm& algorithm = NloptAlgorithms()[i];
    QAction* a =
        AddCommand(NloptCommand(i), Text(algorithm.name), Text(algorithm.facts.description));
    // All three texts go into one arg() call, which fills the markers in a single pass. A percent
    // sign followed by a digit inside a description is then left alone, where chained calls could
    // take it for a marker.
    a->setWhatsThis(tr("%1: %2. %3.")
                        .arg(Text(algorithm.name), Text(algorithm.facts.description),
                             Text(algorithm.facts.citation)));
  }
  // pagmo2's algorithms likewise.
  for (std::size_t i = 0; i < PagmoAlgorithms().size(); ++i) {
    const PagmoAlgorithm& algorithm = PagmoAlgorithms()[i];
    QAction* a =
        AddCommand(PagmoCommand(i), Text(algorithm.name), Text(algorithm.facts.description));
    a->setWhatsThis(tr("%1: %2. %3.")
                        .arg(Text(algorithm.name), Text(algorithm.facts.description),
                             Text(algorithm.facts.citation)));
  }
}

// Places the actions by id. Indexing actions_ with an id that has no action would insert a null
// pointer, which UpdateCommandUI would later call, so each id used here needs an entry made
// beforehand.
void CMainFrame::CreateMenus() {
  fileMenu_ = menuBar()->addMenu(tr("&File"));
  fileMenu_->setObjectName(QStringLiteral("fileMenu"));
  fileMenu_->addAction(actions_[kFileNew]);
  fileMenu_->addAction(actions_[kFileOpen]);
  fileMenu_->addAction(actions_[kFileSave]);
  fileMenu_->addAction(actions_[kFileSaveAs]);
  fileMenu_->addSeparator();
  fileMenu_->addAction(actions_[kOptimum]);
  fileMenu_->addAction(actions_[kSet]);
  fileMenu_->addSeparator();
  fileMenu_->addAction(actions_[kFilePrint]);
  fileMenu_->addAction(actions_[kFilePrintPreview]);
  fileMenu_->addAction(actions_[kFilePrintSetup]);
  fileMenu_->addSeparator();
  // Stands in for the recent files while there are none. It is made here, outside the command
  // table, and stays disabled because UpdateCommandUI leaves its id out.
  recentPlaceholder_ = AddCommand(kFileMruFile1, tr("Recent File"));
  recentPlaceholder_->setEnabled(false);
  fileMenu_->addAction(recentPlaceholder_);
  // Kept as the insertion point: UpdateRecentFileMenu puts the recent files in front of this
  // separator.
  recentSeparator_ = fileMenu_->addSeparator();
  fileMenu_->addAction(actions_[kAppExit]);

  // An action placed directly on the menu bar, without a menu below it: one click opens the
  // editor.
  menuBar()->addAction(actions_[kEdit]);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  view->addAction(actions_[kViewToolbar]);
  view->addAction(actions_[kViewStatusBar]);
  view->addSeparator();
  view->addAction(actions_[kViewLandscape]);

  QMenu* solve = menuBar()->addMenu(tr("&Solve"));
  QMenu* unconstrained = solve->addMenu(tr("&Unconstrained"));
  unconstrained->addAction(actions_[kPowellMethod]);
  unconstrained->addAction(actions_[kConjugateGradients]);
  unconstrained->addAction(actions_[kDirectSearch]);
  QMenu* nonlinear = solve->addMenu(tr("&Nonlinear"));
  nonlinear->addAction(actions_[kPenaltyFunctions]);
  nonlinear->addAction(actions_[kLagrangeFunctions]);
  QMenu* global = solve->addMenu(tr("&Global"));
  global->addAction(actions_[kCluster]);
  global->addAction(actions_[kTripleScheme]);
  solve->addAction(actions_[kMulticriteria]);
  solve->addAction(actions_[kFunction]);
  // After the seven methods and "&Function": NLopt's algorithms by kind, and the comparison.
  solve->addSeparator();
  QMenu* more = solve->addMenu(tr("More methods"));
  more->setObjectName(QStringLiteral("moreMethodsMenu"));
  const QList<QPair<MethodKind, QString>> kinds = {
      {MethodKind::kLocal, tr("&Local")},
      {MethodKind::kGradient, tr("With &gradients")},
      {MethodKind::kGlobal, tr("&Global")},
  };
  // Each submenu scans the whole catalogue and takes the entries of its kind, so the catalogue's
  // order is kept within a submenu. An algorithm whose kind is not listed in kinds would have an
  // action but no menu entry.
  for (const auto& [kind, title] : kinds) {
    QMenu* group = more->addMenu(title);
    for (std::size_t i = 0; i < NloptAlgorithms().size(); ++i)
      if (NloptAlgorithms()[i].facts.kind == kind) group->addAction(actions_[NloptCommand(i)]);
  }
  // pagmo2's: the population methods, and those of several objectives.
  const QList<QPair<MethodKind, QString>> populationKinds = {
      {MethodKind::kPopulation, tr("&Population")},
      {MethodKind::kSeveralObjectives, tr("Several &objectives")},
  };
  // The same selection by kind over pagmo2's catalogue; the two submenus land below NLopt's three.
  for (const auto& [kind, title] : populationKinds) {
    QMenu* group = more->addMenu(title);
    for (std::size_t i = 0; i < PagmoAlgorithms().size(); ++i)
      if (PagmoAlgorithms()[i].facts.kind == kind) group->addAction(actions_[PagmoCommand(i)]);
  }
  solve->addAction(actions_[kCompareMethods]);

  QMenu* options = menuBar()->addMenu(tr("Options"));
  options->addAction(actions_[kUcmSettings]);
  options->addAction(actions_[kNlpSettings]);
  options->addAction(actions_[kGlobalSettings]);
  options->addSeparator();
  options->addAction(actions_[kLipschitzConstants]);
  options->addAction(actions_[kMoreMethodsSettings]);
  options->addAction(actions_[kPopulationSettings]);
  options->addAction(actions_[kBudgetSettings]);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(actions_[kHelpFinder]);
  help->addSeparator();
  help->addAction(actions_[kAppAbout]);
}

// The buttons are the same QAction objects as the menu entries, so enabling a command or changing
// its icon shows in both places.
void CMainFrame::CreateToolBar() {
  toolBar_ = addToolBar(tr("Toolbar"));
  // QMainWindow's saveState and restoreState recognise a toolbar by its object name; renaming it
  // makes an earlier saved state lose its position and visibility.
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setIconSize(QSize(16, 15));
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  toolBar_->addAction(actions_[kFileNew]);
  toolBar_->addAction(actions_[kFileOpen]);
  toolBar_->addAction(actions_[kFileSave]);
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[kEditCut]);
  toolBar_->addAction(actions_[kEditCopy]);
  toolBar_->addAction(actions_[kEditPaste]);
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[kFilePrint]);
  toolBar_->addAction(actions_[kAppAbout]);
  toolBar_->addAction(actions_[kContextHelp]);
  setDockOptions(dockOptions() | QMainWindow::AllowTabbedDocks);
}

// Lays out the bar from left to right: the stretching message pane, the outcome of the last run,
// then the lock indicators.
void CMainFrame::CreateStatusBar() {
  // A label of its own holds the prompts instead of the status bar's temporary messages, which
  // would hide the panes added with addWidget while they are shown. The method event() writes into
  // it.
  messagePane_ = new QLabel(IdleText(), this);
  messagePane_->setObjectName(QStringLiteral("messagePane"));
  // Stretch 1 gives this pane the free width, while the outcome pane beside it has stretch 0.
  statusBar()->addWidget(messagePane_, 1);
  // Beside the message pane: the outcome of the last run. In a narrow window it
  // ends in an ellipsis (its tooltip holds it whole) rather than widen it.
  outcomePane_ = new ElidingLabel(this);
  outcomePane_->setObjectName(QStringLiteral("runOutcomePane"));
  // An explicit minimum width overrides the label's minimum size hint, which grows with its text.
  // Without it a long outcome would force the window wider and the ellipsis would not be needed or
  // drawn.
  outcomePane_->setMinimumWidth(1);
  statusBar()->addWidget(outcomePane_);
  // The lock indicators: Qt offers no portable reading of the lock keys, so the
  // panes show their names dimmed, as indicators that are off.
  for (const QString& text : {tr("CAP"), tr("NUM"), tr("SCRL")}) {
    auto* pane = new QLabel(text, this);
    pane->setObjectName(text);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setEnabled(false);
    // Permanent widgets sit at the right end and are not covered by temporary messages.
    statusBar()->addPermanentWidget(pane);
  }
}

// Connects the commands to their handlers first, then the document's signals to the parts of the
// window. The landscape, the toolbar and the outcome pane must exist by now, because their
// pointers are used here.
void CMainFrame::ConnectCommands() {
  // Passing doc_ as the context object ends the connection when the document is destroyed, so the
  // lambda cannot run on it afterwards. The lambda also drops the checked flag that triggered
  // carries.
  connect(actions_[kFileNew], &QAction::triggered, &doc_, [this] { doc_.OnFileNew(); });
  connect(actions_[kFileOpen], &QAction::triggered, &doc_, [this] { doc_.OnFileOpen(); });
  connect(actions_[kFileSave], &QAction::triggered, &doc_, [this] { doc_.OnFileSave(); });
  connect(actions_[kFileSaveAs], &QAction::triggered, &doc_, [this] { doc_.OnFileSaveAs(); });
  connect(actions_[kFilePrint], &QAction::triggered, this, &CMainFrame::OnFilePrint);
  connect(actions_[kFilePrintPreview], &QAction::triggered, this, &CMainFrame::OnFilePrintPreview);
  connect(actions_[kFilePrintSetup], &QAction::triggered, this, &CMainFrame::OnFilePrintSetup);
  // Exit closes the window instead of quitting directly, so closeEvent gets to ask about unsaved
  // changes and to save the window's state.
  connect(actions_[kAppExit], &QAction::triggered, this, &QWidget::close);
  // Uses toggled, not triggered, so that setChecked from code, as in SyncViewChecks, also moves
  // the toolbar. Together with the connection back from the toolbar this does not loop, because
  // toggled is emitted only when the state really changes.
  connect(actions_[kViewToolbar], &QAction::toggled, toolBar_, &QWidget::setVisible);
  // The toolbar can also be hidden from the context menu of the bars; the View
  // menu's check mark follows it.
  connect(toolBar_->toggleViewAction(), &QAction::toggled, actions_[kViewToolbar],
          &QAction::setChecked);
  connect(actions_[kViewStatusBar], &QAction::toggled, statusBar(), &QWidget::setVisible);
  // ShowLandscape sets this check mark itself and so triggers this connection again; its first
  // line ends that second call.
  connect(actions_[kViewLandscape], &QAction::toggled, this, &CMainFrame::ShowLandscape);
  // The seven built-in methods differ only in the RunMethod passed to the document, so one loop
  // connects them all.
  const QList<QPair<int, RunMethod>> runs = {
      {kPowellMethod, RunMethod::kPowell},
      {kConjugateGradients, RunMethod::kConjugateGradients},
      {kDirectSearch, RunMethod::kDirectSearch},
      {kPenaltyFunctions, RunMethod::kPenalty},
      {kLagrangeFunctions, RunMethod::kLagrange},
      {kCluster, RunMethod::kCluster},
      {kTripleScheme, RunMethod::kCovering},
  };
  for (const auto& [id, method] : runs) {
    // Captured by value: the list runs is local and is gone when the user chooses the command.
    const RunMethod m = method;
    connect(actions_[id], &QAction::triggered, &doc_, [this, m] { doc_.RunMethodCommand(m); });
  }
  connect(actions_[kEdit], &QAction::triggered, &doc_, [this] { doc_.OnEdit(); });
  connect(actions_[kOptimum], &QAction::triggered, &doc_, [this] { doc_.OnOptimum(); });
  connect(actions_[kSet], &QAction::triggered, &doc_, [this] { doc_.OnSet(); });
  connect(actions_[kFunction], &QAction::triggered, &doc_, [this] { doc_.OnFunction(); });
  connect(actions_[kMulticriteria], &QAction::triggered, &doc_, [this] { doc_.OnMulticriteria(); });
  connect(actions_[kUcmSettings], &QAction::triggered, &doc_, [this] { doc_.OnUcmSettings(); });
  connect(actions_[kNlpSettings], &QAction::triggered, &doc_, [this] { doc_.OnNlpSettings(); });
  connect(actions_[kGlobalSettings], &QAction::triggered, &doc_,
          [this] { doc_.OnGlobalSettings(); });
  connect(actions_[kLipschitzConstants], &QAction::triggered, &doc_,
          [this] { doc_.OnLipschitzConstants(); });
  for (std::size_t i = 0; i < NloptAlgorithms().size(); ++i) {
    // The lambda captures a view, not a copy of the characters, so the name's storage must last as
    // long as the connection. Passing the name means the document does not depend on the
    // catalogue's index.
    const std::string_view name = NloptAlgorithms()[i].name;
    connect(actions_[NloptCommand(i)], &QAction::triggered, &doc_,
            [this, name] { doc_.RunNloptCommand(name); });
  }
  for (std::size_t i = 0; i < PagmoAlgorithms().size(); ++i) {
    const std::string_view name = PagmoAlgorithms()[i].name;
    connect(actions_[PagmoCommand(i)], &QAction::triggered, &doc_,
            [this, name] { doc_.RunPagmoCommand(name); });
  }
  connect(actions_[kPopulationSettings], &QAction::triggered, &doc_,
          [this] { doc_.OnPopulationSettings(); });
  connect(actions_[kCompareMethods], &QAction::triggered, &doc_,
          [this] { doc_.OnCompareMethods(); });
  connect(actions_[kMoreMethodsSettings], &QAction::triggered, &doc_,
          [this] { doc_.OnMoreMethodsSettings(); });
  connect(actions_[kBudgetSettings], &QAction::triggered, &doc_,
          [this] { doc_.OnBudgetSettings(); });
  // The Help menu entry and the F1 command are separate actions with the same handler, so both
  // open the guide.
  connect(actions_[kHelpFinder], &QAction::triggered, &app_, &CKARVENApp::OnHelp);
  connect(actions_[kHelp], &QAction::triggered, &app_, &CKARVENApp::OnHelp);
  connect(actions_[kAppAbout], &QAction::triggered, &app_, &CKARVENApp::OnAppAbout);
  // Changes the pointer to the question mark; the next click on a command or widget shows its
  // What's This text instead of acting on it.
  connect(actions_[kContextHelp], &QAction::triggered, this,
          [] { QWhatsThis::enterWhatsThisMode(); });

  // From here on the document drives the window. The handlers fetch the current state themselves
  // or take it from the run's report, so the order in which they are called does not affect what
  // they show.
  connect(&doc_, &CKARVENDoc::titleChanged, this, &CMainFrame::UpdateTitle);
  connect(&doc_, &CKARVENDoc::summaryChanged, view_, &CKARVENView::UpdateSummary);
  // The landscape follows every change of the problem and the end of every run.
  connect(&doc_, &CKARVENDoc::summaryChanged, landscape_, &LandscapeView::Refresh);
  connect(&doc_, &CKARVENDoc::problemChanged, landscape_, &LandscapeView::Refresh);
  connect(&doc_, &CKARVENDoc::problemReplaced, landscape_, &LandscapeView::ClearPath);
  connect(&doc_, &CKARVENDoc::runFinished, landscape_, [this] { landscape_->Refresh(); });
  // UpdateCommandUI takes no argument and asks doc_.IsBusy() instead, so the document has to
  // change its busy state before it emits this signal.
  connect(&doc_, &CKARVENDoc::busyChanged, this, &CMainFrame::UpdateCommandUI);
  // The outcome pane tells of the last run; a run command that starts clears it.
  connect(&doc_, &CKARVENDoc::busyChanged, this, [this](bool busy) {
    // Clears at the start of a run only. The change back to idle leaves the pane alone, so the
    // outcome stays whether runFinished comes before or after that change.
    if (busy) ShowRunOutcome(QString(), QString());
  });
  connect(&doc_, &CKARVENDoc::runFinished, this, [this](const RunReport& report) {
    ShowRunOutcome(RunOutcomeText(report), RunOutcomeTip(report));
  });
}

// Builds the one-line result, which is also the first line of the tooltip. A feasible run with 120
// evaluations gives "title, 120 evaluations: status". An infeasible one with a violation of
// 0.0123456789 gives "title, 120 evaluations, infeasible (V = 0.0123457): status", the number
// rounded to six significant digits.
QString CMainFrame::RunOutcomeText(const RunReport& report) const {
  // The method by its title in the catalogue (the Solve menu's text); one of
  // NLopt's by its algorithm. The texts are the run protocol's.
  const QString name = QString::fromStdString(report.title);
  const QString status = QString::fromStdString(report.StatusText());
  const QString count =
      report.evaluations == 1 ? tr("1 evaluation") : tr("%1 evaluations").arg(report.evaluations);
  // The count, and the verdict of an end point that violates the constraints,
  // come before the status text, which a narrow window may cut short.
  if (!report.feasible)
    return tr("%1, %2, infeasible (V = %3): %4")
        .arg(name, count, QString::number(report.violation, 'g', 6), status);
  // Reached for feasible end points, where the violation is left to the tooltip.
  return tr("%1, %2: %3").arg(name, count, status);
}

// Adds up to three lines below the outcome: the estimate's evaluations if there were some, the
// violation if the problem has constraints, and the seed in every case. A violation of 0.25 at an
// accuracy of 0.01, reported as infeasible, reads "Violation V = 0.25: infeasible (accuracy
// 0.01)".
QString CMainFrame::RunOutcomeTip(const RunReport& report) const {
  QString tip = RunOutcomeText(report);
  // Evaluations that are not the run's: a Lipschitz estimate made at its start.
  if (report.estimateEvaluations > 0)
    tip +=
        tr("\nLipschitz estimate before the run: %1 evaluations").arg(report.estimateEvaluations);
  // The constraint count and the accuracy come from the problem as it is now, the violation and
  // the verdict from the report. The tip therefore has to be built when the run ends, before the
  // problem is edited or replaced.
  const Problem& problem = app_.GetWorkbench().problem;
  if (problem.constraintCount > 0)
    tip += QLatin1Char('\n') + (report.feasible ? tr("Violation V = %1: feasible (accuracy %2)")
                                                : tr("Violation V = %1: infeasible (accuracy %2)"))
                                   .arg(QString::number(report.violation, 'g', 6),
                                        QString::number(problem.accuracy, 'g', 6));
  // The seed repeats the run: karven-cli solve --seed, or Python's seed=.
  tip += QLatin1Char('\n') + tr("Seed %1").arg(report.seed);
  return tip;
}

// The pane gets the whole text and shortens it only when painting. An empty tip falls back to the
// text, so a cut text can still be read in the tooltip; two empty strings clear both.
void CMainFrame::ShowRunOutcome(const QString& text, const QString& tip) {
  outcomePane_->setText(text);
  outcomePane_->setToolTip(tip.isEmpty() ? text : tip);
}

// Changes the lasting half of the enabling rule and applies it at once. A command made available
// during a run still stays disabled until the run ends if it is run sensitive. Repeating a call
// changes nothing, since available_ is a set.
void CMainFrame::SetCommandAvailable(int id, bool available) {
  if (available) {
    available_.insert(id);
  } else {
    available_.remove(id);
  }
  UpdateCommandUI();
}

// Recomputes each command from scratch, so it may be called at any time and in any order. During a
// run Open is available but run sensitive and becomes disabled, Save is not run sensitive and
// stays enabled, and Cut, which is not in available_, is disabled with or without a run.
void CMainFrame::UpdateCommandUI() {
  const bool busy = doc_.IsBusy();
  for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
    // The placeholder's id is in none of the sets; it keeps the disabled state that CreateMenus
    // gave it.
    if (it.key() == kFileMruFile1) continue;
    // The algorithms' ids depend on the catalogues' sizes, so they are recognised by range instead
    // of being listed in kRunSensitive.
    const bool runSensitive =
        kRunSensitive.contains(it.key()) || NloptIndex(it.key()) >= 0 || PagmoIndex(it.key()) >= 0;
    const bool enabled = available_.contains(it.key()) && !(busy && runSensitive);
    it.value()->setEnabled(enabled);
  }
  // The recent files replace the problem just as Open does, but they are not in actions_, so the
  // loop above does not reach them.
  for (QAction* action : recentActions_) action->setEnabled(!busy);
}

// Returns a copy of the list, but the actions in it live only until the next UpdateRecentFileMenu,
// which schedules them for deletion.
QList<QAction*> CMainFrame::RecentFileActions() const { return recentActions_; }

// Rebuilds the entries from the given list, first file on top, instead of adjusting the old ones.
void CMainFrame::UpdateRecentFileMenu(const QStringList& files) {
  for (QAction* action : recentActions_) {
    // Taken out of the menu right away: the deletion below is deferred, and until then the old
    // entry would stand beside the new ones.
    fileMenu_->removeAction(action);
    // Deferred until control is back in the event loop. If choosing a recent file leads to this
    // update, the action that is still emitting its signal is not destroyed under it.
    action->deleteLater();
  }
  // Emptied before UpdateCommandUI runs below, which goes through this list.
  recentActions_.clear();
  recentPlaceholder_->setVisible(files.isEmpty());
  // Files beyond kRecentFileCount are ignored, and an empty list just leaves the placeholder
  // visible.
  for (int i = 0; i < files.size() && i < kRecentFileCount; ++i) {
    // An ampersand of the path is shown as it is, not taken as a mnemonic.
    QString shown = QDir::toNativeSeparators(files[i]);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The number becomes the mnemonic: the first file /a/b&c is shown as "1 /a/b&c" from the text
    // "&1 /a/b&&c". The path is put in last, so a "%1" inside a path is not taken for a marker.
    auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), this);
    action->setData(kFileMruFile1 + i);
    action->setStatusTip(tr("Open this problem file"));
    // The lambda opens the path as it was given, not the shown text with its doubled ampersands
    // and native separators.
    const QString path = files[i];
    connect(action, &QAction::triggered, &app_, [this, path] { app_.OpenRecentFile(path); });
    // Each entry goes directly before the separator and so after the ones inserted earlier, which
    // keeps the order of the list.
    fileMenu_->insertAction(recentSeparator_, action);
    recentActions_.append(action);
  }
  // New actions start enabled; this disables them if a run is busy.
  UpdateCommandUI();
}

// Shows or hides the map and, when showing it, divides the width so that the summary keeps its
// text and the map gets the rest. It can be called directly or through the check mark, with the
// same result.
void CMainFrame::ShowLandscape(bool shown) {
  // Ends the repeated call that setChecked below causes through toggled. It tests isHidden, not
  // isVisible, because a child counts as not visible as long as the window itself has not been
  // shown.
  if (shown == !landscape_->isHidden()) return;
  landscape_->setVisible(shown);
  actions_[kViewLandscape]->setChecked(shown);
  if (!shown) return;
  // The summary keeps the width of its text; a window that would leave the
  // map too little room grows, within its screen.
  auto* scroll = static_cast<QScrollArea*>(splitter_->widget(0));
  // Text width plus the scroll area's frame on both sides plus the width of a vertical scroll bar,
  // so that a bar appearing beside the text does not cover it.
  const int summary = view_->sizeHint().width() + 2 * scroll->frameWidth() +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The last term is what the window needs outside the splitter. With a summary of 400, a handle
  // of 5, a map hint of 500 and nothing outside, 905 is wanted.
  const int wanted = summary + splitter_->handleWidth() + landscape_->sizeHint().width() +
                     (width() - splitter_->width());
  const QScreen* shownOn = screen();
  // With no known screen the limit equals the wanted width and so has no effect.
  const int room = shownOn != nullptr ? shownOn->availableGeometry().width() : wanted;
  // A maximised or full-screen window keeps its size and the panes share what is there. In the
  // example a 640 wide window grows to 905, or to the screen's available width if that is less.
  if (!isMaximized() && !isFullScreen() && width() < wanted)
    resize(std::min(wanted, room), height());
  // The splitter may still have its old width right after the resize, because layouts are updated
  // later. The new window width less the margins on both sides stands in for it: with the splitter
  // still at 640 and x at 0, the total is 905.
  const int total = std::max(splitter_->width(), width() - 2 * splitter_->x());
  // In the example this gives 400 and 905 - 400 - 5 = 500. The lower bound of 1 keeps the map's
  // share positive in a window narrower than the summary.
  splitter_->setSizes({summary, std::max(total - summary - splitter_->handleWidth(), 1)});
}

// One character for the visibility, '1' shown or '0' hidden, in front of the splitter's own state.
// RestoreLandscapeState relies on exactly this layout.
QByteArray CMainFrame::LandscapeState() const {
  QByteArray state = splitter_->saveState();
  state.prepend(landscape_->isHidden() ? '0' : '1');
  return state;
}

void CMainFrame::RestoreLandscapeState(const QByteArray& state) {
  // Nothing was saved yet: the pane stays as it is. The check also protects the read of the first
  // character below.
  if (state.isEmpty()) return;
  splitter_->restoreState(state.mid(1));
  // Set before the check mark on purpose. The toggled signal then reaches ShowLandscape with the
  // pane already in the wanted state, so it returns at once and neither resizes the window nor
  // overwrites the sizes just restored.
  landscape_->setVisible(state.at(0) == '1');
  actions_[kViewLandscape]->setChecked(state.at(0) == '1');
}

// Copies the bars' real state into the check marks, for use after something other than the View
// menu has changed it. With isVisible instead of isHidden, a call before the window is shown would
// read false, clear the marks and hide both bars through toggled.
void CMainFrame::SyncViewChecks() {
  actions_[kViewToolbar]->setChecked(!toolBar_->isHidden());
  actions_[kViewStatusBar]->setChecked(!statusBar()->isHidden());
}

// Also run for each titleChanged of the document; a document titled "test" gives "test - "
// followed by the program's title.
void CMainFrame::UpdateTitle() {
  setWindowTitle(QStringLiteral("%1 - %2").arg(doc_.Title(), AppTitle()));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Asked before anything else: if the document refuses, the window stays open, its state is not
  // saved and the guide stays as it is.
  if (!doc_.CanCloseFrame()) {
    event->ignore();
    return;
  }
  // Saved while the window is still open and its bars and panes have their final layout.
  app_.SaveWindowState(*this);
  app_.CloseHelp();  // the guide does not outlive the main window
  event->accept();
}

// Catches the prompts of menus and buttons on their way to the main window. Returning true keeps
// them from QMainWindow, which would show them as a temporary message over the panes.
bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    // Qt sends an empty tip when the pointer leaves a command, which brings the idle text back.
    messagePane_->setText(tip.isEmpty() ? IdleText() : tip);
    return true;
  }
  return QMainWindow::event(event);
}

void CMainFrame::OnFilePrint() {
  // The application's one printer object is shared with the preview and the page setup, so what is
  // chosen in one dialog holds for the others.
  QPrinter& printer = app_.Printer();
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // Print returns 0 only when painting could not begin; otherwise it counts at least one page,
  // even for an empty summary.
  if (view_->Print(printer) == 0) {
    // The printer could not be started, for instance a file to print into that
    // cannot be written.
    const QString target = printer.outputFileName().isEmpty()
                               ? printer.printerName()
                               : QDir::toNativeSeparators(printer.outputFileName());
    // The message names the output file if there is one, else the printer, and leaves the name out
    // if both are empty.
    app_.GetPrompter().Inform(this, AppTitle(),
                              target.isEmpty()
                                  ? tr("The summary could not be printed.")
                                  : tr("The summary could not be printed on %1.").arg(target),
                              QMessageBox::Warning);
  }
}

void CMainFrame::OnFilePrintPreview() {
  QPrintPreviewDialog preview(&app_.Printer(), this);
  // The dialog asks for the pages whenever it needs them, for instance after a change of the
  // page's orientation, so the summary is laid out and drawn anew each time. Connected before
  // exec(), or the first request would be missed.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { view_->Print(*printer); });
  preview.exec();
}

void CMainFrame::OnFilePrintSetup() {
  // Works on the shared printer, so an accepted page setup applies to the next print and preview;
  // the dialog's result needs no handling here.
  QPageSetupDialog dialog(&app_.Printer(), this);
  dialog.exec();
}

}  // namespace karven::gui
