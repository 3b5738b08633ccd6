#pragma once
// The simulated map's tile server on 127.0.0.1: GET /tiles/{z}/{x}/{y}.png answers a
// 256-pixel PNG drawn by TileRenderer (404 for a tile outside the world or the zooms drawn).
// Drawn tiles are kept in memory. Main thread only.
#include "sim/lib/MapPlaces.h"
#include "sim/lib/TileRenderer.h"

#include <QByteArray>
#include <QCache>
#include <QHttpServer>
#include <QObject>
#include <QString>

#include <memory>

class TileService : public QObject {
public:
    static constexpr quint16 kDefaultPort = 18095;

    // dataDir: the folder with map-search.json and map-pois.json (empty: sim/data).
    explicit TileService(const QString& dataDir = {}, QObject* parent = nullptr);
    // Draws the places already loaded (the simulated operator shares one set).
    explicit TileService(std::shared_ptr<const sim::MapPlaces> places, QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: an ephemeral one). Returns the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_port; }
    // The application's address template for this server.
    [[nodiscard]] QString urlTemplate() const;
    [[nodiscard]] int requestCount() const { return m_requests; }
    // A tile's PNG (drawn once, then from memory); empty for a tile not drawn.
    [[nodiscard]] QByteArray tilePng(int z, int x, int y);
    [[nodiscard]] const sim::MapPlaces& places() const { return *m_places; }

private:
    QHttpServer m_server;
    std::shared_ptr<const sim::MapPlaces> m_places;
    sim::TileRenderer m_renderer{*m_places};
    QCache<quint64, QByteArray> m_cache{4096};
    quint16 m_port = 0;
    int m_requests = 0;
};
