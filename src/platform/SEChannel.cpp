/*
 * Sends one command to the bracelet's secure element as hex text and turns the hex reply back into
 * bytes. A disconnect closes the channel for good and notifies the shared reader controller; a
 * reply shorter than a two-byte status word counts as no answer.
 */
#include "platform/SEChannel.h"

#include "platform/CardBraceletLink.h"
#include "platform/CardHexUtil.h"
#include "platform/CardReaderController.h"

std::optional<QByteArray> SEChannel::transmit(const QByteArray& command) {
    if (m_closed || command.isEmpty()) return std::nullopt;
    const auto result = CardBraceletLink::post(QStringLiteral("/bracelet/apdu"), m_device,
                                               CardHexUtil::bytesToHex(command).toLatin1());
    if (result.outcome == CardBraceletLink::Outcome::Disconnected) {
        m_closed = true;
        CardReaderController::sharedInstance()->reportDisconnected();
        return std::nullopt;
    }
    if (result.outcome != CardBraceletLink::Outcome::Answered) return std::nullopt;
    auto answer = CardHexUtil::hexToBytes(QString::fromLatin1(result.body.trimmed()));
    if (!answer || answer->size() < 2) return std::nullopt;
    return answer;
}
