/*
 * Fills two lists with the same numbered names and turns a pick in one into a pair for both axes.
 * The pair is only announced through chosen: shownX_, shownY_ and the other list stay as they were
 * until the owner calls Show.
 */
#include "display/AxisChoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace karven::gui {

AxisChoice::AxisChoice(const QString& prefix, QWidget* parent) : QWidget(parent), prefix_(prefix) {
  x_ = new QComboBox(this);
  x_->setObjectName(QStringLiteral("horizontalChoice"));
  y_ = new QComboBox(this);
  y_->setObjectName(QStringLiteral("verticalChoice"));
  auto* xLabel = new QLabel(tr("Horizontal:"), this);
  xLabel->setBuddy(x_);
  yLabel_ = new QLabel(tr("Vertical:"), this);
  yLabel_->setBuddy(y_);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->addWidget(xLabel);
  row_->addWidget(x_);
  row_->addSpacing(8);
  row_->addWidget(yLabel_);
  row_->addWidget(y_);
  row_->addStretch(1);
  connect(x_, &QComboBox::activated, this, [this](int index) {
    const int k = x_->itemData(index).toInt();
    // With 0 and 1 shown, picking 1 here emits (1, 0): the other axis takes the value given up.
    emit chosen(k, k == shownY_ ? shownX_ : shownY_);
  });
  connect(y_, &QComboBox::activated, this, [this](int index) {
    const int k = y_->itemData(index).toInt();
    emit chosen(k == shownX_ ? shownY_ : shownX_, k);
  });
}

void AxisChoice::Show(int count, int x, int y, bool oneAxis) {
  const bool usable = count >= (oneAxis ? 1 : 2);
  for (QComboBox* box : {x_, y_}) {
    // Refilling changes the current index, which would otherwise be signalled as the list is
    // cleared and filled.
    const QSignalBlocker block(box);
    box->clear();
    for (int k = 0; k < count; ++k) box->addItem(prefix_ + QString::number(k), k);
    box->setEnabled(usable);
  }
  shownX_ = x;
  shownY_ = y;
  // Index -1 leaves a list without a choice.
  x_->setCurrentIndex(usable && x < count ? x : -1);
  y_->setCurrentIndex(usable && !oneAxis && y < count ? y : -1);
  y_->setVisible(!oneAxis);
  yLabel_->setVisible(!oneAxis);
}

}  // namespace karven::gui
