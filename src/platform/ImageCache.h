#pragma once

#include <QString>

class QNetworkDiskCache;
class QObject;

// The disk cache of the remote-image loader: one directory of cached pictures, its size and
// its clearing. Main thread only.
class ImageCache {
public:
    static ImageCache& shared();

    // Default: the user's cache location + "/images".
    void setDirectory(const QString& dir);
    [[nodiscard]] QString directory() const;

    // Bytes of the files in the directory and below (0 when it does not exist).
    [[nodiscard]] qint64 diskSize() const;
    // Removes everything in the directory (the directory stays); false when something could
    // not be removed.
    bool clearDisk();

    // A network disk cache in the directory, for the image loader's network access.
    [[nodiscard]] QNetworkDiskCache* makeNetworkCache(QObject* parent) const;

private:
    ImageCache() = default;
    QString m_directory;
};
