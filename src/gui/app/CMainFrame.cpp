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
#include "platform/Prompter.h"
#include "platform/AppTitle.h"

namespace karven::gui {

namespace {

// Commands that change what a run uses (the problem, the settings, the current
// point, the Pareto set) or start another run: disabled while a run is busy.
const QSet<int> kRunSensitive = {
    kFileNew,      kFileOpen,           kEdit,          kOptimum,          kSet,
    kPowellMethod, kConjugateGradients, kDirectSearch,  kPenaltyFunctions, kLagrangeFunctions,
    kCluster,      kTripleScheme,       kMulticriteria, kFunction,         kUcmSettings,
    kNlpSettings,  kGlobalSettings,     kLipschitzConstants, kCompareMethods, kMoreMethodsSettings,
};

// Commands connected by this window and the document; the others (the dialogs
// of the problem editor, the result tables and the settings) stay disabled
// until their dialogs are connected.
const QList<int> kConnectedCommands = {
    kFileNew,      kFileOpen,         kFileSave,          kFileSaveAs,
    kFilePrint,    kFilePrintPreview, kFilePrintSetup,    kAppExit,
    kViewToolbar,  kViewStatusBar,    kPowellMethod,      kConjugateGradients,
    kDirectSearch, kPenaltyFunctions, kLagrangeFunctions, kCluster,
    kTripleScheme, kHelpFinder,       kAppAbout,          kContextHelp,
    kHelp,         kOptimum,          kSet,               kFunction,
    kMulticriteria, kUcmSettings,     kNlpSettings,       kGlobalSettings,
    kEdit,         kLipschitzConstants, kViewLandscape, kCompareMethods, kMoreMethodsSettings,
};

// The command of NLopt's algorithm i of the catalogue, and back (-1 for none).
int NloptCommand(std::size_t i) { return kNloptFirst + static_cast<int>(i); }
int NloptIndex(int id) {
  const int i = id - kNloptFirst;
  return i >= 0 && i < static_cast<int>(NloptAlgorithms().size()) ? i : -1;
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A one-line label that ends its text with an ellipsis when the window is too
// narrow for all of it; text() keeps the whole text.
class ElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
  }
};

QIcon ThemeIcon(const char* name, const char* resource) {
  return QIcon::fromTheme(QString::fromLatin1(name), QIcon(QString::fromLatin1(resource)));
}

}  // namespace

CMainFrame::CMainFrame(CKARVENApp& app, CKARVENDoc& doc, CKARVENView* view)
    : app_(app), doc_(doc), view_(view) {
  setObjectName(QStringLiteral("MainFrame"));
  setWindowIcon(CKARVENApp::ApplicationIcon());
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(view_);
  scroll->setWidgetResizable(true);
  scroll->setBackgroundRole(QPalette::Base);
  // The landscape stands beside the summary, hidden until View > "Landscape".
  landscape_ = new LandscapeView(app_.GetWorkbench(), app_.GetChooser(), app_.GetPrompter());
  landscape_->hide();
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("viewSplitter"));
  splitter_->addWidget(scroll);
  splitter_->addWidget(landscape_);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setChildrenCollapsible(false);
  setCentralWidget(splitter_);

  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  ConnectCommands();
  for (int id : kConnectedCommands) available_.insert(id);
  for (std::size_t i = 0; i < NloptAlgorithms().size(); ++i) available_.insert(NloptCommand(i));
  UpdateCommandUI();
  UpdateTitle();
  resize(640, 480);
}

QString CMainFrame::IdleText() { return tr("For help, press F1"); }

QAction* CMainFrame::AddCommand(int id, const QString& text, const QString& prompt,
                                const QString& tip) {
  auto* action = new QAction(text, this);
  action->setData(id);
  action->setObjectName(QStringLiteral("command%1").arg(id));
  action->setStatusTip(prompt);
  if (!tip.isEmpty()) action->setToolTip(tip);
  actions_.insert(id, action);
  return action;
}

