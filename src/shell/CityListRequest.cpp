#include "shell/CityListRequest.h"

#include "platform/RunLoop.h"
#include "protocol/HttpProcessor.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

CityListRequest::CityListRequest(const QUrl& url, QObject* parent, Finished finished, Failed failed)
    : QObject(parent), m_url(url), m_finished(std::move(finished)), m_failed(std::move(failed)) {}

CityListRequest::~CityListRequest() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void CityListRequest::start() {
    if (!m_url.isValid() || m_url.scheme() != QLatin1String("http") || m_url.host().isEmpty()) {
        failLater(QStringLiteral("no valid city list address"));
        return;
    }
    QNetworkRequest request(m_url);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = HttpProcessor::networkManager()->get(request);
    reply->setParent(this);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kMaxBytes && m_reply) m_reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, &CityListRequest::done);
}

void CityListRequest::done() {
    if (m_over || !m_reply) return;
    m_over = true;
    deleteLater();
    QNetworkReply* reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        QString message = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (message.isEmpty()) message = reply->errorString();
        if (status) message = QStringLiteral("%1 %2").arg(status).arg(message);
        if (m_failed) m_failed(message);
        return;
    }
    // What arrived, up to one byte past the limit: read(max) alone would reserve the whole limit.
    const QByteArray body = reply->read(qMin(reply->bytesAvailable(), kMaxBytes + 1));
    if (body.size() > kMaxBytes) {
        if (m_failed) m_failed(QStringLiteral("city list too large"));
        return;
    }
    if (m_finished) m_finished(body);
}

void CityListRequest::failLater(const QString& message) {
    m_over = true;
    RunLoop::post(this, [this, message] {
        deleteLater();
        if (m_failed) m_failed(message);
    });
}
