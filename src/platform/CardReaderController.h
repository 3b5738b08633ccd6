#pragma once
// The bracelet reader: one for the application. connect() answers at once whether the device
// is one discovery found; the delegate hears of the connection and of a disconnection on a
// later turn of the main loop. A channel that finds the bracelet gone reports it here from its
// worker thread (reportDisconnected), and the delegate hears it on the main thread.
// The delegate is held weakly. Main thread only, except reportDisconnected.
#include "platform/CardReaderDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

// What the device controller needs to reach the card: the connected bracelet.
struct CardICModule {
    QString deviceUuid;
    [[nodiscard]] bool isValid() const { return !deviceUuid.isEmpty(); }
};

class CardReaderController : public QObject {
    Q_OBJECT
public:
    enum ReaderState { Stopped = 0, Started = 1 };

    [[nodiscard]] static CardReaderController* sharedInstance();

    template <typename D> void setDelegate(D* delegate) { setDelegate(delegate, delegate); }
    void setDelegate(QObject* object, CardReaderDelegate* delegate);
    [[nodiscard]] CardReaderDelegate* delegate() const;

    // Connect parameters for a device UUID: empty for a UUID discovery did not find.
    [[nodiscard]] QString connectParams(const QString& deviceUuid) const;
    // True when the parameters name a discovered device; the delegate's deviceConnected follows.
    bool connect(const QString& params);
    void disconnect();
    [[nodiscard]] bool isConnected() const { return !m_module.deviceUuid.isEmpty(); }

    [[nodiscard]] int readerState() const { return m_state; }
    void stop() { m_state = Stopped; }
    void start() { m_state = Started; }
    // The bracelet refreshes the balance it shows.
    void refreshBalance() { ++m_balanceRefreshes; }
    [[nodiscard]] int balanceRefreshes() const { return m_balanceRefreshes; }
    [[nodiscard]] CardICModule icCardModule() const { return m_module; }

    // Any thread: the bracelet went away; the delegate hears it on the main thread.
    void reportDisconnected();
    // Tests and the kit: an answer the reader could not decode.
    void reportDecodeError();

private:
    CardReaderController() = default;
    void post(void (CardReaderDelegate::*callback)());

    QPointer<QObject> m_delegateObject;
    CardReaderDelegate* m_delegate = nullptr;
    CardICModule m_module;
    int m_state = Started;
    int m_balanceRefreshes = 0;
};