void CMainFrame::CreateActions() {
  QAction* a = nullptr;
  a = AddCommand(kFileNew, tr("&New"), tr("Create a new problem"), tr("New"));
  a->setShortcut(QKeySequence(tr("Ctrl+N")));
  a->setIcon(ThemeIcon("document-new", ":/icons/new.svg"));
  a->setWhatsThis(
      tr("New: starts a new problem with three variables in the box [-12, 12] and "
         "the accuracy 0.01."));
  a = AddCommand(kFileOpen, tr("&Open..."), tr("Open an existing problem file"), tr("Open"));
  a->setShortcut(QKeySequence(tr("Ctrl+O")));
  a->setIcon(ThemeIcon("document-open", ":/icons/open.svg"));
  a->setWhatsThis(
      tr("Open: reads a problem file. Functions from libraries are loaded only "
         "when you allow it."));
  a = AddCommand(kFileSave, tr("&Save"), tr("Save the problem to its file"), tr("Save"));
  a->setShortcut(QKeySequence(tr("Ctrl+S")));
  a->setIcon(ThemeIcon("document-save", ":/icons/save.svg"));
  a->setWhatsThis(tr("Save: writes the problem to its file; a new problem asks for a name."));
  AddCommand(kFileSaveAs, tr("Save &As..."), tr("Save the problem to a file of a new name"));
  a = AddCommand(kOptimum, tr("Optimum"), tr("Optimal point"));
  a->setWhatsThis(tr("Optimum: shows and edits the current point with its constraint values."));
  a = AddCommand(kSet, tr("Set"), tr("Set of optimal points"));
  a->setWhatsThis(tr("Set: the table of the points collected by multicriteria runs."));
  a = AddCommand(kFilePrint, tr("&Print..."), tr("Print the problem summary"), tr("Print"));
  a->setShortcut(QKeySequence(tr("Ctrl+P")));
  a->setIcon(ThemeIcon("document-print", ":/icons/print.svg"));
  a->setWhatsThis(tr("Print: prints the problem summary shown in the window."));
  AddCommand(kFilePrintPreview, tr("Print Pre&view"), tr("Show the printed pages"));
  AddCommand(kFilePrintSetup, tr("P&rint Setup..."), tr("Choose the printer and the page"));
  AddCommand(kAppExit, tr("E&xit"), tr("Quit the program; asks to save a changed problem"));

  a = AddCommand(kEdit, tr("&Edit"), QString());
  a->setWhatsThis(
      tr("Edit: the sizes, the accuracy and the type of the problem, and from "
         "there its functions and its box."));

  a = AddCommand(kViewToolbar, tr("&Toolbar"), tr("Show or hide the toolbar"));
  a->setCheckable(true);
  a->setChecked(true);
  a = AddCommand(kViewStatusBar, tr("&Status Bar"), tr("Show or hide the status bar"));
  a->setCheckable(true);
  a->setChecked(true);
  a = AddCommand(kViewLandscape, tr("Landscape"),
                 tr("Show or hide the landscape of the problem beside the summary"));
  a->setCheckable(true);
  a->setChecked(false);
  a->setWhatsThis(
      tr("Landscape: the objective over two variables as a coloured map with contour lines, "
         "the constraints hatched where they do not hold, the box, the current point and the "
         "path of the last run."));

  a = AddCommand(kPowellMethod, tr("&Powell method"));
  a->setWhatsThis(
      tr("Powell method: minimises the objective over the box with Brent's "
         "principal-axis method, without derivatives."));
  a = AddCommand(kConjugateGradients, tr("&Conjugative gradients"));
  a->setWhatsThis(
      tr("Conjugate gradients: Polak-Ribiere directions with numerical gradients "
         "on the free variables of the box."));
  a = AddCommand(kDirectSearch, tr("&Direct search"));
  a->setWhatsThis(tr("Direct search: the Hooke-Jeeves pattern search over the box."));
  a = AddCommand(kPenaltyFunctions, tr("&Penalty functions"),
                 tr("Minimization with penalty functioons method"));
  a->setWhatsThis(
      tr("Penalty functions: minimises the objective under the constraints through "
         "a sequence of penalised problems."));
  a = AddCommand(kLagrangeFunctions, tr("&Lagrange functions"));
  a->setWhatsThis(
      tr("Lagrange functions: the method of multipliers for the constrained "
         "problem."));
  a = AddCommand(kCluster, tr("&Cluster"));
  a->setWhatsThis(tr("Cluster: global search by random samples, clusters and local searches."));
  a = AddCommand(kTripleScheme, tr("Triple sheme"));
  a->setWhatsThis(tr("Covering method: Lipschitz-based ternary subdivision of the box."));
  a = AddCommand(kMulticriteria, tr("&Multicriteria"));
  a->setWhatsThis(tr("Multicriteria: the weights of the objectives in their convolution."));
  a = AddCommand(kFunction, tr("&Function"));
  a->setWhatsThis(tr("Function: calculates the selected objective at a point you type."));
  // NLopt's algorithms under their own names, with what each does.
  for (std::size_t i = 0; i < NloptAlgorithms().size(); ++i) {
    const NloptAlgorithm& algorithm = NloptAlgorithms()[i];
    a = AddCommand(NloptCommand(i), Text(algorithm.name), Text(algorithm.facts.description));
    a->setWhatsThis(tr("%1: %2. %3.")
                        .arg(Text(algorithm.name), Text(algorithm.facts.description),
                             Text(algorithm.facts.citation)));
  }
  a = AddCommand(kCompareMethods, tr("Compare methods..."),
                 tr("Run several methods from the current point and compare them"));
  a->setWhatsThis(
      tr("Compare methods: runs the methods you tick one after another from the current "
         "point and lists how each ended, its value, its violation of the constraints, its "
         "evaluations and its time."));

  AddCommand(kUcmSettings, tr("UCM settings"));
  AddCommand(kNlpSettings, tr("NLP settings"), tr("Nonlinear programming settings"));
  AddCommand(kGlobalSettings, tr("Global settings"), tr("Global optimization settings"));
  a = AddCommand(kLipschitzConstants, tr("Lipschitz constants..."),
                 tr("The covering method's bounds of the functions' slopes"));
  a->setWhatsThis(
      tr("Lipschitz constants: the bound of each function's slope that the covering method "
         "(\"Triple sheme\") uses, with an estimate from samples over the box."));
  a = AddCommand(kMoreMethodsSettings, tr("More methods..."),
                 tr("Settings of the algorithms of Solve > More methods"));
  a->setWhatsThis(
      tr("More methods: the algorithm, its local algorithm, the evaluation limit, the "
         "stopping tests and the population of NLopt's algorithms."));

  a = AddCommand(kHelpFinder, tr("&Help Topics"), tr("Open the user guide"));
  a = AddCommand(kAppAbout, tr("&About %1...").arg(AppTitle()),
                 tr("Show the program's name, version and icon"), tr("About"));
  a->setIcon(ThemeIcon("help-about", ":/icons/about.svg"));
  a = AddCommand(kContextHelp, tr("Help"),
                 tr("Click a command or a part of the window to read what it does"), tr("Help"));
  a->setShortcut(QKeySequence(tr("Shift+F1")));
  a->setIcon(ThemeIcon("help-contextual", ":/icons/contexthelp.svg"));
  a = AddCommand(kHelp, tr("Help"), tr("Open the user guide"));
  a->setShortcut(QKeySequence(tr("F1")));
  addAction(a);

  a = AddCommand(kEditCut, tr("Cu&t"), tr("Cut the selection to the clipboard"), tr("Cut"));
  a->setShortcuts({QKeySequence(tr("Ctrl+X")), QKeySequence(tr("Shift+Del"))});
  a->setIcon(ThemeIcon("edit-cut", ":/icons/cut.svg"));
  a = AddCommand(kEditCopy, tr("&Copy"), tr("Copy the selection to the clipboard"), tr("Copy"));
  a->setShortcuts({QKeySequence(tr("Ctrl+C")), QKeySequence(tr("Ctrl+Ins"))});
  a->setIcon(ThemeIcon("edit-copy", ":/icons/copy.svg"));
  a = AddCommand(kEditPaste, tr("&Paste"), tr("Insert the clipboard's contents"), tr("Paste"));
  a->setShortcuts({QKeySequence(tr("Ctrl+V")), QKeySequence(tr("Shift+Ins"))});
  a->setIcon(ThemeIcon("edit-paste", ":/icons/paste.svg"));
  // Keys bound to the edit and pane commands, which this program does not
  // handle: they stay disabled like Cut, Copy and Paste.
  a = AddCommand(kEditUndo, tr("Undo"), tr("Undo the last action"));
  a->setShortcuts({QKeySequence(tr("Ctrl+Z")), QKeySequence(tr("Alt+Backspace"))});
  addAction(a);
  a = AddCommand(kNextPane, tr("Next Pane"), tr("Switch to the next window pane"));
  a->setShortcut(QKeySequence(tr("F6")));
  addAction(a);
  a = AddCommand(kPrevPane, tr("Previous Pane"), tr("Switch back to the previous window pane"));
  a->setShortcut(QKeySequence(tr("Shift+F6")));
  addAction(a);
  for (int id : {kEditCut, kEditCopy, kEditPaste}) addAction(actions_[id]);
}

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
  recentPlaceholder_ = AddCommand(kFileMruFile1, tr("Recent File"));
  recentPlaceholder_->setEnabled(false);
  fileMenu_->addAction(recentPlaceholder_);
  recentSeparator_ = fileMenu_->addSeparator();
  fileMenu_->addAction(actions_[kAppExit]);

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
  // Beside the specified items: NLopt's algorithms by kind, and the comparison.
  solve->addSeparator();
  QMenu* more = solve->addMenu(tr("More methods"));
  more->setObjectName(QStringLiteral("moreMethodsMenu"));
  const QList<QPair<MethodKind, QString>> kinds = {
      {MethodKind::kLocal, tr("&Local")},
      {MethodKind::kGradient, tr("With &gradients")},
      {MethodKind::kGlobal, tr("&Global")},
  };
  for (const auto& [kind, title] : kinds) {
    QMenu* group = more->addMenu(title);
    for (std::size_t i = 0; i < NloptAlgorithms().size(); ++i)
      if (NloptAlgorithms()[i].facts.kind == kind) group->addAction(actions_[NloptCommand(i)]);
  }
  solve->addAction(actions_[kCompareMethods]);

  QMenu* options = menuBar()->addMenu(tr("Options"));
  options->addAction(actions_[kUcmSettings]);
  options->addAction(actions_[kNlpSettings]);
  options->addAction(actions_[kGlobalSettings]);
  options->addSeparator();
  options->addAction(actions_[kLipschitzConstants]);
  options->addAction(actions_[kMoreMethodsSettings]);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(actions_[kHelpFinder]);
  help->addSeparator();
  help->addAction(actions_[kAppAbout]);
}

