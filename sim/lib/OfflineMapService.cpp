/*
 * Serves offline map packages over a small hand-written HTTP/1.1 server on localhost. The
 * constructor reads the package tree (nationwide, municipalities, provinces with their cities)
 * from offline-maps.json; listen starts the server and then build, which draws every package into
 * an MBTiles file on the service's own thread pool and keeps its bytes and SHA-256. Requests that
 * arrive before drawing finishes are parked and answered by serveParked when the build watcher
 * signals. serve answers /offline/list.json and /offline/packages/ADCODE.mbtiles with single-range
 * support, and an adcode's Fault entry can swap the bytes, stream filler, throttle or cut the
 * body, or change the listed digest.
 */
#include "sim/lib/OfflineMapService.h"

#include "sim/lib/CityListService.h"
#include "sim/lib/HostileMapFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <memory>

namespace {
// Zoom limits fall back to the file-wide values when the package omits them; a missing center
// entry or radiusKm reads as 0.
OfflineMapService::Package packageFrom(const QJsonObject& o, int minZoom, int maxZoom) {
    OfflineMapService::Package p;
    p.adcode = o.value(QLatin1String("adcode")).toString();
    p.name = o.value(QLatin1String("name")).toString();
    p.cityCode = o.value(QLatin1String("cityCode")).toString();
    p.pinyin = o.value(QLatin1String("pinyin")).toString();
    p.jianpin = o.value(QLatin1String("jianpin")).toString();
    p.minZoom = o.value(QLatin1String("minZoom")).toInt(minZoom);
    p.maxZoom = o.value(QLatin1String("maxZoom")).toInt(maxZoom);
    for (const QJsonValue& a : o.value(QLatin1String("areas")).toArray()) {
        const QJsonArray c = a.toObject().value(QLatin1String("center")).toArray();
        p.areas.append({c.at(0).toDouble(), c.at(1).toDouble(), a.toObject().value(QLatin1String("radiusKm")).toDouble()});
    }
    return p;
}

// Any status not listed here is sent as 500.
QByteArray statusLine(int status) {
    switch (status) {
    case 200: return "HTTP/1.1 200 OK\r\n";
    case 206: return "HTTP/1.1 206 Partial Content\r\n";
    case 400: return "HTTP/1.1 400 Bad Request\r\n";
    case 404: return "HTTP/1.1 404 Not Found\r\n";
    case 405: return "HTTP/1.1 405 Method Not Allowed\r\n";
    case 416: return "HTTP/1.1 416 Range Not Satisfiable\r\n";
    case 431: return "HTTP/1.1 431 Request Header Fields Too Large\r\n";
    default: return "HTTP/1.1 500 Internal Server Error\r\n";
    }
}
}  // namespace

OfflineMapService::OfflineMapService(const QString& dataDir, QObject* parent)
    : OfflineMapService(std::make_shared<const sim::MapPlaces>(sim::MapPlaces::load(dataDir)), dataDir, parent) {}

// Without a readable offline-maps.json the version and every package list stay empty; a nationwide
// entry with no adcode is skipped by build and listJson.
OfflineMapService::OfflineMapService(std::shared_ptr<const sim::MapPlaces> places, const QString& dataDir,
                                     QObject* parent)
    : QObject(parent), m_places(std::move(places)) {
    const QString dir = dataDir.isEmpty() ? CityListService::defaultDataDir() : dataDir;
    QFile f(QDir(dir).filePath(QStringLiteral("offline-maps.json")));
    if (f.open(QIODevice::ReadOnly)) {
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        m_version = root.value(QLatin1String("version")).toString();
        const int minZoom = root.value(QLatin1String("minZoom")).toInt(10);
        const int maxZoom = root.value(QLatin1String("maxZoom")).toInt(15);
        m_nationwide = packageFrom(root.value(QLatin1String("nationwide")).toObject(), minZoom, maxZoom);
        for (const QJsonValue& m : root.value(QLatin1String("municipalities")).toArray())
            m_municipalities.append(packageFrom(m.toObject(), minZoom, maxZoom));
        for (const QJsonValue& pv : root.value(QLatin1String("provinces")).toArray()) {
            Province province;
            province.package = packageFrom(pv.toObject(), minZoom, maxZoom);
            for (const QJsonValue& c : pv.toObject().value(QLatin1String("cities")).toArray()) {
                province.cities.append(packageFrom(c.toObject(), minZoom, maxZoom));
                // A province's areas are its own plus every city's, so the province package covers
                // all its cities.
                province.package.areas += province.cities.last().areas;
            }
            m_provinces.append(province);
        }
    } else {
        std::fprintf(stderr, "trovu-sim: no offline-maps.json; the offline-map list is empty\n");
    }
    connect(&m_server, &QTcpServer::newConnection, this, &OfflineMapService::accept);
    // When the build future finishes, the requests parked during drawing are answered.
    connect(&m_buildWatcher, &QFutureWatcher<void>::finished, this, &OfflineMapService::serveParked);
}

