#pragma once

#include <QString>

// Facts about the machine. Main thread only.
class DeviceInfo {
public:
    static DeviceInfo& currentDevice();

    [[nodiscard]] QString model() const;          // "PC"
    [[nodiscard]] QString systemName() const;     // QSysInfo::productType(), e.g. "debian"
    [[nodiscard]] QString systemVersion() const;  // QSysInfo::productVersion(), e.g. "12"
    // UUID text (upper-case, 36 chars), created once and kept in the documents directory
    // file ".advertising-id"; the same on later calls and later runs. If the file cannot be
    // written the new identifier still holds for this run (with a Log line).
    [[nodiscard]] QString advertisingIdentifier();
    // Tests: a non-empty id is returned from then on (not stored); empty = absent (back to the file).
    void setAdvertisingIdentifierForTest(const QString& id);

private:
    DeviceInfo() = default;
    QString m_override;
    QString m_cached;
    QString m_cachedDirectory;   // documents directory the cached id belongs to
};
