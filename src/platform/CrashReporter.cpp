/*
 * Records what the crash reporter was started with in one shared instance; reset returns every
 * field to its default.
 */
#include "platform/CrashReporter.h"

#include <stdexcept>

CrashReporter& CrashReporter::shared() {
    static CrashReporter instance;
    return instance;
}

void CrashReporter::startWithAppId(const QString& id) {
    // A pending failure is used up first, so only the next start throws and installed stays false.
    if (!failNextInstall.isEmpty()) {
        const QString why = failNextInstall;
        failNextInstall.clear();
        throw std::runtime_error(why.toStdString());
    }
    installed = true;
    appId = id;
}

void CrashReporter::setUserIdentifier(const QString& identifier) {
    userIdentifier = identifier;
    ++userIdentifierSets;
}

void CrashReporter::reset() { *this = CrashReporter(); }
