#pragma once
// Pictures drawn in code where no picture file is shipped: the launch picture, the launch
// logo and the small marks of the city list. Stateless; main thread only (QPixmap).
#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace LaunchArtwork {

// The picture "launch_default" when shipped, else a quiet blue picture with the name.
[[nodiscard]] QPixmap launchPicture(const QSize& size, const QString& displayName);
// The picture "launch_logo" when shipped, else a round mark and the name.
[[nodiscard]] QPixmap logo(const QString& displayName);
// A small rounded mark with a short text (e.g. "实时" on a city with live arrivals).
[[nodiscard]] QPixmap badge(const QString& text, const QColor& colour);

}  // namespace LaunchArtwork
