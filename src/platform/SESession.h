#pragma once
// A session on one reader of the secure-element service. Blocking: worker threads only.
#include "platform/SEChannel.h"

#include <QByteArray>
#include <QString>

#include <memory>

class SESession {
public:
    explicit SESession(QString deviceUuid) : m_device(std::move(deviceUuid)) {}
    // A channel to the application with this identifier (bytes), or null when it cannot be selected.
    [[nodiscard]] std::shared_ptr<SEChannel> openLogicalChannel(const QByteArray& aid);

private:
    QString m_device;
};