quint16 OfflineMapService::listen(quint16 port) {
    // build starts only after a successful listen; a failed listen returns 0 and draws nothing.
    if (!m_server.listen(QHostAddress::LocalHost, port)) return 0;
    build();
    return m_server.serverPort();
}

OfflineMapService::~OfflineMapService() {
    *m_stop = true;   // packages not yet drawn are left out: the program is ending
    // Blocking here is needed because the workers hold raw pointers to this object's packages and
    // renderer.
    m_build.waitForFinished();
}

void OfflineMapService::build() {
    // Runs once; later calls from waitBuilt or packageBytes return at once.
    if (m_building) return;
    m_building = true;
    // The pointer list lives in a member because QtConcurrent::map works on the sequence in place,
    // so it must outlive this call.
    QList<Package*>& all = m_buildOrder;
    if (!m_nationwide.adcode.isEmpty()) all << &m_nationwide;
    for (Package& m : m_municipalities) all << &m;
    for (Province& p : m_provinces) {
        all << &p.package;
        for (Package& c : p.cities) all << &c;
    }
    // Plain values are copied into the lambda, so the workers touch no member other than the
    // packages and the renderer.
    const int zoomCap = m_zoomCap;
    const QString version = m_version;
    const sim::TileRenderer* renderer = &m_renderer;
    const std::shared_ptr<const std::atomic<bool>> stop = m_stop;
    // Each package on a thread of the service's own pool (never the global one, which the
    // program's other work shares); only that thread touches its package until done.
    m_build = QtConcurrent::map(&m_buildPool, all, [zoomCap, version, renderer, stop](Package* p) {
        if (*stop) return;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("package.mbtiles"));
        QString error;
        // The cap lowers the top zoom and the bottom zoom is clamped to it: a package of zooms
        // 10..15 with a cap of 8 draws only zoom 8.
        const int maxZoom = std::min(p->maxZoom, zoomCap);
        if (!sim::MBTilesWriter::write(path, *renderer, p->areas, std::min(p->minZoom, maxZoom), maxZoom, p->name,
                                       version, &error, stop.get())) {
            // A failure after stopping is silent; any other leaves the package without bytes, so
            // with no Fault entry it answers 404 and is listed with size 0 and an empty digest.
            if (*stop) return;
            std::fprintf(stderr, "trovu-sim: offline package %s not built: %s\n", qPrintable(p->adcode),
                         qPrintable(error));
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return;
        // Written only by this worker; the main thread reads bytes and sha256 only once the build
        // has finished, through waitBuilt or the parked path.
        p->bytes = file.readAll();
        p->sha256 = QString::fromLatin1(QCryptographicHash::hash(p->bytes, QCryptographicHash::Sha256).toHex());
    });
    m_buildWatcher.setFuture(m_build);
}

// Blocks the calling thread until every package is drawn, starting the build if listen has not.
void OfflineMapService::waitBuilt() {
    build();
    m_build.waitForFinished();
}

void OfflineMapService::serveParked() {
    // The parked list is taken and emptied first; a socket deleted while waiting is skipped
    // through its null QPointer.
    const auto parked = std::exchange(m_parked, {});
    for (const auto& [socket, head] : parked)
        if (socket) serve(socket, head);
}

// Searched in the order nationwide, municipalities, then each province and its cities; the first
// matching adcode wins.
OfflineMapService::Package* OfflineMapService::find(const QString& adcode) {
    if (m_nationwide.adcode == adcode) return &m_nationwide;
    for (Package& m : m_municipalities)
        if (m.adcode == adcode) return &m;
    for (Province& p : m_provinces) {
        if (p.package.adcode == adcode) return &p.package;
        for (Package& c : p.cities)
            if (c.adcode == adcode) return &c;
    }
    return nullptr;
}

QByteArray OfflineMapService::packageBytes(const QString& adcode) {
    waitBuilt();
    const Package* p = find(adcode);
    return p ? p->bytes : QByteArray();
}

// Waits for the build, then chooses: the Fault entry's own bytes first, then the endless package
// (made once and cached), else the drawn bytes.
QByteArray OfflineMapService::bytesOf(Package& p) {
    (void)packageBytes(p.adcode);
    if (const QByteArray own = m_faults.value(p.adcode).packageBytes; !own.isEmpty()) return own;
    if (m_faults.value(p.adcode).endlessTiles) {
        if (m_endless.isEmpty()) m_endless = sim::endlessPackage();
        return m_endless;
    }
    return p.bytes;
}

