/*
 * Turns a picture's painting function into PNG or SVG bytes and writes them to a file. An action
 * added by AddSaveActions settles the file name and calls Save, which checks the suffix, size and
 * resolution, lets Render build the whole file in memory and only then hands the bytes to
 * SafeFile. A picture that cannot be drawn therefore never reaches the disk. The file name's
 * suffix alone decides the format.
 */
#include "display/PlotExport.h"

#include <QAction>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <string>

#include "base/SafeFile.h"
#include "platform/FileChooser.h"
#include "platform/Prompter.h"

namespace karven::gui {

// Only the part after the last dot counts: "front.v2.PNG" is a PNG, while a name without a dot
// gives kUnknown.
PlotExport::Format PlotExport::FormatOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) return kPng;
  if (suffix == QLatin1String("svg")) return kSvg;
  return kUnknown;
}

// The size must be at least 1 x 1, which Save checks beforehand, since the PNG branch divides by
// it. For kUnknown nothing is drawn and the result is empty.
QByteArray PlotExport::Render(Format format, const QSize& size, const Painter& paint,
                              const QString& title, double dpi) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QRectF area(QPointF(0, 0), QSizeF(size));
  if (format == kSvg) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(area);
    svg.setTitle(title);
    QPainter painter(&svg);
    painter.fillRect(area, Qt::white);
    paint(painter, area);
    // Ending the painter completes the SVG document in the buffer, so it must happen before the
    // bytes are returned.
    painter.end();
  } else if (format == kPng) {
    const double scale = dpi / kScreenDpi;
    // At 192 dpi a 400 x 330 picture gets 800 x 660 pixels. The lower bound of 1 keeps a tiny
    // picture at a low resolution from rounding to an empty image.
    const QSize pixels(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
                       std::max(1, static_cast<int>(std::lround(size.height() * scale))));
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      // Scaled by the rounded pixel counts rather than by dpi, so the drawing fills the image
      // exactly: 401 units at 150 dpi become 627 pixels, a factor of 627 / 401 instead of 1.5625.
      // The painting function still sees the area in unscaled units.
      painter.scale(static_cast<double>(pixels.width()) / size.width(),
                    static_cast<double>(pixels.height()) / size.height());
      paint(painter, area);
    }
    // Written after the drawing, whose fonts keep the screen's size.
    constexpr double kInchesPerMetre = 1.0 / 0.0254;
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi * kInchesPerMetre)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi * kInchesPerMetre)));
    image.save(&buffer, "PNG");
  }
  return bytes;
}

bool PlotExport::Save(const QString& path, const QSize& size, const Painter& paint,
                      const QString& title, QString* message, double dpi) {
  const Format format = FormatOf(path);
  if (format == kUnknown) {
    *message = QObject::tr("%1: the picture's file name must end in .png or .svg.").arg(path);
    return false;
  }
  if (size.width() < 1 || size.height() < 1) {
    *message = QObject::tr("%1: the picture needs a size of at least 1 x 1 pixels.").arg(path);
    return false;
  }
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(dpi >= kLeastDpi && dpi <= kGreatestDpi)) {
    *message = QObject::tr("%1: the resolution must lie from %2 to %3 dots per inch.")
                   .arg(path)
                   .arg(kLeastDpi)
                   .arg(kGreatestDpi);
    return false;
  }
  const QByteArray bytes = Render(format, size, paint, title, dpi);
  if (bytes.isEmpty()) {
    *message = QObject::tr("%1: the picture could not be drawn.").arg(path);
    return false;
  }
  std::string reason;
  // The length is passed explicitly because PNG data contains zero bytes.
  if (!SafeFile::Write(QFile::encodeName(path).toStdString(),
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                       &reason)) {
    *message = QObject::tr("Cannot write %1. %2").arg(path, QString::fromStdString(reason));
    return false;
  }
  return true;
}

void PlotExport::AddSaveActions(QMenu& menu, QWidget* owner, FileChooser& chooser,
                                Prompter& prompter, const QSize& size, const Painter& paint,
                                const QString& title) {
  const struct {
    QString text;
    QString suffix;
    QString filter;
  } kinds[] = {
      {QObject::tr("Save as PNG..."), QStringLiteral("png"), QObject::tr("PNG pictures (*.png)")},
      {QObject::tr("Save as SVG..."), QStringLiteral("svg"), QObject::tr("SVG pictures (*.svg)")},
  };
  for (const auto& kind : kinds) {
    QAction* action = menu.addAction(kind.text);
    const QString suffix = kind.suffix;
    const QString filter = kind.filter;
    const QString caption = kind.text.left(kind.text.size() - 3);  // without "..."
    // The painting function, size and title are copied, so the file gets the size given when the
    // menu was filled. The chooser and prompter are held by reference and must outlive the action;
    // with owner as context, the connection ends when owner is destroyed.
    QObject::connect(action, &QAction::triggered, owner, [=, &chooser, &prompter] {
      const QString chosen = chooser.SaveFileName(owner, caption, QString(), filter);
      if (chosen.isEmpty()) return;
      QString path = chosen;
      // For the PNG action "front" becomes "front.png" and "front.svg" becomes "front.svg.png",
      // while "front.PNG" stays. Save thus finds the format the user picked in the menu.
      if (QFileInfo(chosen).suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
        path = chosen + QLatin1Char('.') + suffix;
        // The file dialog asked about the name it was given; the name that
        // gained the suffix is asked about here.
        if (QFileInfo::exists(path) &&
            prompter.Ask(owner, caption,
                         QObject::tr("%1 already exists.\nDo you want to replace it?").arg(path),
                         QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Warning) != QMessageBox::Yes)
          return;
      }
      QString message;
      if (!Save(path, size, paint, title, &message))
        prompter.Inform(owner, caption, message, QMessageBox::Warning);
    });
  }
}

}  // namespace karven::gui
