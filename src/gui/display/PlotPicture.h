#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace karven::gui {

class FileChooser;
class Prompter;

// The pictures a plot saves: PNG (pixels) and SVG (lines and text), told by
// the file name's suffix, written whole by the safe writer so that a failed
// save leaves the previous file as it was.
enum class PictureFormat { kPng, kSvg };

// The format of a file name ending in .png or .svg (any case); false otherwise.
bool PictureFormatOf(const QString& path, PictureFormat* format);

// Draws the picture into the rectangle (0, 0, width, height) of the painter.
using PaintPicture = std::function<void(QPainter& painter, const QRectF& target)>;

// The bytes of the picture of size pixels (SVG: user units), on white.
QByteArray RenderPicture(PictureFormat format, QSize size, const PaintPicture& paint,
                         const QString& title);

// Renders and writes the picture to path; on failure *message (when given)
// says why, naming the path.
bool SavePicture(const QString& path, QSize size, const PaintPicture& paint, const QString& title,
                 QString* message);

// Asks for a file name of the format with the file dialog and saves the
// picture there; a failure is said in a message box. False when cancelled or
// failed.
bool ChooseAndSavePicture(QWidget* parent, FileChooser& chooser, Prompter& prompter,
                          PictureFormat format, const QString& proposedName, QSize size,
                          const PaintPicture& paint, const QString& title);

}  // namespace karven::gui
