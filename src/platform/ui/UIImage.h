#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// Pictures by name from resources/images ("refresh" finds refresh.png, refresh@2x.png or
// refresh.jpg). A missing or unsafe name gives a grey placeholder. Main thread only.
class UIImage {
public:
    [[nodiscard]] static QPixmap imageNamed(const QString& name);
    // Whether a picture of that name exists (the placeholder does not count).
    [[nodiscard]] static bool exists(const QString& name);
    // Directories searched in order. Default: $TROVU_IMAGES, then "images" of the resources
    // directory (platform/Resources.h).
    static void setSearchPaths(const QStringList& dirs);
    [[nodiscard]] static QStringList searchPaths();
    [[nodiscard]] static QPixmap placeholder();
    // A name is a plain file name of letters, digits, '_', '-', '@' and '.' (no "..").
    [[nodiscard]] static bool isSafeName(const QString& name);

private:
    // The file of a picture, looked up on disk once per name (until the search paths change).
    [[nodiscard]] static QString pathFor(const QString& name);
    [[nodiscard]] static QString findPath(const QString& name);
};