void CMainFrame::CreateToolBar() {
  toolBar_ = addToolBar(tr("Toolbar"));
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

void CMainFrame::CreateStatusBar() {
  messagePane_ = new QLabel(IdleText(), this);
  messagePane_->setObjectName(QStringLiteral("messagePane"));
  statusBar()->addWidget(messagePane_, 1);
  // Beside the message pane: the outcome of the last run. In a narrow window it
  // ends in an ellipsis (its tooltip holds it whole) rather than widen it.
  outcomePane_ = new ElidingLabel(this);
  outcomePane_->setObjectName(QStringLiteral("runOutcomePane"));
  outcomePane_->setMinimumWidth(1);
  statusBar()->addWidget(outcomePane_);
  // The lock indicators: Qt offers no portable reading of the lock keys, so the
  // panes show their names dimmed, as indicators that are off.
  for (const QString& text : {tr("CAP"), tr("NUM"), tr("SCRL")}) {
    auto* pane = new QLabel(text, this);
    pane->setObjectName(text);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setEnabled(false);
    statusBar()->addPermanentWidget(pane);
  }
}

void CMainFrame::ConnectCommands() {
  connect(actions_[kFileNew], &QAction::triggered, &doc_, [this] { doc_.OnFileNew(); });
  connect(actions_[kFileOpen], &QAction::triggered, &doc_, [this] { doc_.OnFileOpen(); });
  connect(actions_[kFileSave], &QAction::triggered, &doc_, [this] { doc_.OnFileSave(); });
  connect(actions_[kFileSaveAs], &QAction::triggered, &doc_, [this] { doc_.OnFileSaveAs(); });
  connect(actions_[kFilePrint], &QAction::triggered, this, &CMainFrame::OnFilePrint);
  connect(actions_[kFilePrintPreview], &QAction::triggered, this, &CMainFrame::OnFilePrintPreview);
  connect(actions_[kFilePrintSetup], &QAction::triggered, this, &CMainFrame::OnFilePrintSetup);
  connect(actions_[kAppExit], &QAction::triggered, this, &QWidget::close);
  connect(actions_[kViewToolbar], &QAction::toggled, toolBar_, &QWidget::setVisible);
  // The toolbar can also be hidden from the context menu of the bars; the View
  // menu's check mark follows it.
  connect(toolBar_->toggleViewAction(), &QAction::toggled, actions_[kViewToolbar],
          &QAction::setChecked);
  connect(actions_[kViewStatusBar], &QAction::toggled, statusBar(), &QWidget::setVisible);
  connect(actions_[kViewLandscape], &QAction::toggled, this, &CMainFrame::ShowLandscape);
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
    const RunMethod m = method;
    runCommands_.insert(m, id);
    connect(actions_[id], &QAction::triggered, &doc_, [this, m] { doc_.RunMethodCommand(m); });
  }
  connect(actions_[kEdit], &QAction::triggered, &doc_, [this] { doc_.OnEdit(); });
  connect(actions_[kOptimum], &QAction::triggered, &doc_, [this] { doc_.OnOptimum(); });
  connect(actions_[kSet], &QAction::triggered, &doc_, [this] { doc_.OnSet(); });
  connect(actions_[kFunction], &QAction::triggered, &doc_, [this] { doc_.OnFunction(); });
  connect(actions_[kMulticriteria], &QAction::triggered, &doc_,
          [this] { doc_.OnMulticriteria(); });
  connect(actions_[kUcmSettings], &QAction::triggered, &doc_, [this] { doc_.OnUcmSettings(); });
  connect(actions_[kNlpSettings], &QAction::triggered, &doc_, [this] { doc_.OnNlpSettings(); });
  connect(actions_[kGlobalSettings], &QAction::triggered, &doc_,
          [this] { doc_.OnGlobalSettings(); });
  connect(actions_[kLipschitzConstants], &QAction::triggered, &doc_,
          [this] { doc_.OnLipschitzConstants(); });
  for (std::size_t i = 0; i < NloptAlgorithms().size(); ++i) {
    const std::string_view name = NloptAlgorithms()[i].name;
    connect(actions_[NloptCommand(i)], &QAction::triggered, &doc_,
            [this, name] { doc_.RunNloptCommand(name); });
  }
  connect(actions_[kCompareMethods], &QAction::triggered, &doc_,
          [this] { doc_.OnCompareMethods(); });
  connect(actions_[kMoreMethodsSettings], &QAction::triggered, &doc_,
          [this] { doc_.OnMoreMethodsSettings(); });
  connect(actions_[kHelpFinder], &QAction::triggered, &app_, &CKARVENApp::OnHelp);
  connect(actions_[kHelp], &QAction::triggered, &app_, &CKARVENApp::OnHelp);
  connect(actions_[kAppAbout], &QAction::triggered, &app_, &CKARVENApp::OnAppAbout);
  connect(actions_[kContextHelp], &QAction::triggered, this,
          [] { QWhatsThis::enterWhatsThisMode(); });

  connect(&doc_, &CKARVENDoc::titleChanged, this, &CMainFrame::UpdateTitle);
  connect(&doc_, &CKARVENDoc::summaryChanged, view_, &CKARVENView::UpdateSummary);
  // The landscape follows every change of the problem and the end of every run.
  connect(&doc_, &CKARVENDoc::summaryChanged, landscape_, &LandscapeView::Refresh);
  connect(&doc_, &CKARVENDoc::problemChanged, landscape_, &LandscapeView::Refresh);
  connect(&doc_, &CKARVENDoc::runFinished, landscape_, [this] { landscape_->Refresh(); });
  connect(&doc_, &CKARVENDoc::busyChanged, this, &CMainFrame::UpdateCommandUI);
  // The outcome pane tells of the last run; a run command that starts clears it.
  connect(&doc_, &CKARVENDoc::busyChanged, this, [this](bool busy) {
    if (busy) ShowRunOutcome(QString());
  });
  connect(&doc_, &CKARVENDoc::runFinished, this,
          [this](const RunReport& report) { ShowRunOutcome(RunOutcomeText(report)); });
}

