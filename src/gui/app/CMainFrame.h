#pragma once

#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <QStringList>

#include "run/RunReport.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace karven::gui {

class CKARVENApp;
class CKARVENDoc;
class CKARVENView;
class LandscapeView;

// The main window: menu, toolbar, status bar with prompts and indicator panes,
// and the summary view, with the landscape view beside it when View >
// "Landscape" shows it. Commands are QActions found by their command id; a
// command is enabled when it is connected and, for the commands that change
// what a run uses, when no run is in progress.
class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  CMainFrame(CKARVENApp& app, CKARVENDoc& doc, CKARVENView* view);

  QAction* Action(int id) const { return actions_.value(id, nullptr); }
  // The actions of the recent-file list, in menu order (only the used ones).
  QList<QAction*> RecentFileActions() const;
  QMenu* FileMenu() const { return fileMenu_; }
  QToolBar* ToolBar() const { return toolBar_; }
  CKARVENView* View() const { return view_; }
  LandscapeView* Landscape() const { return landscape_; }
  // Whether the landscape is shown and how the two views share the window,
  // kept with the window's geometry; and put back.
  QByteArray LandscapeState() const;
  void RestoreLandscapeState(const QByteArray& state);
  QLabel* MessagePane() const { return messagePane_; }
  // The status bar's pane beside the message pane that tells of the last run:
  // the method, the number of evaluations and the method's status text.
  QLabel* RunOutcomePane() const { return outcomePane_; }
  QString RunOutcomeText(const RunReport& report) const;
  // The pane's tooltip: the text whole, then the violation V at the end point
  // and its verdict (a problem with constraints), and the seed of the run.
  QString RunOutcomeTip(const RunReport& report) const;

  // Marks a command as connected (enabled when the run state allows it).
  void SetCommandAvailable(int id, bool available);
  // Enables and disables the commands for the current run state.
  void UpdateCommandUI();
  // Rebuilds the recent-file entries of the File menu.
  void UpdateRecentFileMenu(const QStringList& files);
  void UpdateTitle();
  // The View menu's check marks from the bars' visibility (after a restored state).
  void SyncViewChecks();

  static QString IdleText();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  // A .karven file dropped on the window opens as File > Open opens it, after
  // the question about a modified problem.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QAction* AddCommand(int id, const QString& text, const QString& prompt = QString(),
                      const QString& tip = QString());
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void ConnectCommands();
  void OnFilePrint();
  void OnFilePrintPreview();
  void OnFilePrintSetup();
  void ShowRunOutcome(const QString& text, const QString& tip = QString());
  void ShowLandscape(bool shown);

  CKARVENApp& app_;
  CKARVENDoc& doc_;
  CKARVENView* view_;
  LandscapeView* landscape_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QMap<int, QAction*> actions_;
  QSet<int> available_;
  QList<QAction*> recentActions_;
  QAction* recentPlaceholder_ = nullptr;
  QAction* recentSeparator_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QLabel* messagePane_ = nullptr;
  QLabel* outcomePane_ = nullptr;
};

}  // namespace karven::gui
