/*
 * Shows a window of five rows onto a longer array of function slots and lets the user mark and
 * redefine them. form_ knows which slots the rows stand for; the widgets hold only what is on
 * show, so marks travel from widgets to form_ by TakeMarkers and back by ShowMarkers. Whatever
 * changes the rows first takes the marks, then changes form_, then shows again. A row button
 * writes its function into the slot at once, and accept passes the marks on for good.
 */
#include "edit/FunctionListDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

#include "edit/DialogUnits.h"
#include "edit/DllText.h"
#include "edit/ScrollBarAction.h"
#include "edit/TextFunc.h"
#include "platform/FileChooser.h"
#include "platform/Prompter.h"
#include "problem/FunctionSlot.h"

namespace karven::gui {

namespace {
// Tops of the rows in dialog units. Both arrays need kRows values, since a missing one would be 0
// and put its row at the top edge.
constexpr int kLabelY[FunctionListDialog::kRows] = {10, 30, 50, 70, 90};
constexpr int kButtonY[FunctionListDialog::kRows] = {7, 27, 47, 66, 87};

// A button reads "&" as the mark of its shortcut; a path may hold one.
QString ButtonText(const std::string& description) {
  // A path "a&b" becomes "a&&b", which the button draws as "a&b".
  return QString::fromStdString(description).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
}  // namespace

FunctionListDialog::FunctionListDialog(Problem& problem, FunctionListForm::List list,
                                       const QString& caption, int markerX, Prompter& prompter,
                                       FileChooser& chooser, QWidget* parent)
    : QDialog(parent), form_(problem, list), prompter_(prompter), chooser_(chooser) {
  setWindowTitle(caption);
  const DialogUnits units(*this);
  // For check boxes radioGroup_ stays null, and that is how TakeMarkers and ShowMarkers tell the
  // two kinds of list apart.
  if (form_.UsesRadioButtons()) {
    radioGroup_ = new QButtonGroup(this);
    radioGroup_->setExclusive(true);
  }
  for (int r = 0; r < kRows; ++r) {
    labels_[r] = new QLabel(this);
    labels_[r]->setObjectName(QStringLiteral("number%1").arg(r));
    units.Place(labels_[r], 8, kLabelY[r], 24, 10);

    rowButtons_[r] = new QPushButton(this);
    rowButtons_[r]->setObjectName(QStringLiteral("function%1").arg(r));
    rowButtons_[r]->setFlat(true);
    rowButtons_[r]->setAutoDefault(false);
    rowButtons_[r]->setStyleSheet(QStringLiteral("text-align: left; padding-left: 4px;"));
    units.Place(rowButtons_[r], 39, kButtonY[r], 204, 14);
    connect(rowButtons_[r], &QPushButton::clicked, this, [this, r] { OnRowButton(r); });

    if (radioGroup_ != nullptr) {
      auto* radio = new QRadioButton(this);
      // The row serves as the button's id, so checkedId answers a row number in TakeMarkers.
      radioGroup_->addButton(radio, r);
      markers_[r] = radio;
    } else {
      markers_[r] = new QCheckBox(this);
    }
    markers_[r]->setObjectName(QStringLiteral("marker%1").arg(r));
    units.Place(markers_[r], markerX, kLabelY[r] - 1, 14, 10);
  }
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setObjectName(QStringLiteral("scrollBar"));
  scrollBar_->setRange(0, form_.LastFirst());
  scrollBar_->setSingleStep(1);
  scrollBar_->setPageStep(kRows);
  units.Place(scrollBar_, 282, 6, 9, 99);
  connect(scrollBar_, &QScrollBar::actionTriggered, this, &FunctionListDialog::OnScrollAction);

  ok_ = new QPushButton(tr("Ok"), this);
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setDefault(true);
  units.Place(ok_, 138, 110, 25, 12);
  connect(ok_, &QPushButton::clicked, this, &FunctionListDialog::accept);

  // Has to come before FitRowButtons, whose OpenColumn adds to this width.
  setFixedSize(units.Size(302, 130));
  ShowRows();
  ShowMarkers();
  FitRowButtons();
  // "Ok" stays centred under the rows; the window widens when its caption needs more.
  const int okLack = DialogUnits::ButtonsLack({ok_});
  // The left edge stays while button and window both grow by okLack, so both centres move by half
  // of it: 10 pixels more shift each centre by 5.
  if (okLack > 0) {
    setFixedWidth(width() + okLack);
    ok_->setGeometry(ok_->x(), ok_->y(), ok_->width() + okLack, ok_->height());
  }
}

void FunctionListDialog::FitRowButtons() {
  // The row buttons as wide as the longest description of the list's slots
  // (the third column and the scroll bar move right), never narrower.
  int lack = 0;
  // Goes through every slot and not just the five on show, so scrolling needs no new fitting. The
  // first button measures for all, as they share width and style.
  for (int k = 0; k < form_.SlotCount(); ++k) {
    const QString text = ButtonText(FunctionListForm::Description(form_.Slot(k)));
    lack =
        std::max(lack, DialogUnits::ButtonWidth(*rowButtons_[0], text) - rowButtons_[0]->width());
  }
  if (lack <= 0) return;
  const int right = rowButtons_[0]->x() + rowButtons_[0]->width();
  for (QPushButton* button : rowButtons_) button->resize(button->width() + lack, button->height());
  DialogUnits::OpenColumn(*this, right, lack);
  // "Ok" begins left of the opened column, so OpenColumn leaves it in place. For a lack of 30 the
  // window is 30 wider and "Ok" moves 15 to stay centred.
  ok_->move(ok_->x() + lack / 2, ok_->y());
}

void FunctionListDialog::TakeMarkers() {
  if (radioGroup_ != nullptr) {
    // checkedId is -1 when no row on show is marked, and that is handed on too.
    form_.SetMarked(radioGroup_->checkedId());
    return;
  }
  for (int r = 0; r < kRows; ++r) form_.SetChecked(r, markers_[r]->isChecked());
}

void FunctionListDialog::ShowMarkers() {
  if (radioGroup_ != nullptr) {
    // An exclusive group cannot clear its last marked button.
    radioGroup_->setExclusive(false);
    // When Marked is none of the rows 0 to 4, all five buttons end up cleared.
    for (int r = 0; r < kRows; ++r) markers_[r]->setChecked(r == form_.Marked());
    radioGroup_->setExclusive(true);
    return;
  }
  for (int r = 0; r < kRows; ++r) markers_[r]->setChecked(form_.Checked(r));
}

void FunctionListDialog::ShowRows() {
  for (int r = 0; r < kRows; ++r) {
    labels_[r]->setText(QString::fromStdString(form_.Label(r)));
    rowButtons_[r]->setText(ButtonText(form_.RowText(r)));
  }
  // actionTriggered comes before the scroll bar takes over its new value, so the position set here
  // replaces the one Qt worked out and the bar follows form_.
  scrollBar_->setSliderPosition(form_.First());
}

void FunctionListDialog::OnScrollAction(int action) {
  // The marks must be taken before Scroll: afterwards the same rows stand for other slots, which
  // would receive them.
  TakeMarkers();
  form_.Scroll(ScrollBarAction::FromSliderAction(action), scrollBar_->sliderPosition());
  ShowRows();
  ShowMarkers();
}

void FunctionListDialog::OnRowButton(int row) {
  // The third column as the user left it, for the redisplay below.
  TakeMarkers();
  FunctionSlot& slot = form_.RowSlot(row);
  // Escape in the chooser answers kText, so the text dialog opens then as well; leaving that one
  // by "Cancel" gives false and the row keeps its text.
  const bool changed = DllText::ChooseFunctionKind(this) == DllText::kLibrary
                           ? AttachLibrary(slot, chooser_, prompter_, this)
                           : TextFunc::EditFunctionText(slot, prompter_, this);
  if (changed) {
    rowButtons_[row]->setText(ButtonText(form_.RowText(row)));
    FitRowButtons();
  }
  ShowMarkers();
  for (int r = 0; r < kRows; ++r) labels_[r]->setText(QString::fromStdString(form_.Label(r)));
}

bool FunctionListDialog::AttachLibrary(FunctionSlot& slot, FileChooser& chooser, Prompter& prompter,
                                       QWidget* parent) {
  const QString path = chooser.OpenFileName(parent, tr("Open"), QString(), QString());
  // An empty path means that no file was chosen, which ends quietly without a message.
  if (path.isEmpty()) return false;
  std::string message;
  // encodeName turns the path into the bytes the file system uses for names. On a refusal message
  // holds the reason shown below.
  if (slot.AttachLibrary(QFile::encodeName(path).toStdString(), &message)) return true;
  prompter.Inform(parent, tr("Function library"), QString::fromStdString(message),
                  QMessageBox::Warning);
  return false;
}

void FunctionListDialog::accept() {
  // The marks on show are known only to the widgets until now, so they must reach form_ before
  // Accept.
  TakeMarkers();
  form_.Accept();
  QDialog::accept();
}

}  // namespace karven::gui
