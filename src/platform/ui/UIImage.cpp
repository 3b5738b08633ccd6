/*
 * Resolves picture names to files and pixmaps through one process-wide state. searchPaths supplies
 * directories, findPath tries candidate files under each, and pathFor caches that look-up.
 * imageNamed caches the loaded pixmap; for a name that gives nothing it uses a placeholder and
 * logs once. setSearchPaths resets every cache.
 */
#include "platform/ui/UIImage.h"

#include "platform/Log.h"
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

namespace {
struct ImageState {
    QStringList paths;
    bool pathsSet = false;
    QHash<QString, QPixmap> cache;
    QHash<QString, QString> pathCache;   // name -> file, empty when none: one disk look-up per name
    QSet<QString> reportedMissing;
};

ImageState& state()
{
    static ImageState s;
    return s;
}

QStringList defaultPaths()
{
    QStringList dirs;
    // The environment directory, when set, is searched before the resources one; an empty entry is
    // left out.
    const QString env = qEnvironmentVariable("TROVU_IMAGES");
    if (!env.isEmpty())
        dirs << env;
    const QString resources = Resources::filePath(QStringLiteral("images"));
    if (!resources.isEmpty())
        dirs << resources;
    return dirs;
}
}

bool UIImage::isSafeName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_@.\\-]{1,128}$"));
    // A name has at most 128 allowed characters, with no ".." and no leading dot, so it cannot
    // climb out of a search directory or pick a hidden file.
    return re.match(name).hasMatch() && !name.contains(QLatin1String("..")) && !name.startsWith(u'.');
}

void UIImage::setSearchPaths(const QStringList& dirs)
{
    auto& s = state();
    s.paths = dirs;
    s.pathsSet = true;
    s.cache.clear();
    s.pathCache.clear();
    s.reportedMissing.clear();
}

QStringList UIImage::searchPaths()
{
    auto& s = state();
    // The defaults are read once, on first use; a later change to TROVU_IMAGES is not read again.
    if (!s.pathsSet) {
        s.paths = defaultPaths();
        s.pathsSet = true;
    }
    return s.paths;
}

QString UIImage::pathFor(const QString& name)
{
    auto& s = state();
    if (auto it = s.pathCache.constFind(name); it != s.pathCache.constEnd())
        return *it;
    const QString path = findPath(name);
    // Empty results are cached too, so a missing name walks the disk only once.
    s.pathCache.insert(name, path);
    return path;
}

QString UIImage::findPath(const QString& name)
{
    if (!isSafeName(name))
        return {};
    const bool hasSuffix = !QFileInfo(name).suffix().isEmpty()
        && QStringList{"png", "jpg", "jpeg", "gif"}.contains(QFileInfo(name).suffix().toLower());
    const QStringList candidates = hasSuffix
        ? QStringList{name}
        : QStringList{name + ".png", name + "@2x.png", name + "@3x.png", name + ".jpg"};
    // Directory order wins over candidate order: a .jpg in the first directory beats a .png in the
    // second.
    for (const QString& dir : searchPaths()) {
        for (const QString& file : candidates) {
            const QString p = QDir(dir).filePath(file);
            if (QFileInfo(p).isFile())
                return p;
        }
    }
    return {};
}

bool UIImage::exists(const QString& name)
{
    return !pathFor(name).isEmpty();
}

QPixmap UIImage::placeholder()
{
    static QPixmap pm;
    if (pm.isNull()) {
        pm = QPixmap(24, 24);
        pm.fill(QColor(220, 220, 220));
        QPainter p(&pm);
        p.setPen(QColor(160, 160, 160));
        p.drawRect(0, 0, 23, 23);
        p.drawLine(0, 0, 23, 23);
        p.drawLine(0, 23, 23, 0);
    }
    return pm;
}

QPixmap UIImage::imageNamed(const QString& name)
{
    auto& s = state();
    if (auto it = s.cache.constFind(name); it != s.cache.constEnd())
        return *it;
    QPixmap pm;
    const QString path = pathFor(name);
    if (!path.isEmpty()) {
        // Read in the format its name gives only: with format detection, Qt would load every
        // installed image plug-in to ask whether it reads the file.
        QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
        reader.setAutoDetectImageFormat(false);
        pm = QPixmap::fromImageReader(&reader);
    }
    if (pm.isNull()) {
        if (!s.reportedMissing.contains(name)) {
            s.reportedMissing.insert(name);
            // An unsafe name is not written to the log as given.
            Log::line(QStringLiteral("image not found: %1").arg(isSafeName(name) ? name : QStringLiteral("(unsafe name)")));
        }
        pm = placeholder();
    } else if (path.contains(QLatin1String("@2x."))) {
        pm.setDevicePixelRatio(2.0);
    } else if (path.contains(QLatin1String("@3x."))) {
        pm.setDevicePixelRatio(3.0);
    }
    // The placeholder is cached under a missing name too, so later calls neither search nor log.
    s.cache.insert(name, pm);
    return pm;
}
