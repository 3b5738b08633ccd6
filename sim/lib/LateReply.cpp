/*
 * Takes the request's socket into a QPointer when built, so write() sends only while that socket
 * still exists and stays connected.
 */
#include "sim/lib/LateReply.h"

#include <utility>

LateReply::LateReply(QHttpServerResponder&& responder)
    : m_responder(std::move(responder)), m_socket(m_responder.socket()) {}

bool LateReply::isOpen() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

bool LateReply::write(const QByteArray& body, const QByteArray& mimeType) {
    if (!isOpen()) return false;
    m_responder.write(body, mimeType);
    return true;
}
