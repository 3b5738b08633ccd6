/*
 * Serves HTML pages and generated PNG images on two loopback servers that share one handler, so
 * pages can refer to a second origin. Pages are read from the web directory under the data
 * directory. In each page, ${WEB} and ${OTHER} are replaced by the two servers' base addresses.
 * The page named slow is answered only after kSlowMs, through a LateReply.
 */
#include "sim/lib/WebHost.h"

#include "sim/lib/CityListService.h"
#include "sim/lib/LateReply.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

namespace {
// The colour comes from the MD5 of the name, so the same name always gives the same picture; each
// channel is a hash byte halved plus 64, in the range 64 to 191.
QByteArray picture(const QString& name) {
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    QImage image(640, 240, QImage::Format_RGB32);
    const QColor base(static_cast<uchar>(hash[0]) / 2 + 64, static_cast<uchar>(hash[1]) / 2 + 64,
                      static_cast<uchar>(hash[2]) / 2 + 64);
    image.fill(base);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(base.lighter(140));
    p.drawEllipse(QPointF(480, 120), 150, 150);
    p.setBrush(base.darker(130));
    p.drawRect(0, 190, 640, 50);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
}  // namespace

WebHost::WebHost(const QString& dataDir, QObject* parent)
    : QObject(parent), m_dir(QDir(dataDir.isEmpty() ? CityListService::defaultDataDir() : dataDir).filePath(QStringLiteral("web"))) {
    for (QHttpServer* server : {&m_server, &m_other})
        server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            serve(request, std::move(responder));
        });
}

WebHost::~WebHost() = default;

bool WebHost::listen(quint16 port, quint16 otherPort) {
    m_port = m_server.listen(QHostAddress::LocalHost, port);
    // A taken port falls back to an ephemeral one, so base() may not show the requested port;
    // success needs both servers listening.
    if (m_port == 0 && port != 0) m_port = m_server.listen(QHostAddress::LocalHost, 0);
    m_otherPort = m_other.listen(QHostAddress::LocalHost, otherPort);
    if (m_otherPort == 0 && otherPort != 0) m_otherPort = m_other.listen(QHostAddress::LocalHost, 0);
    return m_port != 0 && m_otherPort != 0;
}

QString WebHost::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

QString WebHost::otherBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_otherPort); }

void WebHost::serve(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    ++m_requests;
    // Names allow only lowercase letters, digits and hyphens, so a name containing '/' or '.'
    // never matches and the file lookup stays in the web directory.
    static const QRegularExpression page(QStringLiteral("^/pages/([a-z0-9-]{1,40})\\.html$"));
    static const QRegularExpression image(QStringLiteral("^/img/([a-z0-9-]{1,40})\\.png$"));
    const QString path = request.url().path();
    if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write(QHttpServerResponder::StatusCode::MethodNotAllowed);
        return;
    }
    if (const auto m = image.match(path); m.hasMatch()) {
        responder.write(picture(m.captured(1)), "image/png");
        return;
    }
    // The test client's index page of the interface-test screen.
    const auto m = page.match(path == QLatin1String("/dorvekClient/client/index") ? QStringLiteral("/pages/client-index.html")
                                                                                     : path);
    // A path that names no page opens an empty file name, which fails and gives 404 just like a
    // missing file.
    QFile file(m.hasMatch() ? QDir(m_dir).filePath(m.captured(1) + QStringLiteral(".html")) : QString());
    if (!m.hasMatch() || !file.open(QIODevice::ReadOnly)) {
        responder.write(QHttpServerResponder::StatusCode::NotFound);
        return;
    }
    QByteArray body = file.readAll();
    // Placeholders are replaced on each request, so pages carry the ports actually bound.
    body.replace("${WEB}", base().toUtf8());
    body.replace("${OTHER}", otherBase().toUtf8());
    if (m.captured(1) != QLatin1String("slow")) {
        responder.write(body, "text/html; charset=utf-8");
        return;
    }
    // The responder moves into a shared LateReply that the timer lambda keeps alive until it
    // writes; the timer is tied to this object, so the reply is dropped if the host is destroyed
    // first.
    auto late = std::make_shared<LateReply>(std::move(responder));
    QTimer::singleShot(kSlowMs, this, [late, body] { late->write(body, "text/html; charset=utf-8"); });
}
