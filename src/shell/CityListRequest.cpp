/*
 * Wraps one HttpExchange GET, bounded by kMaxBytes, kTimeoutMs and HttpExchange's redirect limit,
 * and reports its outcome through one of the two callbacks. m_over keeps a second report from
 * running. Both reporting paths schedule deleteLater before the callback, so the object stays
 * alive while the callback runs and goes on a later turn.
 */
#include "shell/CityListRequest.h"

#include "platform/HttpExchange.h"
#include "platform/RunLoop.h"

CityListRequest::CityListRequest(const QUrl& url, QObject* parent, Finished finished, Failed failed)
    : QObject(parent), m_url(url), m_finished(std::move(finished)), m_failed(std::move(failed)) {}

CityListRequest::~CityListRequest() {
    // Disconnecting before abort keeps an abort-time finished signal from reaching done while the
    // object is being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void CityListRequest::start() {
    // Only http is accepted. A bad address is reported through failLater, so the caller hears
    // about it on a later turn, never from inside start.
    if (!m_url.isValid() || m_url.scheme() != QLatin1String("http") || m_url.host().isEmpty()) {
        failLater(QStringLiteral("no valid city list address"));
        return;
    }
    HttpExchange::Request request;
    request.url = m_url;
    request.maxBodyBytes = kMaxBytes;
    request.deadlineMs = kTimeoutMs;
    request.maxRedirects = HttpExchange::kMaxRedirects;
    auto* reply = new HttpExchange(request, this);
    m_reply = reply;
    connect(reply, &HttpExchange::finished, this, &CityListRequest::done);
    reply->start();
}

void CityListRequest::done() {
    if (m_over || !m_reply) return;
    m_over = true;
    deleteLater();
    HttpExchange* reply = m_reply;
    const int status = reply->status();
    // An oversized body is reported as such whatever status came with it.
    if (reply->failure() == HttpExchange::Failure::TooLarge) {
        if (m_failed) m_failed(QStringLiteral("city list too large"));
        return;
    }
    if (reply->failure() != HttpExchange::Failure::None || status < 200 || status > 299) {
        QString message = QString::fromLatin1(reply->reasonPhrase());
        if (reply->failure() != HttpExchange::Failure::None || message.isEmpty()) message = reply->errorText();
        // Example: status 404 with reason "Not Found" gives "404 Not Found"; a transport failure
        // with status 0 gives errorText alone.
        if (status) message = QStringLiteral("%1 %2").arg(status).arg(message).trimmed();
        if (m_failed) m_failed(message);
        return;
    }
    if (m_finished) m_finished(reply->body());
}

void CityListRequest::failLater(const QString& message) {
    m_over = true;
    RunLoop::post(this, [this, message] {
        deleteLater();
        if (m_failed) m_failed(message);
    });
}
