/*
 * Turns a module's file name into an ordered list of candidate paths, then loads candidates in
 * turn until one exports the wanted entry point. The one-argument searchPath takes the program
 * folder from the running application and hands it to the full overload; resolve skips paths that
 * are not files and logs each file it could not use.
 */
#include "platform/PluginModule.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace PluginModule {

QStringList searchPath(const QString& fileName, const QString& builtAt) {
    // With no QCoreApplication there is no program folder, so only builtAt is offered, and an
    // empty builtAt yields an empty list.
    if (!QCoreApplication::instance()) return builtAt.isEmpty() ? QStringList{} : QStringList{builtAt};
    return searchPath(QCoreApplication::applicationDirPath(), fileName, builtAt);
}

QStringList searchPath(const QString& programDir, const QString& fileName, const QString& builtAt) {
    const QDir dir(programDir);
    const QString installed = QDir::cleanPath(dir.filePath(QStringLiteral("../lib/trovu")));
    QStringList paths{QDir::cleanPath(dir.filePath(fileName)), installed + QLatin1Char('/') + fileName};
    // For programDir /opt/p/bin and fileName m.so the list is /opt/p/bin/m.so,
    // /opt/p/lib/trovu/m.so, and builtAt only when /opt/p/lib/trovu is not a folder.
    if (!builtAt.isEmpty() && !QFileInfo(installed).isDir()) paths << builtAt;
    return paths;
}

Found resolve(const QStringList& candidates, const char* symbol, const QString& what, QLibrary::LoadHints hints) {
    Found found;
    for (const QString& path : candidates) {
        if (!QFileInfo(path).isFile()) continue;
        // Set before resolving, so a failed search reports the last existing file tried.
        found.path = path;
        QLibrary library(path);
        library.setLoadHints(hints);
        found.function = library.resolve(symbol);
        if (found.function) return found;
        Log::line(QStringLiteral("%1 not usable: %2").arg(what, library.errorString()));
    }
    return found;
}

}  // namespace PluginModule