QString CMainFrame::RunOutcomeText(const RunReport& report) const {
  // The method as the Solve menu names it; one of NLopt's by its algorithm.
  QAction* command = Action(runCommands_.value(report.method, -1));
  const QString name = report.method == RunMethod::kNlopt
                           ? QString::fromStdString(report.algorithm)
                       : command != nullptr ? command->text().remove(QLatin1Char('&'))
                                            : QString();
  // The one place that asks the run report for the method's status text.
  const QString status = QString::fromStdString(report.StatusText());
  const QString count =
      report.evaluations == 1 ? tr("1 evaluation") : tr("%1 evaluations").arg(report.evaluations);
  // The count comes before the status text, which a narrow window may cut short.
  return tr("%1, %2: %3").arg(name, count, status);
}

void CMainFrame::ShowRunOutcome(const QString& text) {
  outcomePane_->setText(text);
  outcomePane_->setToolTip(text);
}

void CMainFrame::SetCommandAvailable(int id, bool available) {
  if (available) {
    available_.insert(id);
  } else {
    available_.remove(id);
  }
  UpdateCommandUI();
}

void CMainFrame::UpdateCommandUI() {
  const bool busy = doc_.IsBusy();
  for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
    if (it.key() == kFileMruFile1) continue;
    const bool runSensitive = kRunSensitive.contains(it.key()) || NloptIndex(it.key()) >= 0;
    const bool enabled = available_.contains(it.key()) && !(busy && runSensitive);
    it.value()->setEnabled(enabled);
  }
  for (QAction* action : recentActions_) action->setEnabled(!busy);
}

