/*
 * Connects the menu commands to the workbench: they load, save, edit or run the one problem it
 * holds, and signals tell the windows what changed. Replacing the problem first passes through
 * SaveModified and SaveSetModified, where a false answer abandons the command. Single runs and
 * comparisons share RunSession, which brackets the work with the busy state and a progress window.
 * The editing and settings dialogs do not open while IsBusy holds, because a run reads the same
 * problem and settings. Unsaved work is tracked in two ways: a flag for the problem, a byte
 * snapshot for the Pareto set.
 */
#include "app/CKARVENDoc.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/ProblemFiles.h"
#include "app/SimpleIll.h"
#include "dialogs/CompareMethods.h"
#include "dialogs/ConvolMult.h"
#include "dialogs/FTable.h"
#include "dialogs/LipschitzDialog.h"
#include "dialogs/SettingsDialog.h"
#include "display/OptimTab.h"
#include "display/ParTab.h"
#include "edit/EditProblem.h"
#include "multi/ParetoSet.h"
#include "nlopt/NloptAlgorithms.h"
#include "pagmo/PagmoAlgorithms.h"
#include "platform/AppTitle.h"
#include "platform/FileChooser.h"
#include "platform/Prompter.h"
#include "problem/ProblemFile.h"
#include "run/RunCommands.h"
#include "run/RunNotes.h"
#include "workbench/Workbench.h"

