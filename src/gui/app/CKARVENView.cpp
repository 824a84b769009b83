#include "app/CKARVENView.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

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

double CKARVENView::Spread() const {
  const int spacing = QFontMetrics(font()).lineSpacing();
  return spacing > SummaryLayout::kLineHeight
             ? static_cast<double>(spacing) / SummaryLayout::kLineHeight
             : 1.0;
}

QSize CKARVENView::sizeHint() const {
  const QFontMetrics metrics(font());
  const double spread = Spread();
  const double line = SummaryLayout::kLineHeight * spread;
  double width = 0;
  double height = 0;
  for (const SummaryItem& item : items_) {
    width = std::max(
        width, item.x * spread + metrics.horizontalAdvance(QString::fromStdString(item.text)));
    height = std::max(height, item.y * spread + line);
  }
  return {static_cast<int>(std::ceil(width + SummaryLayout::kHeadingX * spread)),
          static_cast<int>(std::ceil(height + line))};
}

// The whole summary stays reachable: the scroll area around the view does not
// shrink it below its text.
QSize CKARVENView::minimumSizeHint() const { return sizeHint(); }

void CKARVENView::Draw(QPainter& painter, const std::vector<SummaryItem>& items, double spread,
                       double lineOffset) {
  const int ascent = painter.fontMetrics().ascent();
  for (const SummaryItem& item : items) {
    painter.drawText(QPointF(item.x * spread, item.y * spread - lineOffset + ascent),
                     QString::fromStdString(item.text));
  }
}

void CKARVENView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  Draw(painter, items_, Spread());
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

  // Whole text lines per page, in layout units spread as on the screen.
  const double spread = Spread();
  const double line = SummaryLayout::kLineHeight * spread;
  const double pageHeight = device.height() / scale;
  const int linesPerPage = std::max(1, static_cast<int>(pageHeight / line) - 1);
  const double pageSpan = linesPerPage * line;
  int pages = 1;
  std::vector<SummaryItem> page;
  double pageStart = 0;
  auto flush = [&]() {
    Draw(painter, page, spread, pageStart);
    page.clear();
  };
  for (const SummaryItem& item : items) {
    while (item.y * spread >= pageStart + pageSpan) {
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