QList<QAction*> CMainFrame::RecentFileActions() const { return recentActions_; }

void CMainFrame::UpdateRecentFileMenu(const QStringList& files) {
  for (QAction* action : recentActions_) {
    fileMenu_->removeAction(action);
    action->deleteLater();
  }
  recentActions_.clear();
  recentPlaceholder_->setVisible(files.isEmpty());
  for (int i = 0; i < files.size() && i < kRecentFileCount; ++i) {
    // An ampersand of the path is shown as it is, not taken as a mnemonic.
    QString shown = QDir::toNativeSeparators(files[i]);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), this);
    action->setData(kFileMruFile1 + i);
    action->setStatusTip(tr("Open this problem file"));
    const QString path = files[i];
    connect(action, &QAction::triggered, &app_, [this, path] { app_.OpenRecentFile(path); });
    fileMenu_->insertAction(recentSeparator_, action);
    recentActions_.append(action);
  }
  UpdateCommandUI();
}

void CMainFrame::ShowLandscape(bool shown) {
  if (shown == !landscape_->isHidden()) return;
  landscape_->setVisible(shown);
  actions_[kViewLandscape]->setChecked(shown);
  if (!shown) return;
  // The summary keeps the width of its text; a window that would leave the
  // map too little room grows, within its screen.
  auto* scroll = static_cast<QScrollArea*>(splitter_->widget(0));
  const int summary = view_->sizeHint().width() + 2 * scroll->frameWidth() +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int wanted = summary + splitter_->handleWidth() + landscape_->sizeHint().width() +
                     (width() - splitter_->width());
  const QScreen* shownOn = screen();
  const int room = shownOn != nullptr ? shownOn->availableGeometry().width() : wanted;
  if (!isMaximized() && !isFullScreen() && width() < wanted)
    resize(std::min(wanted, room), height());
  const int total = std::max(splitter_->width(), width() - 2 * splitter_->x());
  splitter_->setSizes({summary, std::max(total - summary - splitter_->handleWidth(), 1)});
}

