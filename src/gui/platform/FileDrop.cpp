/*
 * Sorts drags by their MIME data: AcceptFileDrop takes the path from DroppedFile, and whether it
 * is empty alone decides if the event is ignored or accepted.
 */
#include "platform/FileDrop.h"

#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace karven::gui {

QString DroppedFile(const QMimeData* data, const QString& suffix) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const QString path = urls.front().toLocalFile();
  // The comparison is case-sensitive: "a.SET" does not pass for ".set".
  return path.endsWith(suffix) ? path : QString();
}

QString AcceptFileDrop(QDropEvent* event, const QString& suffix) {
  const QString path = DroppedFile(event->mimeData(), suffix);
  if (path.isEmpty()) {
    event->ignore();
    return {};
  }
  event->acceptProposedAction();
  return path;
}

}  // namespace karven::gui
