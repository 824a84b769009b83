/*
 * Shows the workbench's Pareto set in the grid inherited from Table and carries out the actions
 * behind its buttons. The set itself holds the data: cell texts pass through CellText and
 * StoreCellText to SetFile, so the table keeps no numbers of its own. Typed text counts only once
 * StoreCells has run, so the handlers that work on the present set call it first, and RefreshCells
 * shows the set again after a change. Refused cells gather in refusedCells_ until CellsStored
 * reports them in one message.
 */
#include "display/ParTab.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <string>

#include "display/EditCell.h"
#include "display/ParetoFrontPlot.h"
#include "forms/ParetoTableShape.h"
#include "multi/SetFile.h"
#include "platform/FileChooser.h"
#include "platform/FileDrop.h"
#include "platform/Prompter.h"
#include "run/ParetoActions.h"
#include "settings/FieldText.h"
#include "workbench/Workbench.h"

namespace karven::gui {

ParTab::ParTab(Workbench& workbench, Prompter& prompter, FileChooser& chooser, QWidget* parent)
    : Table(parent), workbench_(workbench), prompter_(prompter), chooser_(chooser) {
  setObjectName(QStringLiteral("ParTab"));
  setAcceptDrops(true);
  const ParetoSet& set = workbench_.paretoSet;
  const int columns = set.GetVariableCount() + set.GetConstraintCount() + set.GetObjectiveCount();
  // The extra row is the header, so grid row r shows point r - 1. A set with 2 variables, 1
  // constraint, 2 objectives and 10 points gives 5 columns and 11 rows.
  const int rows = set.GetPointCount() + 1;
  SetGeometry(0, 0, ParetoTableShape::VisibleColumns(columns), ParetoTableShape::VisibleRows(rows),
              columns, rows);
  SetCellSize(ParetoTableShape::kCellWidth, ParetoTableShape::kCellHeight);
  // The buttons are added in the order of ButtonNumber, from kConvert = 1 to kOk = 7.
  // OnTableButton tells them apart by that number, so the two orders must stay in step.
  AddButton(tr("Convert"));
  AddButton(tr("Recount"));
  AddButton(tr("Select"));
  AddButton(tr("Save"));
  AddButton(tr("Load"));
  AddButton(tr("Delete"));
  AddButton(tr("Ok"));
  front_ = new ParetoFrontPlot(workbench_.paretoSet, workbench_.problem, chooser_, prompter_);
  SetSidePanel(front_);
}

QString ParTab::SetFilter() { return tr("Set files (*.set);;All Files (*)"); }

QString ParTab::CellText(int column, int row) {
  return QString::fromStdString(SetFile::CellText(workbench_.paretoSet, column, row));
}

void ParTab::StoreCellText(int column, int row, const QString& text) {
  ParetoSet& set = workbench_.paretoSet;
  if (SetFile::StoreCellText(set, column, row, text.toStdString())) return;
  // Headers and "****" cells are not data; a value cell that holds no number
  // keeps its value, and the user hears of it.
  const int columns = set.GetVariableCount() + set.GetConstraintCount() + set.GetObjectiveCount();
  if (row < 1 || row > set.GetPointCount() || column < 0 || column >= columns) return;
  // The heading comes from row 0 and the kept value from the set, not from the typed text. A
  // refusal in row 3 is reported for point 2.
  refusedCells_ << tr("%1 of point %2 keeps %3")
                       .arg(QString::fromStdString(SetFile::CellText(set, column, 0)))
                       .arg(row - 1)
                       .arg(QString::fromStdString(SetFile::CellText(set, column, row)));
}

void ParTab::CellsStored() {
  front_->Refresh();
  if (refusedCells_.isEmpty()) return;
  const QString text = QString::fromStdString(FieldText::NumberPrompt()) + QLatin1Char('\n') +
                       tr("Not a number, so not stored: %1.").arg(refusedCells_.join(tr("; ")));
  // Emptied before the message box opens, so that a refusal is told once even if cells are stored
  // again while the box is up.
  refusedCells_.clear();
  Tell(text);
}

void ParTab::Tell(const QString& text) {
  prompter_.Inform(this, windowTitle(), text, QMessageBox::Warning);
}

void ParTab::OnTableButton(int k) {
  switch (k) {
    case kConvert:
    case kRecount:
    case kSelect:
      OnResizingButton(k);
      break;
    case kSave:
      OnSave();
      break;
    case kLoad:
      OnLoad();
      break;
    case kDelete:
      OnDelete();
      break;
    case kOk:
      StoreCells();
      accept();
      return;
    default:
      break;
  }
  front_->Refresh();
}

void ParTab::OnResizingButton(int k) {
  // The actions work on the set, so numbers still being typed must reach it first.
  StoreCells();
  std::string message;
  int failed = 0;
  ParetoActions::Status status = ParetoActions::kOk;
  if (k == kConvert)
    status = ParetoActions::Convert(workbench_, &message);
  else if (k == kRecount)
    status = ParetoActions::Recount(workbench_, &message, &failed);
  else
    status = ParetoActions::Select(workbench_, &message);
  // Done on failure too, so that the cells show what the set really holds, including values kept
  // in place of refused text.
  RefreshCells();
  if (status != ParetoActions::kOk) {
    Tell(QString::fromStdString(message) + QLatin1Char('\n') + tr("The set is unchanged."));
    return;
  }
  const Problem& problem = workbench_.problem;
  // Reached only after success; the column count now follows the problem rather than the set's
  // counts read in the constructor.
  SetTotalColumns(problem.constraintCount + problem.variableCount + problem.objectiveCount);
  if (failed > 0) {
    Tell(tr("The problem's functions could not all be evaluated at %1 of the %2 points; "
            "their values are what the evaluation gave.")
             .arg(failed)
             .arg(workbench_.paretoSet.GetPointCount()));
  }
}

QString ParTab::ChooseSaveFile(FileChooser& chooser, Prompter& prompter, QWidget* parent) {
  return SaveFileNameWithSuffix(chooser, prompter, parent, tr("Save"), SetFilter(),
                                QStringLiteral("set"));
}

bool ParTab::WriteSet(const ParetoSet& set, const QString& path, Prompter& prompter,
                      QWidget* parent, const QString& caption) {
  std::string message;
  if (SetFile::Write(set, path.toStdString(), &message) == SetFile::kOk) return true;
  prompter.Inform(parent, caption, QString::fromStdString(message), QMessageBox::Warning);
  return false;
}

void ParTab::OnSave() {
  const QString path = ChooseSaveFile(chooser_, prompter_, this);
  if (path.isEmpty()) return;
  // Stored only after a file was chosen, so cancelling the dialog leaves the typed text in the
  // cells and the set untouched.
  StoreCells();
  if (WriteSet(workbench_.paretoSet, path, prompter_, this, windowTitle())) emit setSavedOrLoaded();
}

void ParTab::OnLoad() {
  const QString path = chooser_.OpenFileName(this, tr("Load"), QString(), SetFilter());
  if (path.isEmpty()) return;
  LoadSetFile(path);
}

// Typed text is not stored first, because the file's contents replace the set. After a refused
// file the cells are not refreshed either, so unsaved typing stays visible.
void ParTab::LoadSetFile(const QString& path) {
  std::string message;
  // The file is read whole first; a refused file leaves the set as it was.
  if (SetFile::Read(path.toStdString(), workbench_.paretoSet, &message) != SetFile::kOk) {
    Tell(QString::fromStdString(message) + QLatin1Char('\n') + tr("The set is unchanged."));
    return;
  }
  RefreshCells();
  emit setSavedOrLoaded();
}

void ParTab::dragEnterEvent(QDragEnterEvent* event) {
  AcceptFileDrop(event, QStringLiteral(".set"));
}

void ParTab::dropEvent(QDropEvent* event) {
  const QString path = AcceptFileDrop(event, QStringLiteral(".set"));
  if (!path.isEmpty()) LoadSetFile(path);
}

void ParTab::OnDelete() {
  // What was typed in the shown cells reaches the set before the cells show
  // the points that move up.
  StoreCells();
  const QPoint clicked = FindClickedCell();
  const int point = ParetoTableShape::DeletedPoint(clicked.y(), FirstRow());
  // With kNoPoint nothing is removed, but the typed text has still been stored and the cells are
  // refreshed below.
  if (point != ParetoTableShape::kNoPoint) workbench_.paretoSet.RemovePoint(point);
  RefreshCells();
}

}  // namespace karven::gui
