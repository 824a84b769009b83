#include "app/CKARVENView.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "problem/Problem.h"

namespace karven::gui {

namespace {
// Logical resolution the summary's pixel layout was made for when no screen is
// known (the common desktop resolution).
constexpr double kFallbackScreenDpi = 96.0;

double ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->logicalDotsPerInchY() : kFallbackScreenDpi;
}
}  // namespace

CKARVENView::CKARVENView(const Problem& problem, QWidget* parent)
    : QWidget(parent), problem_(problem) {
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setWhatsThis(
      tr("The summary of the problem: its objective functions, its constraints, "
         "the box of the variables and the accuracy."));
}

void CKARVENView::UpdateSummary() {
  items_ = SummaryLayout::Build(problem_);
  updateGeometry();
  update();
}

QSize CKARVENView::sizeHint() const {
  const QFontMetrics metrics(font());
  int width = 0;
  int height = 0;
  for (const SummaryItem& item : items_) {
    width = std::max(width, item.x + metrics.horizontalAdvance(QString::fromStdString(item.text)));
    height = std::max(height, item.y + SummaryLayout::kLineHeight);
  }
  return {width + SummaryLayout::kHeadingX, height + SummaryLayout::kLineHeight};
}

// The whole summary stays reachable: the scroll area around the view does not
// shrink it below its text.
QSize CKARVENView::minimumSizeHint() const { return sizeHint(); }

void CKARVENView::Draw(QPainter& painter, const std::vector<SummaryItem>& items, int lineOffset) {
  const int ascent = painter.fontMetrics().ascent();
  for (const SummaryItem& item : items) {
    painter.drawText(QPointF(item.x, item.y - lineOffset + ascent),
                     QString::fromStdString(item.text));
  }
}

void CKARVENView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  Draw(painter, items_);
}

double CKARVENView::PrintScale(const QPaintDevice& device) {
  return device.logicalDpiY() / ScreenDpi();
}

int CKARVENView::Print(QPagedPaintDevice& device) const {
  const std::vector<SummaryItem> items = SummaryLayout::Build(problem_);
  QPainter painter;
  if (!painter.begin(&device)) return 0;
  const double scale = PrintScale(device);
  // The screen font at its screen pixel size, so that the scaled page keeps the
  // proportions of the window.
  QFont font = this->font();
  font.setPixelSize(QFontInfo(this->font()).pixelSize());
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.scale(scale, scale);

  // Whole text lines per page, in layout units.
  const int pageHeight = static_cast<int>(device.height() / scale);
  const int linesPerPage = std::max(1, pageHeight / SummaryLayout::kLineHeight - 1);
  const int pageSpan = linesPerPage * SummaryLayout::kLineHeight;
  int pages = 1;
  std::vector<SummaryItem> page;
  int pageStart = 0;
  auto flush = [&]() {
    Draw(painter, page, pageStart);
    page.clear();
  };
  for (const SummaryItem& item : items) {
    while (item.y >= pageStart + pageSpan) {
      flush();
      device.newPage();
      ++pages;
      pageStart += pageSpan;
    }
    page.push_back(item);
  }
  flush();
  painter.end();
  return pages;
}

}  // namespace karven::gui
