/*
 * Channels are held as weak pointers, so the service never keeps one alive; closeChannels closes
 * those still alive and forgets every entry, under the same lock that openLogicalChannel appends
 * with.
 */
#include "platform/SEService.h"

std::shared_ptr<SESession> SEService::openSession(const QString& reader) {
    if (!readers().contains(reader)) return nullptr;
    return std::make_shared<SESession>(m_device);
}

std::shared_ptr<SEChannel> SEService::openLogicalChannel(const std::shared_ptr<SESession>& session, const QByteArray& aid) {
    if (!session) return nullptr;
    auto channel = session->openLogicalChannel(aid);
    if (channel) {
        QMutexLocker l(&m_lock);
        m_channels.push_back(channel);
    }
    return channel;
}

void SEService::closeChannels() {
    QMutexLocker l(&m_lock);
    for (auto& weak : m_channels)
        if (auto c = weak.lock()) c->close();
    m_channels.clear();
}
