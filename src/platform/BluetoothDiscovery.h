#pragma once
// Bluetooth state and discovery of payment bracelets. The devices are the simulator's
// bracelets (CardBraceletLink); a scan asks for them on a worker thread and keeps the answer on
// the main thread. Main thread only.
#include <QMap>
#include <QString>

namespace BluetoothDiscovery {

enum State { Other = 0, PoweredOn = 1, PoweredOff = 2 };

// 1 powered on, 2 powered off, 0 any other state. Asking also brings the kit's Bluetooth side up.
[[nodiscard]] int bluetoothState();
void setBluetoothState(int state);   // tests and settings: the radio's state (powered on by default)

void startScanning();
// Device name -> device UUID, as the last finished scan found them.
[[nodiscard]] QMap<QString, QString> discoveredDevices();
[[nodiscard]] bool isScanning();
void clear();   // tests

}  // namespace BluetoothDiscovery
