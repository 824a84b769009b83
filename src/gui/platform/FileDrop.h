#pragma once

#include <QString>

class QDropEvent;
class QMimeData;

namespace karven::gui {

// The file a drag brings when it is one local file whose name ends in suffix
// (".karven", ".set"; case as the file system has it); empty otherwise.
QString DroppedFile(const QMimeData* data, const QString& suffix);

// Accepts the proposed action of a drag or drop that brings such a file;
// returns the file (empty, the event ignored, for anything else).
QString AcceptFileDrop(QDropEvent* event, const QString& suffix);

}  // namespace karven::gui
