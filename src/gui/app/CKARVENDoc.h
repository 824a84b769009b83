#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <functional>
#include <string_view>
#include <vector>

#include "run/RunReport.h"
#include "settings/MethodSettings.h"

class QSettings;
class QWidget;

namespace karven {
class ProgressDisplay;
class RandomSource;
class Workbench;
}  // namespace karven

namespace karven::gui {

class Prompter;
class FileChooser;
class SimpleIll;

// The document: no data of its own, it acts on the workbench's problem. New,
// Open and Save through the core's problem file, the title and the modified
// flag, and the run commands of the Solve menu, each of which carries out the
// core's run protocol with the progress window and ends with the "Function"
// message.
class CKARVENDoc : public QObject {
  Q_OBJECT

 public:
  CKARVENDoc(Workbench& workbench, Prompter& prompter, FileChooser& chooser,
             QObject* parent = nullptr);
  ~CKARVENDoc() override;

  // Owner of the document's dialogs and questions (the main window).
  void SetDialogParent(QWidget* parent) { dialogParent_ = parent; }
  // The program's settings, where the progress window keeps its choices.
  void SetSettings(QSettings* settings) { settings_ = settings; }

  QString Title() const { return title_; }
  QString PathName() const { return pathName_; }
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true);
  bool IsBusy() const;

  // New document after asking about a modified one. Returns false when the
  // user cancelled (or a run is in progress).
  bool OnFileNew();
  // Asks for a file and opens it.
  bool OnFileOpen();
  // Opens path after asking about a modified problem. A refused or failed read
  // shows the reason and keeps the current problem. Returns true when path is
  // the document afterwards.
  bool OpenDocumentFile(const QString& path);
  // Saves to the document's file, or asks for one when it has none.
  bool OnFileSave();
  bool OnFileSaveAs();
  bool DoSave(const QString& path);

  // New document without asking (the start of the program).
  void NewDocument();

  // Asks "Save changes to %1?" when the problem is modified; false when the
  // user cancelled or the save failed.
  bool SaveModified();
  // May the main window close? The usual question about a modified problem,
  // then no while a run is in progress, then the question about a changed
  // Pareto set. Once the program is closing unasked, no question: only no
  // while a run is in progress.
  bool CanCloseFrame();
  // The program was told to end (SIGTERM): a run in progress is stopped, its
  // end shows no message, and the window closes without questions, saving
  // nothing.
  void CloseUnasked();
  bool ClosingUnasked() const { return closingUnasked_; }

  // The Pareto set differs from the set as it was last saved or loaded (by the
  // Pareto table, or at the start and after New): edited, recounted, selected,
  // or grown by the runs.
  bool IsSetModified() const;
  // The set as it stands is the one saved or loaded.
  void MarkSetSaved();
  // Asks whether to save a changed Pareto set: Yes saves it as the Pareto
  // table's "Save" does, No leaves it unsaved (the set is no longer counted as
  // changed). False when the user cancelled the question or the file dialog,
  // or the save failed.
  bool SaveSetModified();

  // The source of the runs' random choices; null (the default) is a generator
  // seeded with a fresh seed at each run (the run's report names it).
  void SetRandomSource(RandomSource* random) { random_ = random; }

  // Carries out one run of method and shows its "Function" message. A problem
  // that makes the run pointless (an objective without function, multipliers
  // all 0) is warned of first, with the choice to run anyway. Returns the
  // report (also for a run refused or not chosen: then with no evaluations).
  RunReport RunMethodCommand(RunMethod method);
  // Solve > More methods: makes the NLopt algorithm of that name the one the
  // "More methods" settings choose, then runs it as RunMethodCommand does.
  RunReport RunNloptCommand(std::string_view algorithm);
  // Solve > More methods > Population and Several objectives: the same for
  // pagmo2's algorithm of that name and the "Population methods" settings.
  RunReport RunPagmoCommand(std::string_view algorithm);
  // Solve > "Compare methods...": the comparison dialog, whose runs go
  // through RunSession.
  void OnCompareMethods();
  // The frame of runs made together (a comparison): the warnings about the
  // problem, asked in owner; then busy and a progress window owned by owner
  // around body. False (body not called) when a run is in progress or the
  // user chose not to run.
  bool RunSession(QWidget* owner, const std::function<void(ProgressDisplay*)>& body);
  // The progress window of the run in progress, or null.
  SimpleIll* ProgressWindow() const { return progress_; }

  // "&Edit": the problem description dialog with the sizes and the accuracy;
  // its "OK" copies them back and marks the problem modified. The summary is
  // redrawn however the dialog is left, as its buttons change the problem type,
  // the functions and the bounds at once.
  void OnEdit();
  // "Optimum": the current-solution dialog over a copy of the current point;
  // its "Ok" takes the edited variables over into the current point.
  void OnOptimum();
  // "Set": the Pareto table, whose buttons act on the Pareto set at once.
  void OnSet();
  // "&Function": the calculator over a copy of the current point; its "Ok"
  // takes the point shown over into the current point.
  void OnFunction();
  // "&Multicriteria": the convolution multipliers of the objectives.
  void OnMulticriteria();
  // "UCM settings", "NLP settings", "Global settings": one group of the method
  // settings; "OK" stores the group (its method choice is stored by the dialog
  // itself, even when the dialog is then cancelled).
  void OnUcmSettings();
  void OnNlpSettings();
  void OnGlobalSettings();
  // Options > "More methods...": the settings of NLopt's algorithms.
  void OnMoreMethodsSettings();
  void OnBudgetSettings();
  // Options > "Population methods...": the settings of pagmo2's algorithms.
  void OnPopulationSettings();
  // Options > "Lipschitz constants...": the covering method's constants, one
  // per function of the problem vector; "OK" takes them over. They last while
  // the program runs (the problem file has no place for them); New sets them
  // to 1.0. An estimate stays marked as one while its function is the same.
  void OnLipschitzConstants();

 signals:
  void titleChanged(const QString& title);
  void summaryChanged();
  // The problem was replaced by New or Open (the last run's path is not its).
  void problemReplaced();
  // What the runs start from changed without a new summary: the current point
  // (from "Optimum" or "&Function") or the convolution multipliers.
  void problemChanged();
  void busyChanged(bool busy);
  // A file became the document (opened or saved): the recent-file list takes it.
  void documentFileUsed(const QString& path);
  // A file could not be opened: the recent-file list drops it.
  void documentFileFailed(const QString& path);
  // The report of a run that was carried out, just before its message is shown.
  void runFinished(const karven::RunReport& report);

 private:
  // Shows the warnings for a run of the problem as it stands; true when there
  // are none or the user chose to run anyway.
  bool ConfirmRun(QWidget* owner);
  void OpenSettings(MethodSettings::Group group);
  void SetPathName(const QString& path);
  void SetTitle(const QString& title);

  Workbench& workbench_;
  Prompter& prompter_;
  FileChooser& chooser_;
  QWidget* dialogParent_ = nullptr;
  QSettings* settings_ = nullptr;
  QString title_;
  QString pathName_;
  bool modified_ = false;
  // The bytes of the Pareto set (its sizes and points) as last saved or loaded.
  std::vector<unsigned char> savedSet_;
  bool running_ = false;  // from the start of a run command to its message
  bool closingUnasked_ = false;
  SimpleIll* progress_ = nullptr;
  RandomSource* random_ = nullptr;
  // Per Lipschitz constant: the definition of its function when the constant
  // was estimated, empty when it was not (or was typed since).
  std::vector<QString> lipschitzEstimates_;
};

}  // namespace karven::gui

Q_DECLARE_METATYPE(karven::RunReport)