QByteArray CMainFrame::LandscapeState() const {
  QByteArray state = splitter_->saveState();
  state.prepend(landscape_->isHidden() ? '0' : '1');
  return state;
}

void CMainFrame::RestoreLandscapeState(const QByteArray& state) {
  if (state.isEmpty()) return;
  splitter_->restoreState(state.mid(1));
  landscape_->setVisible(state.at(0) == '1');
  actions_[kViewLandscape]->setChecked(state.at(0) == '1');
}

void CMainFrame::SyncViewChecks() {
  actions_[kViewToolbar]->setChecked(!toolBar_->isHidden());
  actions_[kViewStatusBar]->setChecked(!statusBar()->isHidden());
}

void CMainFrame::UpdateTitle() {
  setWindowTitle(QStringLiteral("%1 - %2").arg(doc_.Title(), AppTitle()));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!doc_.CanCloseFrame()) {
    event->ignore();
    return;
  }
  app_.SaveWindowState(*this);
  app_.CloseHelp();  // the guide does not outlive the main window
  event->accept();
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    messagePane_->setText(tip.isEmpty() ? IdleText() : tip);
    return true;
  }
  return QMainWindow::event(event);
}

void CMainFrame::OnFilePrint() {
  QPrinter& printer = app_.Printer();
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (view_->Print(printer) == 0) {
    // The printer could not be started, for instance a file to print into that
    // cannot be written.
    const QString target = printer.outputFileName().isEmpty()
                               ? printer.printerName()
                               : QDir::toNativeSeparators(printer.outputFileName());
    app_.GetPrompter().Inform(this, AppTitle(),
                              target.isEmpty()
                                  ? tr("The summary could not be printed.")
                                  : tr("The summary could not be printed on %1.").arg(target),
                              QMessageBox::Warning);
  }
}

void CMainFrame::OnFilePrintPreview() {
  QPrintPreviewDialog preview(&app_.Printer(), this);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { view_->Print(*printer); });
  preview.exec();
}

void CMainFrame::OnFilePrintSetup() {
  QPageSetupDialog dialog(&app_.Printer(), this);
  dialog.exec();
}

}  // namespace karven::gui
