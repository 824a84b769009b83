#pragma once

#include <QLineEdit>

namespace karven::gui {

class Table;

// One cell of the table window's grid: an edit field without a frame that
// knows its grid column and row and, when the left mouse button goes down on
// it, records itself as the table's last clicked cell before the edit field
// handles the click as usual.
class EditCell : public QLineEdit {
  Q_OBJECT

 public:
  EditCell(Table* table, int column, int row, QWidget* parent);

  int GridColumn() const { return column_; }
  int GridRow() const { return row_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Table* table_;
  int column_;
  int row_;
};

}  // namespace karven::gui
