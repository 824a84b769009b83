#pragma once

#include <QString>

#include "KarvenVersion.h"

namespace karven::gui {

// "KARVEN": the main window's title and the caption of the program's own
// message boxes.
inline QString AppTitle() { return QString::fromLatin1(kKarvenName); }

// "KARVEN Version 1.0", as the About box says it.
inline QString VersionText() {
  return AppTitle() + QStringLiteral(" Version ") + QString::fromLatin1(kKarvenVersion);
}

}  // namespace karven::gui
