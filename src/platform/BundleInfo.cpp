/*
 * Builds the single BundleInfo: the short version from TROVU_VERSION, the build version as its
 * digits with the dots removed ("1.10.4" gives "1104").
 */
#include "platform/BundleInfo.h"

#ifndef TROVU_VERSION
#error "TROVU_VERSION is set by src/platform/CMakeLists.txt from the project version"
#endif

BundleInfo& BundleInfo::mainBundle() {
    static BundleInfo bundle;
    return bundle;
}

BundleInfo::BundleInfo()
    : shortVersion(QStringLiteral(TROVU_VERSION)),
      buildVersion(QString(shortVersion).remove(u'.')),
      identifier(QStringLiteral("com.trovu.bus")) {}
