#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QMenu;
class QPainter;
class QRectF;
class QWidget;

namespace karven::gui {

class FileChooser;
class Prompter;

// The pictures of the result views (the landscape, the Pareto front) saved as
// files: a PNG of the picture's pixels or an SVG of its lines and texts, both
// drawn by the same painting function as the window, and written through the
// core's safe writer.
class PlotExport {
 public:
  // Draws the picture into the rectangle, on a white background.
  using Painter = std::function<void(QPainter&, const QRectF&)>;
  enum Format { kPng, kSvg, kUnknown };
  // The resolution at which a picture's size counts its pixels one to one.
  static constexpr double kScreenDpi = 96.0;
  static constexpr double kLeastDpi = 24.0;
  static constexpr double kGreatestDpi = 2400.0;

  // The format that the file name's suffix names (.png, .svg, in any case).
  static Format FormatOf(const QString& path);
  // The picture's file bytes in the format, at size pixels; title names the
  // SVG's document. A PNG at dpi other than kScreenDpi is the same drawing
  // with size * dpi / kScreenDpi pixels, its resolution written in the file;
  // an SVG, drawn in lines, is the same at every resolution.
  static QByteArray Render(Format format, const QSize& size, const Painter& paint,
                           const QString& title, double dpi = kScreenDpi);
  // Writes the picture at path in the format its suffix names. On failure
  // returns false and *message names the file and says why.
  static bool Save(const QString& path, const QSize& size, const Painter& paint,
                   const QString& title, QString* message, double dpi = kScreenDpi);

  // Adds "Save as PNG..." and "Save as SVG..." to menu: each asks chooser for
  // a file (a name without the suffix gains it, asking before it replaces a
  // file of that name) and saves the picture at size; a failure is told
  // through prompter.
  static void AddSaveActions(QMenu& menu, QWidget* owner, FileChooser& chooser, Prompter& prompter,
                             const QSize& size, const Painter& paint, const QString& title);
};

}  // namespace karven::gui
