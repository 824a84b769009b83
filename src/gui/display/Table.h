#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class QPushButton;
class QScrollBar;

namespace karven::gui {

class EditCell;

// The modal table window: a grid of VC x VR edit cells over a table of TC x TR
// cells, scroll bars that move the shown part (present only when the table is
// larger than the grid in that direction), and up to ten buttons below. It
// knows nothing of the data: a derived class supplies the text of each table
// cell (CellText), takes back what the user typed (StoreCellText) and handles
// the buttons (OnTableButton). Every scroll stores the shown cells first, so
// that an edit reaches the data before the cells show other table cells.
//
// The window is at least the size its geometry gives; it is wider when the
// buttons' captions or the cells' texts need more room in the window's font.
//
// The derived class sets the geometry, the cell size and the buttons before
// the window is shown; the controls are made when it is first shown (or by
// InitDialog), since making them asks the derived class for the cell texts.
class Table : public QDialog {
  Q_OBJECT

 public:
  explicit Table(QWidget* parent = nullptr);
  ~Table() override;

  void SetGeometry(int x, int y, int visibleColumns, int visibleRows, int totalColumns,
                   int totalRows);
  void SetCellSize(int width, int height);
  // Adds the next button (at most ten; false when there is no room). The k-th
  // button calls OnTableButton(k).
  bool AddButton(const QString& caption);
  // A widget beside the table, at its right from the top: the window grows by
  // the panel's width (its size hint's), and to the panel's least height when
  // that is taller than the table; the panel takes the window's height. The
  // table's own cells, bars and buttons stay where they are. Set before the
  // window is shown; the window takes the panel over.
  void SetSidePanel(QWidget* panel);
  QWidget* SidePanel() const { return sidePanel_; }
  // The part of the window the table takes, without the side panel.
  QSize TableSize() const { return tableSize_; }

  // Every shown cell's text to StoreCellText of the table cell it shows.
  void StoreCells();
  // Every shown cell's text from CellText.
  void RefreshCells();
  // Changes TC only: the scroll bars were made, or not, at initialisation.
  void SetTotalColumns(int totalColumns) { totalColumns_ = totalColumns; }
  // Grid column and row of the cell clicked last, (-1, -1) before any click.
  QPoint FindClickedCell() const;

  // Makes the controls, sizes the window and centres it on the screen; done
  // once, at the latest when the window is first shown.
  void InitDialog();

  // Called by a cell when the left mouse button goes down on it.
  void NoteClickedCell(EditCell* cell) { lastClicked_ = cell; }

  EditCell* Cell(int column, int row) const;
  QScrollBar* VerticalBar() const { return verticalBar_; }
  QScrollBar* HorizontalBar() const { return horizontalBar_; }
  // Button k = 1 ... 10, or null.
  QPushButton* Button(int k) const;
  int FirstColumn() const { return firstColumn_; }
  int FirstRow() const { return firstRow_; }
  int TotalColumns() const { return totalColumns_; }
  int TotalRows() const { return totalRows_; }
  int VisibleColumns() const { return visibleColumns_; }
  int VisibleRows() const { return visibleRows_; }

 protected:
  virtual void StoreCellText(int column, int row, const QString& text);
  virtual QString CellText(int column, int row);
  virtual void OnTableButton(int k);
  // Called after every StoreCells, so that a derived table can report the
  // cells it could not take.
  virtual void CellsStored() {}

  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The wheel over the cells turns the vertical scroll bar (the horizontal one
  // when the table has no vertical bar).
  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  void done(int result) override;

 private:
  void OnScroll(QScrollBar* bar, int sliderAction);
  // Widens the cells for the widest text of the table and heightens them
  // for a line of the font, never below the cell size that was set.
  void FitCellsToFont();

  int x_ = 0;
  int y_ = 0;
  int cellWidth_ = 60;
  int cellHeight_ = 22;
  int visibleColumns_ = 1;
  int visibleRows_ = 1;
  int totalColumns_ = 1;
  int totalRows_ = 1;
  int firstColumn_ = 0;
  int firstRow_ = 0;
  bool initialised_ = false;
  bool finishing_ = false;  // inside done(): the window closes by a command
  QList<EditCell*> cells_;  // cell (i, j) at i + j·VC
  QScrollBar* verticalBar_ = nullptr;
  QScrollBar* horizontalBar_ = nullptr;
  QStringList captions_;
  QWidget* sidePanel_ = nullptr;
  QSize tableSize_;
  QList<QPushButton*> buttons_;
  EditCell* lastClicked_ = nullptr;
};

}  // namespace karven::gui
