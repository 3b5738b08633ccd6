#pragma once
// An answer given some time after its request. The client may have hung up meanwhile, and the
// server deletes a connection once it closes: the answer is then dropped, never written to it.
#include <QByteArray>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

class LateReply {
public:
    explicit LateReply(QHttpServerResponder&& responder);

    // Writes the answer if the request's connection is still open; returns whether it did.
    bool write(const QByteArray& body, const QByteArray& mimeType);
    // Whether the request's connection is still open.
    [[nodiscard]] bool isOpen() const;

private:
    QHttpServerResponder m_responder;
    QPointer<QTcpSocket> m_socket;
};
