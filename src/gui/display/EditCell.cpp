/*
 * Tells the table which cell the left button went down on before QLineEdit handles the press; a
 * null table_ skips only that note.
 */
#include "display/EditCell.h"

#include <QMouseEvent>

#include "display/Table.h"

namespace karven::gui {

EditCell::EditCell(Table* table, int column, int row, QWidget* parent)
    : QLineEdit(parent), table_(table), column_(column), row_(row) {
  setFrame(false);
}

void EditCell::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && table_ != nullptr) table_->NoteClickedCell(this);
  QLineEdit::mousePressEvent(event);
}

}  // namespace karven::gui
