#pragma once

#include <QString>

// Facts about the application itself. Filled once at start-up (main() may change
// displayName from --edition NAME); read-only afterwards.
class BundleInfo {
public:
    static BundleInfo& mainBundle();

    QString displayName = "Trovu";     // selects the edition; --edition NAME on the command line
    QString shortVersion;              // "CFBundleShortVersionString", from the project version, e.g. "3.2.0"
    QString buildVersion;              // "CFBundleVersion": the version digits, e.g. "320"
    QString identifier;                // bundle identifier

    BundleInfo();
};
