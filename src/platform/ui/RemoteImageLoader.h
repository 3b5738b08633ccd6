#pragma once
// The remote-image loader: fetches a picture over http or https through the disk cache
// (ImageCache), at most kMaxBytes and kTimeoutMs, and hands it to the caller on a later turn,
// only while the context object lives. Other schemes and failures give a null pixmap.
// Main thread only.
#include <QPixmap>
#include <QUrl>

#include <functional>

class QObject;

namespace RemoteImageLoader {

inline constexpr qint64 kMaxBytes = 2 * 1024 * 1024;
inline constexpr int kTimeoutMs = 10000;

void load(const QUrl& url, QObject* context, std::function<void(const QPixmap&)> done);
[[nodiscard]] bool isFetchable(const QUrl& url);

}  // namespace RemoteImageLoader
