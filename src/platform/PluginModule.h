#pragma once
// The program's plug-in modules (web engine, sound, cipher, QR-code reader): a shared library
// looked up by file name and one entry point resolved in it. Main thread, at first use.
#include <QFunctionPointer>
#include <QLibrary>
#include <QString>
#include <QStringList>

namespace PluginModule {

struct Found {
    QFunctionPointer function = nullptr;   // null: no usable module
    QString path;   // the file it came from, or the last one tried
};

// Where every module is looked for, in order: `fileName` beside the program, then in its tree's
// lib/trovu (where `cmake --install` puts them all); then `builtAt`, where the build put it, but
// only for a program that has no lib/trovu beside it: an installed program never falls back on
// its build tree. `programDir` defaults to the program's folder.
[[nodiscard]] QStringList searchPath(const QString& fileName, const QString& builtAt);
[[nodiscard]] QStringList searchPath(const QString& programDir, const QString& fileName, const QString& builtAt);

// The first existing file of `candidates` that has `symbol`; the library stays loaded. Each file
// that is there but unusable is logged as "`what` not usable: ...".
[[nodiscard]] Found resolve(const QStringList& candidates, const char* symbol, const QString& what,
                            QLibrary::LoadHints hints = {});

}  // namespace PluginModule
