/*
 * Keeps the image cache directory, measures the bytes under it, empties it, and creates a Qt
 * network disk cache rooted there. Each method reads directory() again, so setDirectory affects
 * only calls made after it.
 */
#include "platform/ImageCache.h"

#include "platform/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QNetworkDiskCache>
#include <QStandardPaths>

// This is a function-local static, built on first use and shared by all callers.
ImageCache& ImageCache::shared() {
    static ImageCache cache;
    return cache;
}

void ImageCache::setDirectory(const QString& dir) { m_directory = dir; }

QString ImageCache::directory() const {
    if (!m_directory.isEmpty()) return m_directory;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

qint64 ImageCache::diskSize() const {
    qint64 total = 0;
    // Symlinks are neither counted nor followed. A directory that does not exist yields no
    // entries, so the result is 0.
    QDirIterator it(directory(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

bool ImageCache::clearDisk() {
    QDir dir(directory());
    if (!dir.exists()) return true;
    bool ok = true;
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        // A symlink to a directory is removed as a link, which leaves its target alone. A failure
        // is logged by file name only, and the loop goes on to the rest.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed) {
            Log::line(QStringLiteral("image cache: %1 not removed").arg(entry.fileName()));
            ok = false;
        }
    }
    return ok;
}

QNetworkDiskCache* ImageCache::makeNetworkCache(QObject* parent) const {
    auto* cache = new QNetworkDiskCache(parent);
    cache->setCacheDirectory(directory());
    return cache;
}