namespace karven::gui {

namespace {
// Problem files carry no signature and have no default extension: the dialogs
// show every file first (a problem saved under any name is found again), and
// offer the examples' ".karven" as a second filter.
QString ProblemFilter() {
  return CKARVENDoc::tr("All Files (*);;%1 problems (*.karven)").arg(AppTitle());
}

// The sizes and the points of a set, byte for byte (a value that is not a
// number equals itself here).
std::vector<unsigned char> SetBytes(const ParetoSet& set) {
  // The sizes go in front of the points, so two sets that differ only in a size, with equal points
  // or none, still compare as different.
  const int sizes[] = {set.GetVariableCount(), set.GetEqualityCount(), set.GetConstraintCount(),
                       set.GetObjectiveCount(), set.GetPointCount()};
  // With 4-byte ints the header takes 20 bytes, so point p starts at 20 + p * sizeof(Point), and a
  // set of 3 points needs 20 + 3 * sizeof(Point) bytes. An empty set is the header alone.
  std::vector<unsigned char> bytes(sizeof sizes +
                                   sizeof(ParetoSet::Point) * static_cast<std::size_t>(sizes[4]));
  std::memcpy(bytes.data(), sizes, sizeof sizes);
  for (int p = 0; p < sizes[4]; ++p)
    std::memcpy(
        bytes.data() + sizeof sizes + sizeof(ParetoSet::Point) * static_cast<std::size_t>(p),
        set.RawPoint(p).data(), sizeof(ParetoSet::Point));
  return bytes;
}
}  // namespace

CKARVENDoc::CKARVENDoc(Workbench& workbench, Prompter& prompter, FileChooser& chooser,
                       QObject* parent)
    : QObject(parent), workbench_(workbench), prompter_(prompter), chooser_(chooser) {
  title_ = tr("Untitled");
  // The first snapshot is taken here, so that whatever the set holds at the start does not count
  // as a change.
  MarkSetSaved();
}

CKARVENDoc::~CKARVENDoc() = default;

void CKARVENDoc::SetModifiedFlag(bool modified) { modified_ = modified; }

// Either source is enough: running_ covers the whole of RunSession's bracket, including the time
// before and after the body, and the monitor's flag covers work that the workbench itself reports.
bool CKARVENDoc::IsBusy() const { return running_ || workbench_.monitor.busy != 0; }

void CKARVENDoc::SetTitle(const QString& title) {
  title_ = title;
  emit titleChanged(title_);
}

// An empty path means a document without a file. Otherwise the path is stored as absolute, so it
// keeps its meaning if the working directory changes: "data/a.karven" is kept with its full folder
// and titled "a.karven". pathName_ is set before SetTitle emits, so a directly connected slot
// reads the new path.
void CKARVENDoc::SetPathName(const QString& path) {
  pathName_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
  SetTitle(path.isEmpty() ? tr("Untitled") : QFileInfo(path).fileName());
}

// Asks nothing and discards the present problem, so a caller with a user's work at stake must ask
// first, as OnFileNew does. The signals come last, when the path, the flag and the snapshot
// already fit the new problem.
void CKARVENDoc::NewDocument() {
  workbench_.New();
  lipschitzEstimates_.clear();  // New sets every constant to 1.0
  SetPathName(QString());
  modified_ = false;
  // The placeholder points New adds are no change of the user's.
  MarkSetSaved();
  emit problemReplaced();
  emit summaryChanged();
}

bool CKARVENDoc::OnFileNew() {
  // The order matters: a busy document refuses before any question appears, and the Pareto set is
  // asked about only once the problem's question has been settled.
  if (IsBusy() || !SaveModified() || !SaveSetModified()) return false;
  NewDocument();
  return true;
}

bool CKARVENDoc::OnFileOpen() {
  if (IsBusy()) return false;
  const QString directory = pathName_.isEmpty() ? QString() : QFileInfo(pathName_).path();
  const QString path = chooser_.OpenFileName(dialogParent_, tr("Open"), directory, ProblemFilter());
  if (path.isEmpty()) return false;
  // The questions about unsaved work are left to OpenDocumentFile, so a user who cancels the file
  // dialog is not asked them.
  return OpenDocumentFile(path);
}

bool CKARVENDoc::OpenDocumentFile(const QString& path) {
  if (IsBusy() || !SaveModified() || !SaveSetModified()) return false;
  QString message;
  QString warning;
  // On failure the path, the title and the modified flag stay as they were, and the reason is
  // shown before the signal goes out.
  if (!ReadProblemFile(workbench_, path, prompter_, dialogParent_, &message, &warning)) {
    prompter_.Inform(dialogParent_, AppTitle(), message, QMessageBox::Warning);
    emit documentFileFailed(path);
    return false;
  }
  SetPathName(path);
  modified_ = false;
  emit problemReplaced();
  emit summaryChanged();
  emit documentFileUsed(pathName_);
  // A warning belongs to a read that succeeded. It waits until the signals are out, so the windows
  // have been told of the new problem before the message box blocks.
  if (!warning.isEmpty()) {
    prompter_.Inform(dialogParent_, AppTitle(), warning, QMessageBox::Warning);
  }
  return true;
}

bool CKARVENDoc::OnFileSave() {
  if (pathName_.isEmpty()) return OnFileSaveAs();
  return DoSave(pathName_);
}

bool CKARVENDoc::OnFileSaveAs() {
  // A document without a file proposes its title, "Untitled" after New, as the file name.
  const QString proposed = pathName_.isEmpty() ? title_ : pathName_;
  const QString chosen =
      chooser_.SaveFileName(dialogParent_, tr("Save As"), proposed, ProblemFilter());
  if (chosen.isEmpty()) return false;
  return DoSave(chosen);
}

// The document takes over the path and clears the flag only after the write succeeded. A failed
// Save As therefore leaves it under its old name and still modified.
bool CKARVENDoc::DoSave(const QString& path) {
  QString message;
  if (!WriteProblemFile(workbench_, path, &message)) {
    prompter_.Inform(dialogParent_, AppTitle(), message, QMessageBox::Warning);
    return false;
  }
  SetPathName(path);
  modified_ = false;
  emit documentFileUsed(pathName_);
  return true;
}

bool CKARVENDoc::SaveModified() {
  if (!modified_) return true;
  const QString name = pathName_.isEmpty() ? title_ : pathName_;
  const QMessageBox::StandardButton answer =
      prompter_.Ask(dialogParent_, AppTitle(), tr("Save changes to %1?").arg(name),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning);
  // Yes counts as consent only if the save went through: a cancelled Save As dialog or a failed
  // write returns false and stops the caller. No returns true but leaves modified_ set, so the
  // question comes again if the caller's command is abandoned later.
  if (answer == QMessageBox::Yes) return OnFileSave();
  return answer == QMessageBox::No;
}

bool CKARVENDoc::CanCloseFrame() {
  if (closingUnasked_) return !IsBusy();
  if (!SaveModified()) return false;
  // A run uses the problem, the settings and the windows until it returns: the
  // window stays open (the question above has been answered all the same).
  if (IsBusy()) return false;
  return SaveSetModified();
}

// Compares content instead of keeping a flag, so changes from any source are noticed, and an edit
// that is taken back exactly no longer counts.
bool CKARVENDoc::IsSetModified() const { return SetBytes(workbench_.paretoSet) != savedSet_; }

void CKARVENDoc::MarkSetSaved() { savedSet_ = SetBytes(workbench_.paretoSet); }

bool CKARVENDoc::SaveSetModified() {
  if (!IsSetModified()) return true;
  const QMessageBox::StandardButton answer =
      prompter_.Ask(dialogParent_, AppTitle(),
                    tr("The Pareto set has changed since it was last saved or loaded. Save it?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning);
  if (answer == QMessageBox::No) {
    // Nothing is written. Moving the snapshot only silences the question until the set changes
    // again.
    MarkSetSaved();
    return true;
  }
  if (answer != QMessageBox::Yes) return false;
  const QString path = ParTab::ChooseSaveFile(chooser_, prompter_, dialogParent_);
  // The empty path of a cancelled choice is tested first, so WriteSet is not called with it. In
  // both failure cases the old snapshot stays and the set still counts as changed.
  if (path.isEmpty() ||
      !ParTab::WriteSet(workbench_.paretoSet, path, prompter_, dialogParent_, AppTitle()))
    return false;
  MarkSetSaved();
  return true;
}

// Only requests the stop; the run ends later, in its own time. Until then CanCloseFrame answers
// no, and from then on yes. The flag is not set back here, so RunSession starts nothing more.
void CKARVENDoc::CloseUnasked() {
  closingUnasked_ = true;
  if (IsBusy()) workbench_.monitor.stopRequested = 1;
}

bool CKARVENDoc::ConfirmRun(QWidget* owner) {
  const std::vector<std::string> warnings = RunWarnings(workbench_.problem);
  if (warnings.empty()) return true;
  QStringList lines;
  for (const std::string& warning : warnings) lines << QString::fromStdString(warning);
  // Warnings A and B give "A", "B" and "Run anyway?" as three paragraphs separated by blank lines.
  const QString text =
      lines.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n") + tr("Run anyway?");
  return prompter_.Ask(owner, AppTitle(), text, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Warning) == QMessageBox::Yes;
}

// The body runs synchronously, so its results are complete when this returns true. The question of
// ConfirmRun comes last in the test, so it is not asked for a run that would be refused anyway.
bool CKARVENDoc::RunSession(QWidget* owner, const std::function<void(ProgressDisplay*)>& body) {
  if (IsBusy() || closingUnasked_ || !ConfirmRun(owner)) return false;
  // Set before the window exists and before busyChanged goes out, so that commands arriving while
  // events are processed find the document busy.
  running_ = true;
  auto* window = new SimpleIll(workbench_.monitor, owner);
  window->UseSettings(settings_);
  window->SetFileServices(&chooser_, &prompter_);
  // The best value of a constrained run is of points as feasible as the
  // accuracy asks.
  window->SetFeasibilityTolerance(workbench_.problem.accuracy);
  progress_ = window;
  emit busyChanged(true);
  window->show();
  body(window);
  // Cleared before the window is deleted, so ProgressWindow() does not hand out a dangling
  // pointer. running_ is reset before busyChanged(false), so slots that react by calling IsBusy no
  // longer find it set.
  progress_ = nullptr;
  delete window;
  running_ = false;
  emit busyChanged(false);
  return true;
}

// The lambda fills status and report by reference while RunSession is on the stack. If the session
// is refused, the report carries nothing but the method.
RunReport CKARVENDoc::RunMethodCommand(RunMethod method) {
  RunReport report;
  report.method = method;
  int status = RunCommands::kRunDone;
  const bool ran = RunSession(dialogParent_, [&](ProgressDisplay* progress) {
    RunCommands run(workbench_, progress, random_);
    status = run.Run(method, &report);
  });
  // Closing unasked: no message waits for a user who is not there.
  if (!ran || closingUnasked_) return report;

  if (status != RunCommands::kRunDone) {
    prompter_.Inform(dialogParent_, AppTitle(), QString::fromStdString(report.message),
                     QMessageBox::Warning);
  } else {
    // Emitted only for a run that was carried out, after the session has closed its progress
    // window and before the message box blocks.
    emit runFinished(report);
    // Shown without owner window, as the end of every run; what went wrong at
    // the end point is noted below the value.
    prompter_.InformWithNote(nullptr, tr("Function"), QString::fromStdString(report.message),
                             QString::fromStdString(report.note), QMessageBox::NoIcon);
  }
  return report;
}

void CKARVENDoc::OnEdit() {
  if (IsBusy()) return;
  Problem& problem = workbench_.problem;
  // The dialog's buttons change the type, the functions and the bounds at once,
  // and "Cancel" does not take them back: what would be saved is compared, so
  // that such changes are asked about before New, Open or Exit drop them.
  const std::vector<unsigned char> before = SerializeProblem(problem);
  EditProblem dialog(problem, ProblemDescription::FromProblem(problem), prompter_, chooser_,
                     dialogParent_);
  if (dialog.exec() == QDialog::Accepted) {
    dialog.Values().ApplyTo(problem);
    // OK marks the problem as modified without comparing, even if no value differs.
    SetModifiedFlag();
  } else if (SerializeProblem(problem) != before) {
    SetModifiedFlag();
  }
  emit summaryChanged();
}

void CKARVENDoc::OnOptimum() {
  if (IsBusy()) return;
  OptimTab dialog(workbench_.problem, workbench_.paretoSet, prompter_, chooser_, dialogParent_);
  if (dialog.exec() != QDialog::Accepted) return;
  // Only the first VariableCount() coordinates are replaced; any slots behind them keep their
  // values.
  std::copy_n(dialog.WorkingPoint().begin(), dialog.VariableCount(),
              workbench_.problem.currentPoint.begin());
  emit problemChanged();
}

void CKARVENDoc::OnSet() {
  if (IsBusy()) return;
  ParTab table(workbench_, prompter_, chooser_, dialogParent_);
  // Saving or loading inside the table renews the snapshot at once, while edits made after that
  // still count as changes when the table closes.
  connect(&table, &ParTab::setSavedOrLoaded, this, &CKARVENDoc::MarkSetSaved);
  table.exec();
}

void CKARVENDoc::OnFunction() {
  if (IsBusy()) return;
  Problem& problem = workbench_.problem;
  // The clamp keeps the span's length within 0 to kMaxVariables. Without it a count of -1 would
  // turn into a huge unsigned length.
  const int n = std::clamp(problem.variableCount, 0, kMaxVariables);
  FTable dialog(problem, std::span<const double>(problem.currentPoint.data(), n), prompter_,
                dialogParent_);
  if (dialog.exec() != QDialog::Accepted) return;
  const std::vector<double> point = dialog.Point();
  std::copy(point.begin(), point.end(), problem.currentPoint.begin());
  emit problemChanged();
}

void CKARVENDoc::OnMulticriteria() {
  if (IsBusy()) return;
  Problem& problem = workbench_.problem;
  const int q = std::clamp(problem.objectiveCount, 0, kObjectiveSlots);
  ConvolMult dialog(std::span<const double>(problem.convolutionMultipliers.data(), q), prompter_,
                    dialogParent_);
  if (dialog.exec() != QDialog::Accepted) return;
  // OK with unchanged multipliers neither marks the problem as modified nor emits a signal.
  const std::vector<double> w = dialog.Multipliers();
  // The multipliers are saved with the problem: a change must not be lost
  // without the question about a modified problem.
  if (!std::equal(w.begin(), w.end(), problem.convolutionMultipliers.begin())) {
    std::copy(w.begin(), w.end(), problem.convolutionMultipliers.begin());
    SetModifiedFlag(true);
    emit problemChanged();
  }
}

void CKARVENDoc::OnUcmSettings() { OpenSettings(MethodSettings::Group::Ucm); }

void CKARVENDoc::OnNlpSettings() { OpenSettings(MethodSettings::Group::Nlp); }

void CKARVENDoc::OnGlobalSettings() { OpenSettings(MethodSettings::Group::Global); }

void CKARVENDoc::OnMoreMethodsSettings() { OpenSettings(MethodSettings::Group::Nlopt); }

void CKARVENDoc::OnBudgetSettings() { OpenSettings(MethodSettings::Group::Budget); }

void CKARVENDoc::OnPopulationSettings() { OpenSettings(MethodSettings::Group::Population); }

RunReport CKARVENDoc::RunPagmoCommand(std::string_view algorithm) {
  // The selection is skipped while busy so that the settings do not change under a run;
  // RunMethodCommand then refuses by itself. It is made before ConfirmRun asks, so it stays even
  // if the user decides not to run.
  if (!IsBusy()) SelectPagmoAlgorithm(workbench_.settings, algorithm);
  return RunMethodCommand(RunMethod::kPagmo);
}

RunReport CKARVENDoc::RunNloptCommand(std::string_view algorithm) {
  // The choice stays, as if made in the settings: the settings dialog then
  // shows the algorithm that ran last.
  if (!IsBusy()) SelectNloptAlgorithm(workbench_.settings, algorithm);
  return RunMethodCommand(RunMethod::kNlopt);
}

void CKARVENDoc::OnCompareMethods() {
  if (IsBusy()) return;
  // The open dialog does not make the document busy; each call of the function it receives does,
  // through RunSession. The dialog passes the owner for the warnings and the progress window.
  CompareMethods dialog(
      workbench_,
      [this](QWidget* owner, const std::function<void(ProgressDisplay*)>& body) {
        return RunSession(owner, body);
      },
      dialogParent_);
  dialog.exec();
}

void CKARVENDoc::OnLipschitzConstants() {
  if (IsBusy()) return;
  Problem& problem = workbench_.problem;
  const std::vector<LipschitzEntry> entries = LipschitzEntries(problem);
  // Grows but does not shrink, so marks beyond the present number of functions survive a smaller
  // problem. New slots are empty strings, which mean "not estimated".
  lipschitzEstimates_.resize(std::max(lipschitzEstimates_.size(), entries.size()));
  std::vector<bool> estimated;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const QString& was = lipschitzEstimates_[i];
    // The mark holds only while the stored definition equals the present one. If a function was
    // estimated and then edited, the strings differ and its constant is shown as not estimated.
    estimated.push_back(!was.isEmpty() && was == LipschitzDialog::Definition(problem, entries[i]));
  }
  LipschitzDialog dialog(problem, estimated, prompter_, dialogParent_);
  if (dialog.exec() != QDialog::Accepted) return;
  const std::vector<double> constants = dialog.Constants();
  const std::vector<bool> marks = dialog.Estimated();
  // Index i stands for the same function in constants, marks, entries and lipschitzEstimates_, so
  // the dialog must return one constant and one mark for each entry.
  for (std::size_t i = 0; i < constants.size() && i < problem.functionConstants.size(); ++i) {
    problem.functionConstants[i] = constants[i];
    // Keeps the definition text rather than a yes or no, which is what lets the next opening
    // notice that the function has changed.
    lipschitzEstimates_[i] =
        marks[i] ? LipschitzDialog::Definition(problem, entries[i]) : QString();
  }
}

void CKARVENDoc::OpenSettings(MethodSettings::Group group) {
  if (IsBusy()) return;
  SettingsDialog dialog(group, workbench_.settings, prompter_, dialogParent_);
  if (dialog.exec() == QDialog::Accepted) dialog.Apply(workbench_.settings);
}

}  // namespace karven::gui