QJsonObject OfflineMapService::itemJson(Package& p) {
    const Fault fault = m_faults.value(p.adcode);
    const QByteArray bytes = bytesOf(p);
    // The digest is recomputed only when the served bytes are not the drawn ones; wrongDigest then
    // hashes the hex digest text itself, giving a different 64-digit hex value.
    QString digest = fault.endlessTiles || !fault.packageBytes.isEmpty()
                         ? QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())
                         : p.sha256;
    if (m_faults.value(p.adcode).wrongDigest && !digest.isEmpty())
        digest = QString::fromLatin1(QCryptographicHash::hash(digest.toLatin1(), QCryptographicHash::Sha256).toHex());
    // A positive streamBytes is announced as the size instead of the real byte count.
    return QJsonObject{{"name", p.name},          {"adcode", p.adcode}, {"cityCode", p.cityCode},
                       {"pinyin", p.pinyin},      {"jianpin", p.jianpin},
                       {"size", double(fault.streamBytes > 0 ? fault.streamBytes : bytes.size())},
                       {"sha256", digest}};
}

// Each itemJson call waits for the build, so the list always describes finished packages.
QByteArray OfflineMapService::listJson() {
    QJsonObject root{{"version", m_version}};
    if (!m_nationwide.adcode.isEmpty()) root.insert(QStringLiteral("nationwide"), itemJson(m_nationwide));
    QJsonArray municipalities;
    for (Package& m : m_municipalities) municipalities.append(itemJson(m));
    root.insert(QStringLiteral("municipalities"), municipalities);
    QJsonArray provinces;
    for (Province& p : m_provinces) {
        QJsonObject province = itemJson(p.package);
        QJsonArray cities;
        for (Package& c : p.cities) cities.append(itemJson(c));
        province.insert(QStringLiteral("cities"), cities);
        provinces.append(province);
    }
    root.insert(QStringLiteral("provinces"), provinces);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Each connection gets a single-shot idle timer that aborts it, restarted on every read; sockets
// are children of the service and deleted after disconnecting.
void OfflineMapService::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        idle->start(kIdleMs);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, idle] {
            // Once a reply has begun, further incoming data is ignored.
            if (socket->property("answered").toBool()) return;
            idle->start(kIdleMs);
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            const qsizetype end = head.indexOf("\r\n\r\n");
            // The head builds up in a socket property until the blank line arrives; up to
            // kMaxHeaderBytes may be held without one.
            if (end < 0 && head.size() <= kMaxHeaderBytes) {
                socket->setProperty("head", head);
                return;
            }
            socket->setProperty("answered", true);
            // Too many bytes with no blank line, or a blank line found past kMaxHeaderBytes, both
            // get 431.
            if (end < 0 || end > kMaxHeaderBytes) {
                socket->write(statusLine(431) + "Content-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            // The idle timer is stopped so a parked request is not aborted while waiting; only the
            // head up to the blank line is kept.
            if (!m_build.isFinished()) {   // the packages are still being drawn
                idle->stop();
                m_parked.append({QPointer<QTcpSocket>(socket), head.left(end)});
                return;
            }
            serve(socket, head.left(end));
        });
    }
}

