/*
 * Asks the bracelet to start a session, then opens a channel by sending an ISO 7816-4
 * SELECT-by-name command for the identifier; the channel is returned only when the answer ends in
 * 9000.
 */
#include "platform/SESession.h"

#include "platform/CardBraceletLink.h"

std::shared_ptr<SEChannel> SESession::openLogicalChannel(const QByteArray& aid) {
    // The 16-byte cap keeps the length within the command's single length byte.
    if (aid.isEmpty() || aid.size() > 16) return nullptr;
    if (CardBraceletLink::post(QStringLiteral("/bracelet/session"), m_device, {}).outcome != CardBraceletLink::Outcome::Answered)
        return nullptr;
    auto channel = std::make_shared<SEChannel>(m_device);
    const QByteArray select = QByteArray::fromHex("00A40400") + static_cast<char>(aid.size()) + aid;
    const auto answer = channel->transmit(select);
    if (!answer || !answer->endsWith(QByteArray::fromHex("9000"))) return nullptr;
    return channel;
}
