/*
 * A single controller holds the connected bracelet and a weakly held delegate. connect checks the
 * UUID against BluetoothDiscovery's devices and the radio state. Connection, disconnection and
 * decode errors reach the delegate only through post, a queued call that looks the delegate up
 * when it runs.
 */
#include "platform/CardReaderController.h"

#include "platform/BluetoothDiscovery.h"

#include <QCoreApplication>

CardReaderController* CardReaderController::sharedInstance() {
    static CardReaderController* instance = new CardReaderController();   // lives as long as the program
    return instance;
}

void CardReaderController::setDelegate(QObject* object, CardReaderDelegate* delegate) {
    m_delegateObject = object;
    m_delegate = delegate;
}

// The QPointer clears when the delegate's QObject is destroyed, and from then on no delegate is
// returned.
CardReaderDelegate* CardReaderController::delegate() const { return m_delegateObject ? m_delegate : nullptr; }

QString CardReaderController::connectParams(const QString& deviceUuid) const {
    const auto devices = BluetoothDiscovery::discoveredDevices();
    // Matches on the UUID values, not the names; the answer is the UUID itself.
    for (auto it = devices.cbegin(); it != devices.cend(); ++it)
        if (it.value() == deviceUuid) return deviceUuid;
    return {};
}

bool CardReaderController::connect(const QString& params) {
    if (params.isEmpty() || connectParams(params).isEmpty() ||
        BluetoothDiscovery::bluetoothState() != BluetoothDiscovery::PoweredOn)
        return false;
    m_module.deviceUuid = params;
    post(&CardReaderDelegate::deviceConnected);
    return true;
}

void CardReaderController::disconnect() {
    // When not connected, there is nothing to reset and no callback.
    if (m_module.deviceUuid.isEmpty()) return;
    m_module = {};
    post(&CardReaderDelegate::deviceDisconnected);
}

void CardReaderController::reportDisconnected() {
    // The call is queued to the thread the controller belongs to, and disconnect runs there.
    QMetaObject::invokeMethod(this, [this] { disconnect(); }, Qt::QueuedConnection);
}

void CardReaderController::reportDecodeError() { post(&CardReaderDelegate::decodeError); }

void CardReaderController::post(void (CardReaderDelegate::*callback)()) {
    // The delegate as it is when the turn comes: a screen gone by then hears nothing.
    QMetaObject::invokeMethod(this, [this, callback] {
        if (CardReaderDelegate* d = delegate()) (d->*callback)();
    }, Qt::QueuedConnection);
}
