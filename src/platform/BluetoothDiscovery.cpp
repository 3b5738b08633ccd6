/*
 * Keeps the radio state and the bracelets found by scans in one function-local Data. startScanning
 * counts a scan, fetches the device list on a pool thread, and posts the filtered list to the
 * application object's thread. There the count drops and the devices are merged in. isScanning and
 * discoveredDevices read that Data.
 */
#include "platform/BluetoothDiscovery.h"

#include "platform/CardBraceletLink.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

namespace BluetoothDiscovery {

namespace {
struct Data {
    int state = PoweredOn;
    QMap<QString, QString> devices;
    int scans = 0;   // scans running
    bool up = false;
};
Data& data() {
    static Data d;
    return d;
}
}  // namespace

int bluetoothState() {
    data().up = true;
    return data().state;
}

void setBluetoothState(int state) { data().state = state; }

void startScanning() {
    // A radio that is not powered on starts no scan, and the count stays as it is.
    if (data().state != PoweredOn) return;
    ++data().scans;
    QThreadPool::globalInstance()->start([] {
        const auto result = CardBraceletLink::get(QStringLiteral("/bracelet/devices"));
        QMap<QString, QString> found;
        if (result.outcome == CardBraceletLink::Outcome::Answered)
            for (const QJsonValue& v : QJsonDocument::fromJson(result.body).object().value(QStringLiteral("devices")).toArray()) {
                const QJsonObject d = v.toObject();
                const QString name = d.value(QStringLiteral("name")).toString().left(64);
                const QString uuid = d.value(QStringLiteral("uuid")).toString();
                // An entry is kept only with a non-empty name (cut to 64 characters) and a
                // 36-character UUID; when a name repeats, the last entry wins.
                if (!name.isEmpty() && uuid.size() == 36) found.insert(name, uuid);
            }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [found] {
            Data& d = data();
            // The guard keeps the count from going below zero when clear() ran while the scan was
            // out.
            if (d.scans > 0) --d.scans;
            for (auto it = found.cbegin(); it != found.cend(); ++it) d.devices.insert(it.key(), it.value());
        }, Qt::QueuedConnection);
    });
}

QMap<QString, QString> discoveredDevices() { return data().devices; }
bool isScanning() { return data().scans > 0; }
void clear() { data() = Data{}; }

}  // namespace BluetoothDiscovery
