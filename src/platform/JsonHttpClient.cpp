/*
 * Runs one GET whose reply must be a JSON object and reports the outcome to a delegate.
 * startAsynchronous creates an HttpExchange and a time-out Timer. Whichever of onFinished or
 * onTimeout comes first classifies the outcome and ends in fail or finish, and m_over turns every
 * later path into a no-op. dropReply stops the timer and the exchange and keeps the process-wide
 * in-flight count. finish schedules the object's own deletion before it calls the delegate.
 */
#include "platform/JsonHttpClient.h"

#include "platform/HttpExchange.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {
// These are process-wide counters for tests, shared by every instance through function-local
// statics.
int& started() {
    static int count = 0;
    return count;
}
int& sent() {
    static int count = 0;
    return count;
}
int& inFlight() {
    static int count = 0;
    return count;
}
}  // namespace

const char* toString(JsonHttpFailure failure) {
    switch (failure) {
    case JsonHttpFailure::None: return "none";
    case JsonHttpFailure::BadAddress: return "bad address";
    case JsonHttpFailure::Transport: return "transport error";
    case JsonHttpFailure::TimedOut: return "timed out";
    case JsonHttpFailure::BadStatus: return "bad status";
    case JsonHttpFailure::TooLarge: return "reply too large";
    case JsonHttpFailure::NotJson: return "reply is not a JSON object";
    }
    // Reached only for a value outside the enum's named values.
    return "unknown";
}

JsonHttpClient::JsonHttpClient(const QUrl& url, int tag) : m_url(url), m_tag(tag) {}

JsonHttpClient::~JsonHttpClient() { dropReply(); }

QUrl JsonHttpClient::address(const QUrl& base, const QString& path, const Query& query) {
    // Only scheme, host and port come from base; its path and query are dropped, and a port of -1
    // means none was given. For example, the name "q" with the value "a&b" becomes "q=a%26b".
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    if (base.port() >= 0) url.setPort(base.port());
    url.setPath(path);
    QByteArray text;
    for (const auto& [name, value] : query) {
        if (!text.isEmpty()) text += '&';
        text += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    // StrictMode is used because the text is already encoded. With no pairs, the URL gets no query
    // at all.
    if (!query.isEmpty()) url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    return url;
}

void JsonHttpClient::setDelegate(QObject* object, JsonHttpDelegate* delegate) {
    m_delegateObject = object;
    m_delegate = delegate;
}

int JsonHttpClient::startedCount() { return started(); }
int JsonHttpClient::sentCount() { return sent(); }
int JsonHttpClient::inFlightCount() { return inFlight(); }

void JsonHttpClient::startAsynchronous() {
    if (m_started) return;
    m_started = true;
    // The request is counted even when its address then turns out bad.
    ++started();
    // Only plain http passes, so an https address fails as BadAddress. failLater keeps the
    // delegate call on a later turn of the loop.
    if (!m_url.isValid() || m_url.scheme() != QLatin1String("http") || m_url.host().isEmpty()) {
        failLater(JsonHttpFailure::BadAddress, QStringLiteral("no valid service address"));
        return;
    }
    HttpExchange::Request request;
    request.url = m_url;
    request.headers = {{"Accept", "application/json"}};
    request.maxBodyBytes = m_maxReplyBytes;
    request.deadlineMs = 0;   // our own timer governs
    auto* reply = new HttpExchange(request, this);
    m_reply = reply;
    ++sent();
    ++inFlight();
    m_inFlight = true;
    // The signal is connected before start() so that no finished signal is missed.
    connect(reply, &HttpExchange::finished, this, &JsonHttpClient::onFinished);
    reply->start();
    m_timer = Timer::scheduledTimer(this, m_timeoutSeconds, false, [this] { onTimeout(); });
}

void JsonHttpClient::cancel() {
    if (m_over) return;
    m_over = true;
    m_delegate = nullptr;
    m_delegateObject = nullptr;
    dropReply();
    deleteLater();
}

void JsonHttpClient::onTimeout() {
    fail(JsonHttpFailure::TimedOut, QStringLiteral("no reply within %1 s").arg(m_timeoutSeconds));
}

void JsonHttpClient::onFinished() {
    if (m_over || !m_reply) return;
    HttpExchange* reply = m_reply;
    m_status = reply->status();
    // A size overflow counts as TooLarge only with a 2xx status. A non-zero status outside 2xx is
    // reported as BadStatus even when its body was cut off. A status of 0 with any failure falls
    // through to Transport.
    if (reply->failure() == HttpExchange::Failure::TooLarge && m_status >= 200 && m_status <= 299) {
        fail(JsonHttpFailure::TooLarge, QStringLiteral("reply larger than %1 bytes").arg(m_maxReplyBytes));
        return;
    }
    if (m_status != 0 && (m_status < 200 || m_status > 299)) {
        fail(JsonHttpFailure::BadStatus, QStringLiteral("status %1").arg(m_status));
        return;
    }
    if (reply->failure() != HttpExchange::Failure::None || m_status == 0) {
        // The exchange's texts never name the address.
        fail(JsonHttpFailure::Transport, reply->errorText());
        return;
    }
    m_body = reply->body();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(m_body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        fail(JsonHttpFailure::NotJson, QStringLiteral("reply is not a JSON object"));
        return;
    }
    m_object = document.object();
    // m_over is set before dropReply and finish, so a late timer or signal cannot report a second
    // outcome.
    m_over = true;
    dropReply();
    finish(true);
}

void JsonHttpClient::fail(JsonHttpFailure failure, const QString& text) {
    if (m_over) return;
    m_over = true;
    m_failure = failure;
    m_errorText = text;
    dropReply();
    finish(false);
}

void JsonHttpClient::failLater(JsonHttpFailure failure, const QString& text) {
    m_over = true;
    m_failure = failure;
    m_errorText = text;
    RunLoop::post(this, [this] { finish(false); });
}

void JsonHttpClient::finish(bool ok) {
    // Deletion waits for the loop, so the object stays valid throughout the delegate call. If the
    // delegate's QObject is gone, the QPointer is null and no call is made.
    deleteLater();
    if (!m_delegateObject || !m_delegate) return;
    if (ok) m_delegate->requestFinished(this);
    else m_delegate->requestFailed(this);
}

void JsonHttpClient::dropReply() {
    // This can run more than once (from fail, cancel and the destructor); m_inFlight makes the
    // in-flight count drop only once.
    if (m_timer) m_timer->invalidate();
    if (m_inFlight) --inFlight();
    m_inFlight = false;
    if (!m_reply) return;
    HttpExchange* reply = m_reply;
    m_reply = nullptr;
    // The reply is disconnected before abort so that any finished signal the abort raises does not
    // reach onFinished.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
