/*
 * Finds the resources directory by building an ordered candidate list and taking the first usable
 * one. searched() returns only the named directory when the command line or the environment gives
 * one; otherwise it lists the program's folder and its parents, the install-relative share path
 * and the configured data folder. found() reruns that search on every call, so directory(),
 * origin() and filePath() each look at the disk anew.
 */
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

#ifndef TROVU_INSTALL_DATADIR
#define TROVU_INSTALL_DATADIR ""
#endif

namespace Resources {

namespace {

struct Candidate {
    QString dir;
    QString origin;
};

QString g_commandLine;

QList<Candidate> searched() {
    // A directory named on the command line or in the environment is the only candidate.
    if (!g_commandLine.isEmpty()) return {{g_commandLine, QStringLiteral("command line")}};
    const QString env = qEnvironmentVariable(kEnvironmentVariable);
    if (!env.isEmpty()) return {{env, QStringLiteral("environment")}};
    QList<Candidate> out;
    if (QCoreApplication::instance()) {
        QDir dir(QCoreApplication::applicationDirPath());
        // Example: a program in /b/build/bin tries /b/build/bin/resources, then
        // /b/build/resources, then /b/resources, and so on, stopping early when cdUp reaches the
        // root.
        for (int up = 0; up < 5; ++up) {
            out.append({dir.filePath(QStringLiteral("resources")), QStringLiteral("next to the program")});
            if (!dir.cdUp()) break;
        }
        out.append({QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/trovu/resources")),
                    QStringLiteral("install prefix")});
    }
    const QString configured = QString::fromUtf8(TROVU_INSTALL_DATADIR);
    if (!configured.isEmpty()) out.append({configured, QStringLiteral("install prefix")});
    return out;
}

std::optional<Candidate> found() {
    // A named directory only has to exist; a searched one must also hold the marker file.
    const bool named = !g_commandLine.isEmpty() || !qEnvironmentVariableIsEmpty(kEnvironmentVariable);
    for (const Candidate& c : searched()) {
        const bool usable = named ? QFileInfo(c.dir).isDir()
                                  : QFileInfo(QDir(c.dir).filePath(QLatin1String(kMarkerFile))).isFile();
        // absolutePath resolves a relative candidate against the current working directory.
        if (usable) return Candidate{QDir::cleanPath(QDir(c.dir).absolutePath()), c.origin};
    }
    return std::nullopt;
}

}  // namespace

void setDirectory(const QString& directory) { g_commandLine = directory; }

QString directory() {
    const auto c = found();
    return c ? c->dir : QString();
}

QString origin() {
    const auto c = found();
    return c ? c->origin : QStringLiteral("not found");
}

QString filePath(const QString& relative) {
    const QString dir = directory();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(relative);
}

QStringList candidates() {
    QStringList out;
    for (const Candidate& c : searched()) out.append(QDir::cleanPath(QDir(c.dir).absolutePath()));
    return out;
}

}  // namespace Resources