// m_requests counts every head served, bad requests included.
void OfflineMapService::serve(QTcpSocket* socket, const QByteArray& head) {
    ++m_requests;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    auto reply = [socket](int status, const QByteArray& type = {}) {
        socket->write(statusLine(status) + (type.isEmpty() ? QByteArray() : "Content-Type: " + type + "\r\n") +
                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    };
    // The request line must split into exactly three space-separated parts; lines are split on
    // '\n' and trimmed, which drops the '\r'.
    if (request.size() != 3) return reply(400);
    if (request.at(0) != "GET") return reply(405);
    QByteArray range;
    // Header names match case-insensitively, and the last Range header wins.
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "range") range = line.mid(colon + 1).trimmed();
    }
    const QString path = QString::fromLatin1(request.at(1));
    if (path == QLatin1String("/offline/list.json")) {
        const QByteArray body = listJson();
        socket->write(statusLine(200) + "Content-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        return;
    }
    static const QRegularExpression kPackage(QStringLiteral("^/offline/packages/(\\d{6})\\.mbtiles$"));
    const auto match = kPackage.match(path);
    // Only six-digit adcodes match; an unknown one, or a package with no bytes, answers 404.
    Package* package = match.hasMatch() ? find(match.captured(1)) : nullptr;
    const QByteArray bytes = package ? bytesOf(*package) : QByteArray();
    if (bytes.isEmpty()) return reply(404);
    const Fault fault = m_faults.value(match.captured(1));
    // streamBytes plus extraBytes are announced and sent as 200 whatever the Range asked.
    if (fault.streamBytes > 0) {   // filler, whatever the range asked
        socket->write(statusLine(200) + "Content-Type: application/octet-stream\r\nContent-Length: " +
                      QByteArray::number(fault.streamBytes + fault.extraBytes) + "\r\nConnection: close\r\n\r\n");
        stream(socket, fault.streamBytes + fault.extraBytes);
        return;
    }
    qint64 from = 0, to = bytes.size() - 1;
    int status = 200;
    if (!range.isEmpty()) {
        // Every Range value received is recorded, whether it parses or not.
        m_ranges << QString::fromLatin1(range);
        // Only bytes=FROM- or bytes=FROM-TO is accepted, so suffix ranges like bytes=-500 and
        // range lists answer 400. TO is clamped to the last byte: with 1000 bytes, bytes=900-5000
        // serves 900..999 as 206 with Content-Range bytes 900-999/1000.
        static const QRegularExpression kRange(QStringLiteral("^bytes=(\\d{1,15})-(\\d{0,15})$"));
        const auto r = kRange.match(QString::fromLatin1(range));
        if (!r.hasMatch()) return reply(400);
        from = r.captured(1).toLongLong();
        if (!r.captured(2).isEmpty()) to = std::min<qint64>(to, r.captured(2).toLongLong());
        // A start at or past the end, or after the clamped end, answers 416 with the total size.
        if (from >= bytes.size() || from > to) {
            socket->write(statusLine(416) + "Content-Range: bytes */" + QByteArray::number(bytes.size()) +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        status = 206;
    }
    const QByteArray body = bytes.mid(from, to - from + 1);
    QByteArray header = statusLine(status) + "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\n";
    if (status == 206)
        header += "Content-Range: bytes " + QByteArray::number(from) + "-" + QByteArray::number(to) + "/" +
                  QByteArray::number(bytes.size()) + "\r\n";
    header += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(header);
    sendBody(socket, body, fault);
}

// A negative dropAfterBytes sends everything; a value below the body size cuts the body there and
// aborts after flushing, so the client gets fewer bytes than Content-Length: a 1000-byte body with
// dropAfterBytes 300 sends 300 bytes, then aborts.
void OfflineMapService::sendBody(QTcpSocket* socket, const QByteArray& body, const Fault& fault) {
    const QByteArray sent = fault.dropAfterBytes >= 0 ? body.left(fault.dropAfterBytes) : body;
    const bool drop = fault.dropAfterBytes >= 0 && fault.dropAfterBytes < body.size();
    if (fault.bytesPerTick <= 0) {
        socket->write(sent);
        if (drop) {
            socket->flush();
            socket->abort();
        } else {
            socket->disconnectFromHost();
        }
        return;
    }
    // With bytesPerTick set, a timer writes that many bytes every 20 ms, so 1000 bytes at 100 per
    // tick take ten ticks, about 200 ms; the offset sits behind a shared pointer because the
    // lambda's captured copies are const.
    auto* ticker = new QTimer(socket);
    auto offset = std::make_shared<qint64>(0);
    connect(ticker, &QTimer::timeout, socket, [socket, ticker, sent, offset, drop, step = fault.bytesPerTick] {
        socket->write(sent.mid(*offset, step));
        *offset += step;
        if (*offset < sent.size()) return;
        ticker->stop();
        if (drop) {
            socket->flush();
            socket->abort();
        } else {
            socket->disconnectFromHost();
        }
    });
    ticker->start(20);
}

void OfflineMapService::stream(QTcpSocket* socket, qint64 bytes) {
    // A chunk more whenever the connection has taken the last: fast, and never held here.
    static const QByteArray kChunk(1 << 16, 'x');
    // left counts bytes still to queue, and each top-up keeps under one chunk buffered: 150000
    // bytes go as 65536, then 65536 and 18928 as earlier writes drain, and the socket disconnects
    // once left is 0 and nothing is buffered.
    auto left = std::make_shared<qint64>(bytes);
    auto more = [socket, left] {
        while (*left > 0 && socket->bytesToWrite() < kChunk.size()) {
            const qint64 n = std::min<qint64>(*left, kChunk.size());
            socket->write(kChunk.constData(), n);
            *left -= n;
        }
        if (*left == 0 && socket->bytesToWrite() == 0) socket->disconnectFromHost();
    };
    // m_streamed adds up the bytes every streaming socket reports written.
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, more](qint64 written) {
        m_streamed += written;
        more();
    });
    more();
}
