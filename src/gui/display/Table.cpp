#include "display/Table.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>

#include "display/EditCell.h"
#include "edit/DialogUnits.h"
#include "edit/ScrollBarAction.h"
#include "forms/ScrollRule.h"
#include "forms/TableLayout.h"

namespace karven::gui {

namespace {

QRect ToQRect(const TableLayout::Rect& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

Table::Table(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Table"));
  setModal(true);
}

Table::~Table() = default;

void Table::SetGeometry(int x, int y, int visibleColumns, int visibleRows, int totalColumns,
                        int totalRows) {
  x_ = x;
  y_ = y;
  visibleColumns_ = visibleColumns;
  visibleRows_ = visibleRows;
  totalColumns_ = totalColumns;
  totalRows_ = totalRows;
}

void Table::SetCellSize(int width, int height) {
  cellWidth_ = width;
  cellHeight_ = height;
}

bool Table::AddButton(const QString& caption) {
  if (captions_.size() >= TableLayout::kMaxButtons) return false;
  captions_.append(caption);
  return true;
}

void Table::SetSidePanel(QWidget* panel) {
  sidePanel_ = panel;
  if (panel != nullptr) panel->setParent(this);
}

void Table::InitDialog() {
  if (initialised_) return;
  initialised_ = true;
  lastClicked_ = nullptr;
  FitCellsToFont();
  const TableLayout layout(cellWidth_, cellHeight_, visibleColumns_, visibleRows_, totalColumns_,
                           totalRows_, static_cast<int>(captions_.size()));

  // The buttons' captions in this font may need a wider window: a style that
  // takes more than the caption's width plus the padding gets what it needs,
  // and the buttons after it move right. (Measured on a probe: the buttons
  // themselves come after the cells, which keep the focus first.)
  std::vector<int> captionWidths;
  int heightLack = 0;
  {
    QPushButton probe(this);
    probe.hide();
    probe.setAutoDefault(false);
    for (const QString& caption : captions_) {
      captionWidths.push_back(
          std::max(fontMetrics().horizontalAdvance(caption),
                   DialogUnits::ButtonWidth(probe, caption) - TableLayout::kButtonPadding));
    }
    if (!captions_.isEmpty())
      heightLack = std::max(0, DialogUnits::ButtonHeight(probe) - TableLayout::kButtonHeight);
  }
  const std::vector<TableLayout::Rect> places = layout.Buttons(captionWidths);
  // At least the size its cells are laid out for; wider when the buttons need it (the gap
  // before the first button after the last too), higher when their text does.
  const int right = places.empty() ? 0 : places.back().right + TableLayout::kGap;
  const int width = std::max(layout.Width(), right);
  const int height = layout.Height() + heightLack;
  tableSize_ = QSize(width, height);
  // The side panel beside the table: the window grows, the table stays.
  QSize window = tableSize_;
  if (sidePanel_ != nullptr) {
    const int panelWidth = sidePanel_->sizeHint().width();
    window = QSize(width + panelWidth, std::max(height, sidePanel_->minimumSizeHint().height()));
    sidePanel_->setGeometry(width, 0, panelWidth, window.height());
    sidePanel_->show();
  }
  const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  const QRect area = shown != nullptr ? shown->geometry() : QRect(QPoint(0, 0), window);
  x_ = area.x() + TableLayout::CentredOffset(area.width(), window.width());
  y_ = area.y() + TableLayout::CentredOffset(area.height(), window.height());
  setFixedSize(window);
  move(x_, y_);

  for (int j = 0; j < visibleRows_; ++j) {
    for (int i = 0; i < visibleColumns_; ++i) {
      auto* cell = new EditCell(this, i, j, this);
      cell->setObjectName(QStringLiteral("cell%1").arg(i + j * visibleColumns_));
      cell->setGeometry(ToQRect(layout.Cell(i, j)));
      cell->installEventFilter(this);
      cell->setText(CellText(i, j));
      cell->setCursorPosition(0);
      cell->show();
      cells_.append(cell);
    }
  }
  if (layout.HasVerticalBar()) {
    verticalBar_ = new QScrollBar(Qt::Vertical, this);
    verticalBar_->setObjectName(QStringLiteral("verticalBar"));
    verticalBar_->setGeometry(ToQRect(layout.VerticalBar()));
    verticalBar_->setRange(0, totalRows_ - visibleRows_);
    verticalBar_->setPageStep(visibleRows_);
    connect(verticalBar_, &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScroll(verticalBar_, action); });
    verticalBar_->show();
  }
  if (layout.HasHorizontalBar()) {
    horizontalBar_ = new QScrollBar(Qt::Horizontal, this);
    horizontalBar_->setObjectName(QStringLiteral("horizontalBar"));
    horizontalBar_->setGeometry(ToQRect(layout.HorizontalBar()));
    horizontalBar_->setRange(0, totalColumns_ - visibleColumns_);
    horizontalBar_->setPageStep(visibleColumns_);
    connect(horizontalBar_, &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScroll(horizontalBar_, action); });
    horizontalBar_->show();
  }
  for (int k = 0; k < captions_.size(); ++k) {
    auto* button = new QPushButton(captions_[k], this);
    button->setObjectName(QStringLiteral("button%1").arg(TableLayout::kFirstButtonId + k));
    // Enter belongs to the table (see keyPressEvent), not to a default button.
    button->setAutoDefault(false);
    QRect place = ToQRect(places[static_cast<std::size_t>(k)]);
    place.setHeight(place.height() + heightLack);
    button->setGeometry(place);
    const int number = k + 1;
    connect(button, &QPushButton::clicked, this, [this, number] { OnTableButton(number); });
    button->show();
    buttons_.append(button);
  }
}

void Table::FitCellsToFont() {
  // The cells are W x H pixels, wider for the widest text the table holds
  // when it opens and higher for a line of this font.
  // Texts are measured by their shape, every digit written as the widest one,
  // so that a table of a thousand points takes a few measurements.
  EditCell probe(nullptr, 0, 0, this);
  probe.hide();
  const QChar widestDigit = DialogUnits::WidestDigit(probe.fontMetrics());
  QSet<QString> shapes;
  for (int row = 0; row < totalRows_; ++row) {
    for (int column = 0; column < totalColumns_; ++column) {
      QString shape = CellText(column, row).left(TableLayout::kCellTextLimit);
      for (QChar& c : shape)
        if (c.isDigit()) c = widestDigit;
      shapes.insert(shape);
    }
  }
  int widest = 0;
  for (const QString& shape : shapes)
    widest = std::max(widest, DialogUnits::FieldWidth(probe, shape));
  cellWidth_ = std::max(cellWidth_, widest);
  cellHeight_ = std::max(cellHeight_, DialogUnits::FieldHeight(probe));
}

EditCell* Table::Cell(int column, int row) const {
  if (column < 0 || column >= visibleColumns_ || row < 0 || row >= visibleRows_) return nullptr;
  const int index = column + row * visibleColumns_;
  return index < cells_.size() ? cells_[index] : nullptr;
}

QPushButton* Table::Button(int k) const {
  return k >= 1 && k <= buttons_.size() ? buttons_[k - 1] : nullptr;
}

void Table::StoreCells() {
  for (EditCell* cell : cells_) {
    // The cell text buffer holds 39 characters and a terminator.
    StoreCellText(firstColumn_ + cell->GridColumn(), firstRow_ + cell->GridRow(),
                  cell->text().left(TableLayout::kCellTextLimit));
  }
  CellsStored();
}

void Table::RefreshCells() {
  for (EditCell* cell : cells_) {
    cell->setText(CellText(firstColumn_ + cell->GridColumn(), firstRow_ + cell->GridRow()));
    cell->setCursorPosition(0);  // a long text shows its beginning
  }
}

QPoint Table::FindClickedCell() const {
  if (lastClicked_ == nullptr) return QPoint(-1, -1);
  return QPoint(lastClicked_->GridColumn(), lastClicked_->GridRow());
}

void Table::StoreCellText(int, int, const QString&) {}

QString Table::CellText(int column, int row) {
  return QString::fromStdString(TableLayout::DefaultCellText(column, row));
}

void Table::OnTableButton(int) {}

void Table::OnScroll(QScrollBar* bar, int sliderAction) {
  const bool vertical = bar == verticalBar_;
  const int thumb = bar->sliderPosition();  // before the range is set again
  StoreCells();
  const int total = vertical ? totalRows_ : totalColumns_;
  const int shown = vertical ? visibleRows_ : visibleColumns_;
  bar->setRange(0, ScrollRule::RangeMaximum(total, shown));
  int& first = vertical ? firstRow_ : firstColumn_;
  first = ScrollRule::Apply(ScrollBarAction::FromSliderAction(sliderAction), first, total, shown,
                            thumb);
  RefreshCells();
  // Inside actionTriggered the slider takes this position as its new value.
  bar->setSliderPosition(first);
}

void Table::showEvent(QShowEvent* event) {
  InitDialog();
  QDialog::showEvent(event);
}

void Table::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!initialised_) return;
  const TableLayout layout(cellWidth_, cellHeight_, visibleColumns_, visibleRows_, totalColumns_,
                           totalRows_, static_cast<int>(captions_.size()));
  QPainter painter(this);
  for (int i = 1; i <= visibleColumns_; ++i) {
    const int x = layout.VerticalLineX(i);
    painter.drawLine(x, 0, x, layout.GridHeight());
  }
  for (int j = 1; j <= visibleRows_; ++j) {
    const int y = layout.HorizontalLineY(j);
    painter.drawLine(0, y, layout.GridWidth(), y);
  }
}

bool Table::eventFilter(QObject* watched, QEvent* event) {
  QScrollBar* bar = verticalBar_ != nullptr ? verticalBar_ : horizontalBar_;
  if (event->type() == QEvent::Wheel && bar != nullptr && watched != bar) {
    QCoreApplication::sendEvent(bar, event);  // the bar's action then scrolls
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void Table::done(int result) {
  finishing_ = true;
  QDialog::done(result);
  finishing_ = false;
}

void Table::closeEvent(QCloseEvent* event) {
  // The close box keeps what the user typed in the shown cells.
  if (!finishing_ && isVisible()) StoreCells();
  QDialog::closeEvent(event);
}

void Table::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // Enter on a button presses it; elsewhere it confirms the typed cells
      // and closes, as "Ok" does.
      auto* button = qobject_cast<QPushButton*>(focusWidget());
      if (button != nullptr && buttons_.contains(button)) {
        button->click();
        return;
      }
      StoreCells();
      accept();
      return;
    }
  }
  // Escape closes without taking the shown cells' edits (QDialog: reject).
  QDialog::keyPressEvent(event);
}

}  // namespace karven::gui
