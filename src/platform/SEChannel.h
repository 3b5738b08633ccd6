#pragma once
// A logical channel to an application on the bracelet's secure element. transmit() blocks
// until the card answers: call it from a worker thread. Any thread; closing is thread-safe.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

class SEChannel {
public:
    explicit SEChannel(QString deviceUuid) : m_device(std::move(deviceUuid)) {}

    // The whole answer, status word included; nullopt when the card did not answer, the
    // bracelet went away (the reader hears of it) or the channel is closed.
    [[nodiscard]] std::optional<QByteArray> transmit(const QByteArray& command);
    void close() { m_closed = true; }
    [[nodiscard]] bool isClosed() const { return m_closed; }

private:
    QString m_device;
    std::atomic<bool> m_closed{false};
};
