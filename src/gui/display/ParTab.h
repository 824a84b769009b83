#pragma once

#include <QString>
#include <QStringList>

#include "display/Table.h"

namespace karven {
class ParetoSet;
class Workbench;
}  // namespace karven

namespace karven::gui {

class Prompter;
class FileChooser;
class ParetoFrontPlot;

// The Pareto table: the workbench's Pareto set as a grid, one row per point
// under a header row, one column per variable, equality, inequality and
// objective value. Its buttons resize the points to the problem ("Convert"),
// recount them ("Recount"), keep the optimal ones ("Select"), save and load the
// set file, delete the point of the clicked row, and close the table ("Ok").
// The buttons act on the set at once; the shape of the grid stays as it was
// when the table opened. Beside the grid, the front of the set by two of its
// objectives, read again after every button and every store of the cells.
class ParTab : public Table {
  Q_OBJECT

 public:
  enum ButtonNumber {
    kConvert = 1,
    kRecount = 2,
    kSelect = 3,
    kSave = 4,
    kLoad = 5,
    kDelete = 6,
    kOk = 7,
  };

  ParTab(Workbench& workbench, Prompter& prompter, FileChooser& chooser, QWidget* parent = nullptr);

  // The dialogs' file filter; "set" is the default extension.
  static QString SetFilter();
  // "Save": the file-save dialog with the default extension "set", which asks
  // before overwriting; an empty name when the user cancelled.
  static QString ChooseSaveFile(FileChooser& chooser, Prompter& prompter, QWidget* parent);
  // Writes set into the set file at path; false with the reason told in a
  // message box of parent with that caption.
  static bool WriteSet(const ParetoSet& set, const QString& path, Prompter& prompter,
                       QWidget* parent, const QString& caption);
  ParetoFrontPlot* FrontPlot() const { return front_; }

 signals:
  // The set was written into a set file ("Save") or read from one ("Load").
  void setSavedOrLoaded();

 protected:
  // A .set file dropped on the window is loaded as "Load" loads it.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void StoreCellText(int column, int row, const QString& text) override;
  QString CellText(int column, int row) override;
  void OnTableButton(int k) override;
  void CellsStored() override;

 private:
  void OnResizingButton(int k);
  void OnSave();
  void OnLoad();
  // Reads the set file at path into the set, as "Load" does with the file chosen.
  void LoadSetFile(const QString& path);
  void OnDelete();
  void Tell(const QString& text);

  Workbench& workbench_;
  Prompter& prompter_;
  FileChooser& chooser_;
  QStringList refusedCells_;  // cells of the last StoreCells that held no number
  ParetoFrontPlot* front_ = nullptr;
};

}  // namespace karven::gui
