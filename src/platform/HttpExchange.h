#pragma once
// One HTTP/1.1 exchange on a connection of its own (http, or https over TLS), every part of
// the reply bounded as it arrives: the status line and headers together
// (HttpReplyParser::kMaxHeaderBytes, kMaxHeaderLines), the body (Request::maxBodyBytes, whatever its framing: a length, chunks
// of any announced size, or until the server closes), and the time (Request::deadlineMs for
// the whole exchange from start() on, headers included; Request::idleMs for a transfer that
// may be long but must keep moving). The socket holds at most kSocketBufferBytes that were not
// looked at yet, so the server waits while the exchange is behind, and nothing reads on a
// thread of its own that a server could keep busy. The reply's bytes are read by
// HttpReplyParser.
//
// Redirects (301, 302, 303, 307, 308) are followed when Request::maxRedirects allows, never
// from https to http nor to another scheme; otherwise they are handed back as replies. A GET
// may be answered from Request::cache (a disk cache, its entry used whenever present), and a
// complete 200 reply is stored there unless the server says "no-store".
//
// Threads: lives on the thread it was made on, which must run an event loop. On the main
// thread its deadlines are platform Timers (tests move them with RunLoop::advance), elsewhere
// QTimers. Ownership: a QObject; deleting it or abort() ends the exchange with no signal.
// finished() is emitted exactly once otherwise, never inside start().
#include "platform/HttpReplyParser.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QAbstractNetworkCache;
class QTcpSocket;

class HttpExchange : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSocketBufferBytes = 64 * 1024;
    // The redirects a client that follows them usually allows (Request::maxRedirects).
    static constexpr int kMaxRedirects = 5;

    enum class Failure {
        None,
        BadAddress,   // not http or https with a host
        Connection,   // refused, unreachable, TLS refused, reset
        Closed,       // the server closed before the reply was complete
        TimedOut,
        TooLarge,     // the body passed maxBodyBytes, or the headers their bound
        BadReply,     // not HTTP, or malformed framing
        Redirect,     // a redirect refused (too many, or to a weaker scheme)
        Refused,      // the body sink refused the body
    };

    struct Request {
        QUrl url;
        QByteArray method = "GET";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        qint64 maxBodyBytes = 1 << 20;
        int deadlineMs = 15000;   // the whole exchange, from start() on; 0: none
        // For the status line and headers from the connection on, then at most this long
        // without a byte of the body; 0: none.
        int idleMs = 0;
        int maxRedirects = 0;
        QAbstractNetworkCache* cache = nullptr;   // GET only; main thread
    };

    explicit HttpExchange(Request request, QObject* parent = nullptr);
    ~HttpExchange() override;

    // The body's bytes as they arrive, instead of keeping them (body() stays empty); status()
    // and headers are known by then. Returning false ends the exchange (Failure::Refused).
    void setBodySink(std::function<bool(const QByteArray& bytes)> sink) { m_sink = std::move(sink); }

    // Starts it; returns at once. Called once.
    void start();
    // Ends it at once; finished() is not emitted.
    void abort();

    [[nodiscard]] bool isFinished() const { return m_done; }
    [[nodiscard]] Failure failure() const { return m_failure; }
    [[nodiscard]] const QString& errorText() const { return m_errorText; }
    [[nodiscard]] int status() const { return m_status; }   // 0 until a status line arrived
    [[nodiscard]] const QByteArray& reasonPhrase() const { return m_reason; }
    // The last value of the header (names compare without case); empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray& name) const { return HttpReplyParser::lastHeader(m_headers, name); }
    [[nodiscard]] const QByteArray& body() const { return m_body; }
    // The address answered, after the redirects followed.
    [[nodiscard]] const QUrl& url() const { return m_url; }

    // Why a redirect from `from` to `to`, the number-th of an exchange, is refused; empty
    // when it is followed.
    [[nodiscard]] static QString redirectRefusal(const QUrl& from, const QUrl& to, int number, int maxRedirects);

Q_SIGNALS:
    void finished();

private:
    void connectTo(const QUrl& url);
    void sendRequest();
    void onReadable();
    void onClosed();
    void onSocketError();
    bool parse();   // true: the reply wants more bytes; false: it ended or went on to a redirect
    bool headersDone();
    bool bodyBytes(const QByteArray& bytes);
    bool answerFromCache();
    void store();
    void touch();
    void end(Failure failure, const QString& text = {});
    void endLater(Failure failure, const QString& text);
    void dropSocket();

    Request m_request;
    QUrl m_url;
    std::function<bool(const QByteArray&)> m_sink;
    QTcpSocket* m_socket = nullptr;
    QObject* m_deadline = nullptr;   // Timer or QTimer, owned
    QObject* m_idle = nullptr;
    HttpReplyParser m_parser;
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    int m_redirects = 0;
    bool m_started = false;
    bool m_done = false;
    Failure m_failure = Failure::None;
    QString m_errorText;
};
