#pragma once
// The secure-element service of a connected bracelet: its readers, sessions on them, and the
// channels those opened (closed together by closeChannels). Thread-safe.
#include "platform/SEChannel.h"
#include "platform/SESession.h"

#include <QMutex>
#include <QStringList>

#include <memory>
#include <vector>

class SEService {
public:
    explicit SEService(QString deviceUuid) : m_device(std::move(deviceUuid)) {}

    [[nodiscard]] QStringList readers() const { return {QStringLiteral("eSE")}; }
    [[nodiscard]] std::shared_ptr<SESession> openSession(const QString& reader);
    // Opens a channel through a session and keeps it to be closed with the others.
    [[nodiscard]] std::shared_ptr<SEChannel> openLogicalChannel(const std::shared_ptr<SESession>& session,
                                                                const QByteArray& aid);
    void closeChannels();
    [[nodiscard]] const QString& deviceUuid() const { return m_device; }

private:
    QString m_device;
    QMutex m_lock;
    std::vector<std::weak_ptr<SEChannel>> m_channels;
};
