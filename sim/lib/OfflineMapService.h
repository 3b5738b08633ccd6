#pragma once
// The simulated offline-map store on 127.0.0.1: a plain HTTP/1.1 server (one request per
// connection) with
//   GET /offline/list.json                  the package list (version, nationwide package,
//                                           municipalities, provinces with their cities; each
//                                           item's name, codes, romanised names, size, SHA-256)
//   GET /offline/packages/<adcode>.mbtiles  a package, with Content-Length and byte ranges
//                                           ("Range: bytes=N-" answers 206, past the end 416)
// Packages are MBTiles files drawn by TileRenderer from sim/data/offline-maps.json, built side
// by side on the service's own threads when the server starts listening (requests wait for
// them; no task of the build waits on a thread pool) and kept
// in memory. Faults per package for tests: a transfer dropped after some
// bytes, a wrong digest in the list, a slow transfer, a package whose tiles never read, a
// stream of filler longer than announced, a file of the test's own; the version can be moved on. Requests
// are capped at 8 KiB of header and 10 s of idling. Main thread only.
#include "sim/lib/MBTilesWriter.h"
#include "sim/lib/MapPlaces.h"
#include "sim/lib/TileRenderer.h"

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QThreadPool>

#include <atomic>
#include <memory>

class QTcpSocket;

class OfflineMapService : public QObject {
public:
    static constexpr quint16 kDefaultPort = 18096;
    static constexpr qsizetype kMaxHeaderBytes = 8192;
    static constexpr int kIdleMs = 10000;

    struct Fault {
        qint64 dropAfterBytes = -1;   // close the connection after this many body bytes
        bool wrongDigest = false;     // the list names another digest
        int bytesPerTick = 0;         // send this many bytes every 20 ms
        bool endlessTiles = false;    // the package is one whose tiles query never ends (size, digest true)
        qint64 streamBytes = 0;       // the package is this many filler bytes, sent as fast as taken
        qint64 extraBytes = 0;        // and this many more than that (the list announces streamBytes)
        QByteArray packageBytes = {};   // the package is this file instead (size and digest true)
    };

    struct Package {
        QString adcode;
        QString name;
        QString cityCode;
        QString pinyin;
        QString jianpin;
        QList<sim::MapArea> areas;
        int minZoom = 10;
        int maxZoom = 15;
        QByteArray bytes;   // built on first use
        QString sha256;
    };

    // dataDir: the folder with offline-maps.json, map-search.json and map-pois.json (empty: sim/data).
    explicit OfflineMapService(const QString& dataDir = {}, QObject* parent = nullptr);
    // Draws the places already loaded (the simulated operator shares one set).
    explicit OfflineMapService(std::shared_ptr<const sim::MapPlaces> places, const QString& dataDir = {},
                               QObject* parent = nullptr);
    // Waits for a build still running: its threads draw with this service's renderer.
    ~OfflineMapService() override;

    // Caps every package's zoom (tests: small packages). Call before listen().
    void setMaxZoom(int zoom) { m_zoomCap = zoom; }
    quint16 listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    void setFault(const QString& adcode, Fault fault) { m_faults.insert(adcode, fault); }
    void clearFaults() { m_faults.clear(); }
    void setVersion(const QString& version) { m_version = version; }
    [[nodiscard]] QString version() const { return m_version; }

    // Starts building the packages (listen() does); waitBuilt() blocks until they are.
    void build();
    void waitBuilt();
    [[nodiscard]] bool isBuilt() const { return m_building && m_build.isFinished(); }
    [[nodiscard]] QByteArray listJson();
    // A package's file (built when first asked); empty for an unknown code.
    [[nodiscard]] QByteArray packageBytes(const QString& adcode);
    [[nodiscard]] int requestCount() const { return m_requests; }
    [[nodiscard]] QStringList rangesAsked() const { return m_ranges; }
    // Filler bytes handed to the connections so far.
    [[nodiscard]] qint64 streamedBytes() const { return m_streamed; }

private:
    void accept();
    void serveParked();
    void serve(QTcpSocket* socket, const QByteArray& head);
    void sendBody(QTcpSocket* socket, const QByteArray& body, const Fault& fault);
    void stream(QTcpSocket* socket, qint64 bytes);
    [[nodiscard]] QByteArray bytesOf(Package& package);
    Package* find(const QString& adcode);
    QJsonObject itemJson(Package& package);

    QTcpServer m_server;
    std::shared_ptr<const sim::MapPlaces> m_places;
    sim::TileRenderer m_renderer{*m_places};
    QString m_version;
    int m_zoomCap = 19;
    Package m_nationwide;
    QList<Package> m_municipalities;
    struct Province {
        Package package;
        QList<Package> cities;
    };
    QList<Province> m_provinces;
    QHash<QString, Fault> m_faults;
    QList<Package*> m_buildOrder;   // what the build draws (it maps over this list in place)
    QThreadPool m_buildPool;   // the build's threads; outlives m_build's tasks (the destructor waits)
    QFuture<void> m_build;
    QFutureWatcher<void> m_buildWatcher;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);   // set on destruction
    bool m_building = false;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_parked;   // requests waiting for the build
    int m_requests = 0;
    QStringList m_ranges;
    QByteArray m_endless;   // made when first served
    qint64 m_streamed = 0;
};
