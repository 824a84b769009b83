#include "app/SimpleIll.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>

#include "base/RunMonitor.h"
#include "display/ConvergencePlot.h"
#include "display/PlotExport.h"

namespace karven::gui {

namespace {
const char* const kPlotShownKey = "ProgressWindow/ConvergencePlot";
const char* const kLogarithmicKey = "ProgressWindow/LogarithmicScale";
constexpr int kPlotMinimumWidth = 320;
constexpr int kPlotMinimumHeight = 180;
constexpr int kPlotWidth = 420;
constexpr int kPlotHeight = 240;
// The plot is made once the window has stood this long: a run that ends
// sooner would show it for no time at all and only wait for it.
constexpr qint64 kPlotDelayMs = 150;
}  // namespace

SimpleIll::SimpleIll(RunMonitor& monitor, QWidget* parent) : QDialog(parent), monitor_(monitor) {
  setWindowTitle(tr("Process"));
  setModal(false);
  // The fields and buttons keep the top left of the window as they had it
  // alone; the plot takes the room below them.
  auto* window = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  valueField_ = new QLineEdit(this);
  countField_ = new QLineEdit(this);
  for (QLineEdit* field : {valueField_, countField_}) {
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
  }
  valueField_->setObjectName(QStringLiteral("valueField"));
  countField_->setObjectName(QStringLiteral("countField"));
  grid->addWidget(new QLabel(tr("Function value "), this), 0, 0);
  grid->addWidget(valueField_, 0, 1);
  grid->addWidget(new QLabel(tr("Iterations number"), this), 1, 0);
  grid->addWidget(countField_, 1, 1);

  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  // The state takes the width of its longer text from the start, so that the
  // window keeps its size when the run starts stopping.
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("stateLabel"));
  ShowState(true);
  state_->setMinimumSize(state_->sizeHint());
  ShowState(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(state_);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  grid->addLayout(buttons, 2, 0, 1, 2);
  // The fields widen with the window no more than they did alone.
  auto* top = new QHBoxLayout;
  top->addLayout(grid);
  top->addStretch(1);
  window->addLayout(top);
  connect(ok_, &QPushButton::clicked, this, &SimpleIll::accept);
  connect(cancel_, &QPushButton::clicked, this, &SimpleIll::reject);

  // The room of the plot, empty until the plot is made in it.
  plotArea_ = new QWidget(this);
  plotArea_->setObjectName(QStringLiteral("plotArea"));
  plotArea_->setMinimumSize(kPlotMinimumWidth, kPlotMinimumHeight);
  plotArea_->setAutoFillBackground(true);
  QPalette white = plotArea_->palette();
  white.setColor(QPalette::Window, Qt::white);
  plotArea_->setPalette(white);
  auto* area = new QVBoxLayout(plotArea_);
  area->setContentsMargins(0, 0, 0, 0);
  window->addWidget(plotArea_, 1);
  ShowPlotArea(true);
  standing_.start();
  monitor_.AddObserver(&series_);
}

SimpleIll::~SimpleIll() { monitor_.RemoveObserver(&series_); }

void SimpleIll::UseSettings(QSettings* settings) {
  settings_ = settings;
  if (settings_ == nullptr) return;
  // Only what differs from the window as made is changed (each change lays
  // the window out again), and nothing is written back.
  logarithmicWanted_ = settings_->value(QLatin1String(kLogarithmicKey), true).toBool();
  if (plot_ != nullptr) plot_->SetLogarithmicWanted(logarithmicWanted_);
  const bool shown = settings_->value(QLatin1String(kPlotShownKey), true).toBool();
  if (shown != PlotShown()) ShowPlotArea(shown);
}

void SimpleIll::SetFileServices(FileChooser* chooser, Prompter* prompter) {
  chooser_ = chooser;
  prompter_ = prompter;
}

void SimpleIll::Remember(const char* key, bool value) {
  if (settings_ == nullptr) return;
  settings_->setValue(QLatin1String(key), value);
  settings_->sync();
}

bool SimpleIll::PlotShown() const { return !plotArea_->isHidden(); }

ConvergencePlot* SimpleIll::Plot() {
  if (plot_ == nullptr) {
    plot_ = new ConvergencePlot(plotArea_);
    plot_->SetLogarithmicWanted(logarithmicWanted_);
    // Its menu is the window's.
    plot_->setContextMenuPolicy(Qt::NoContextMenu);
    plot_->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    plotArea_->layout()->addWidget(plot_);
    plot_->Show(series_);
  }
  return plot_;
}

void SimpleIll::SetPlotShown(bool shown) {
  if (shown == PlotShown()) return;
  ShowPlotArea(shown);
  if (shown) Plot()->Show(series_);
  Remember(kPlotShownKey, shown);
}

void SimpleIll::ShowPlotArea(bool shown) {
  plotArea_->setVisible(shown);
  // Alone the fields and buttons make a window of fixed size, as without the
  // plot; with the plot it can be made larger.
  layout()->setSizeConstraint(shown ? QLayout::SetMinimumSize : QLayout::SetFixedSize);
  if (shown) {
    // What the fixed size left behind would keep the window from growing.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->activate();
    resize(std::max(minimumSizeHint().width(), kPlotWidth),
           minimumSizeHint().height() + kPlotHeight - kPlotMinimumHeight);
  } else {
    layout()->activate();
    adjustSize();
  }
}

void SimpleIll::SetLogarithmicScale(bool wanted) {
  const bool changed = wanted != logarithmicWanted_;
  logarithmicWanted_ = wanted;
  if (plot_ != nullptr) plot_->SetLogarithmicWanted(wanted);
  if (changed) Remember(kLogarithmicKey, wanted);
}

QMenu* SimpleIll::CreateContextMenu() {
  auto* menu = new QMenu(this);
  QAction* shown = menu->addAction(tr("Convergence plot"));
  shown->setCheckable(true);
  shown->setChecked(PlotShown());
  connect(shown, &QAction::toggled, this, &SimpleIll::SetPlotShown);
  QAction* logarithmic = menu->addAction(tr("Logarithmic scale"));
  logarithmic->setCheckable(true);
  logarithmic->setChecked(logarithmicWanted_);
  // Possible only while every value is above 0.
  logarithmic->setEnabled(PlotShown() && series_.AllPositive());
  connect(logarithmic, &QAction::toggled, this, &SimpleIll::SetLogarithmicScale);
  menu->addSeparator();
  if (PlotShown() && chooser_ != nullptr && prompter_ != nullptr) {
    // The picture shows the run as far as it has gone when it is saved.
    const PlotExport::Painter paint = Plot()->Painter();
    PlotExport::AddSaveActions(
        *menu, this, *chooser_, *prompter_, plotArea_->size(),
        [this, paint](QPainter& painter, const QRectF& area) {
          plot_->Show(series_);
          paint(painter, area);
        },
        tr("Convergence of the run"));
  } else {
    for (const QString& text : {tr("Save as PNG..."), tr("Save as SVG...")})
      menu->addAction(text)->setEnabled(false);
  }
  return menu;
}

void SimpleIll::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
  menu->exec(event->globalPos());
  delete menu;
}

