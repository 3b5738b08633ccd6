#include "platform/JsonHttpClient.h"

#include "platform/RunLoop.h"
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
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
    return "unknown";
}

JsonHttpClient::JsonHttpClient(const QUrl& url, int tag) : m_url(url), m_tag(tag) {}

JsonHttpClient::~JsonHttpClient() { dropReply(); }

QUrl JsonHttpClient::address(const QUrl& base, const QString& path, const Query& query) {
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

QNetworkAccessManager* JsonHttpClient::networkManager() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

void JsonHttpClient::startAsynchronous() {
    if (m_started) return;
    m_started = true;
    ++started();
    if (!m_url.isValid() || m_url.scheme() != QLatin1String("http") || m_url.host().isEmpty()) {
        failLater(JsonHttpFailure::BadAddress, QStringLiteral("no valid service address"));
        return;
    }
    QNetworkRequest request(m_url);
    request.setTransferTimeout(0);   // our own timer governs
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = networkManager()->get(request);
    reply->setParent(this);
    m_reply = reply;
    ++sent();
    ++inFlight();
    m_inFlight = true;
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > m_maxReplyBytes || total > m_maxReplyBytes)
            fail(JsonHttpFailure::TooLarge, QStringLiteral("reply larger than %1 bytes").arg(m_maxReplyBytes));
    });
    connect(reply, &QNetworkReply::finished, this, &JsonHttpClient::onFinished);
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
    QNetworkReply* reply = m_reply;
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_status != 0 && (m_status < 200 || m_status > 299)) {
        fail(JsonHttpFailure::BadStatus, QStringLiteral("status %1").arg(m_status));
        return;
    }
    if (reply->error() != QNetworkReply::NoError || m_status == 0) {
        // Qt's error texts name the address: give the kind only.
        fail(JsonHttpFailure::Transport, QStringLiteral("network error %1").arg(static_cast<int>(reply->error())));
        return;
    }
    // What arrived, up to one byte past the limit (read(max) alone reserves the whole limit).
    m_body = reply->read(qMin(reply->bytesAvailable(), m_maxReplyBytes + 1));
    if (m_body.size() > m_maxReplyBytes) {
        m_body.clear();
        fail(JsonHttpFailure::TooLarge, QStringLiteral("reply larger than %1 bytes").arg(m_maxReplyBytes));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(m_body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        fail(JsonHttpFailure::NotJson, QStringLiteral("reply is not a JSON object"));
        return;
    }
    m_object = document.object();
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
    deleteLater();
    if (!m_delegateObject || !m_delegate) return;
    if (ok) m_delegate->requestFinished(this);
    else m_delegate->requestFailed(this);
}

void JsonHttpClient::dropReply() {
    if (m_timer) m_timer->invalidate();
    if (m_inFlight) --inFlight();
    m_inFlight = false;
    if (!m_reply) return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
