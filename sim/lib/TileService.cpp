/*
 * Serves the simulated map's tiles over HTTP on the local host. One catch-all handler accepts only
 * GET paths shaped like /tiles/z/x/y.png and passes the three numbers to tilePng. tilePng checks
 * the tile with TileRenderer, draws it once, and keeps the PNG in a bounded cache keyed by the
 * packed coordinates. An empty result becomes a 404.
 */
#include "sim/lib/TileService.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>

TileService::TileService(const QString& dataDir, QObject* parent)
    : TileService(std::make_shared<const sim::MapPlaces>(sim::MapPlaces::load(dataDir)), parent) {}

TileService::TileService(std::shared_ptr<const sim::MapPlaces> places, QObject* parent)
    : QObject(parent), m_places(std::move(places)) {
    static const QRegularExpression kPath(QStringLiteral("^/tiles/(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
    m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // Counted before any check, so refused methods and bad paths also add to requestCount.
        ++m_requests;
        if (request.method() != QHttpServerRequest::Method::Get) {
            responder.write(QHttpServerResponder::StatusCode::MethodNotAllowed);
            return;
        }
        const auto match = kPath.match(request.url().path());
        const QByteArray png = match.hasMatch()
                                   ? tilePng(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
                                   : QByteArray();
        if (png.isEmpty()) {
            responder.write(QHttpServerResponder::StatusCode::NotFound);
            return;
        }
        responder.write(png, "image/png");
    });
}

quint16 TileService::listen(quint16 port) {
    m_port = m_server.listen(QHostAddress::LocalHost, port);
    return m_port;
}

QString TileService::urlTemplate() const {
    return QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(m_port);
}

QByteArray TileService::tilePng(int z, int x, int y) {
    if (!sim::TileRenderer::isValid(z, x, y)) return {};
    // Only tiles that passed isValid reach this line, at zooms up to kMaxZoom 19, so x and y stay
    // below 2^19 and each fits in its 24-bit slot without colliding.
    const quint64 key = (quint64(z) << 48) | (quint64(x) << 24) | quint64(y);
    if (const QByteArray* png = m_cache.object(key)) return *png;
    auto* png = new QByteArray(m_renderer.renderPng(z, x, y));
    // The bytes are copied before insert because the cache owns the object once it is inserted and
    // may delete it at once or evict it later.
    const QByteArray copy = *png;
    m_cache.insert(key, png);
    return copy;
}