void SimpleIll::SetValueText(const std::string& text) { valueText_ = QString::fromStdString(text); }

void SimpleIll::SetCountText(const std::string& text) { countText_ = QString::fromStdString(text); }

void SimpleIll::Refresh() {
  valueField_->setText(valueText_);
  countField_->setText(countText_);
  if (PlotShown() && (plot_ != nullptr || standing_.elapsed() >= kPlotDelayMs))
    Plot()->ShowPaced(series_);
  if (monitor_.stopRequested != 0) ShowStopping();
}

QString SimpleIll::StateText() const { return state_->text(); }

QString SimpleIll::ValueField() const { return valueField_->text(); }

QString SimpleIll::CountField() const { return countField_->text(); }

void SimpleIll::RequestStop() {
  monitor_.stopRequested = 1;
  ShowStopping();
}

void SimpleIll::ShowState(bool stopping) {
  QFont font = state_->font();
  font.setBold(stopping);
  state_->setFont(font);
  state_->setText(stopping ? tr("Stopping the run...") : tr("Running"));
}

void SimpleIll::ShowStopping() {
  if (stopping_) return;
  stopping_ = true;
  ShowState(true);
  ok_->setEnabled(false);
  cancel_->setEnabled(false);
}

// Both buttons (and Esc or the window's close box, which reject) stop the run.
// The window does not close: it shows that the run is stopping until the run
// command deletes it (a close box that is refused leaves it open).
void SimpleIll::accept() { RequestStop(); }

void SimpleIll::reject() { RequestStop(); }

}  // namespace karven::gui
