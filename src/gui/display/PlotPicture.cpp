/*
 * Asks for a file name and saves a painted picture under it as PNG or SVG. ChooseAndSavePicture
 * settles the name and passes it to SavePicture, which reads the format back from the suffix, lets
 * RenderPicture draw into memory and writes the bytes. Errors come back as text, and only the
 * outermost function shows them.
 */
#include "display/PlotPicture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <string>

#include "base/SafeFile.h"
#include "platform/AppTitle.h"
#include "platform/FileChooser.h"
#include "platform/Prompter.h"

namespace karven::gui {

// The suffix is compared without regard to case. On failure *format is left untouched.
bool PictureFormatOf(const QString& path, PictureFormat* format) {
  if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
    *format = PictureFormat::kPng;
    return true;
  }
  if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    *format = PictureFormat::kSvg;
    return true;
  }
  return false;
}

QByteArray RenderPicture(PictureFormat format, QSize size, const PaintPicture& paint,
                         const QString& title) {
  const QRectF target(QPointF(0, 0), QSizeF(size));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (format == PictureFormat::kPng) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      // The inner block destroys the painter, and so finishes the drawing, before the image is
      // encoded.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      paint(painter, target);
    }
    image.save(&buffer, "PNG");
  } else {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(target);
    generator.setTitle(title);
    generator.setDescription(VersionText());
    // Declared after the generator, the painter is destroyed first at the end of this branch,
    // which completes the SVG before the bytes are returned.
    QPainter painter(&generator);
    // An SVG has no background of its own, so white is painted first to match the filled image.
    painter.fillRect(target, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, target);
  }
  return bytes;
}

// message may be null when the caller needs only the result; it is set only on failure.
bool SavePicture(const QString& path, QSize size, const PaintPicture& paint, const QString& title,
                 QString* message) {
  PictureFormat format = PictureFormat::kPng;
  if (!PictureFormatOf(path, &format)) {
    if (message != nullptr)
      *message = QObject::tr("Cannot save \"%1\": a picture's name ends in .png or .svg.").arg(path);
    return false;
  }
  const QByteArray bytes = RenderPicture(format, size, paint, title);
  std::string reason;
  // Both a failed drawing and a failed write leave their cause in reason and fall through to the
  // shared message below; only a successful write returns early.
  if (bytes.isEmpty()) {
    reason = "The picture could not be drawn.";
  } else if (SafeFile::Write(path.toStdString(), std::string_view(bytes.constData(), bytes.size()),
                             &reason)) {
    return true;
  }
  if (message != nullptr)
    *message = QObject::tr("Cannot save \"%1\": %2").arg(path, QString::fromStdString(reason));
  return false;
}

// Returns false for a cancelled dialog as well as for a failed save, but only the failure is told
// to the user.
bool ChooseAndSavePicture(QWidget* parent, FileChooser& chooser, Prompter& prompter,
                          PictureFormat format, const QString& proposedName, QSize size,
                          const PaintPicture& paint, const QString& title) {
  const bool png = format == PictureFormat::kPng;
  const QString suffix = png ? QStringLiteral(".png") : QStringLiteral(".svg");
  QString path = chooser.SaveFileName(
      parent, png ? QObject::tr("Save as PNG") : QObject::tr("Save as SVG"), proposedName + suffix,
      png ? QObject::tr("PNG image (*.png)") : QObject::tr("SVG image (*.svg)"));
  if (path.isEmpty()) return false;
  // A name given without the suffix gets the one of the format chosen.
  PictureFormat given = format;
  if (!PictureFormatOf(path, &given) || given != format) path += suffix;
  QString message;
  if (SavePicture(path, size, paint, title, &message)) return true;
  prompter.Inform(parent, AppTitle(), message, QMessageBox::Warning);
  return false;
}

}  // namespace karven::gui
