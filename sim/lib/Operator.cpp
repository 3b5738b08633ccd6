/*
 * Builds the simulated operator in two steps. create() runs the private constructor, which reads
 * the transit network and map places once when any part needs them, shares them with every service
 * and registers the bus handlers; create() then adds the card services, which need the settings
 * files. listen() then starts the listeners in a fixed order: the web host, card services, bus
 * server, city list, map search, tiles, offline maps and user centre. After that, appArguments()
 * names only the services that got a port.
 */
#include "sim/lib/Operator.h"

#include "sim/lib/BusHandlers.h"
#include "sim/lib/CardHandlers.h"
#include "sim/lib/CardKeys.h"
#include "sim/lib/DataflowHandlers.h"
#include "sim/lib/JourneyPlanner.h"
#include "sim/lib/NearbyHandlers.h"
#include "sim/lib/NewsHandlers.h"
#include "sim/lib/QrCodeImage.h"
#include "sim/lib/RealtimeHandlers.h"
#include "sim/lib/VersionHandlers.h"

#include "protocol/CardSettings.h"

#include <QtConcurrent/QtConcurrentRun>

namespace sim {

std::unique_ptr<Operator> Operator::create(Options options, QString* error) {
    // The constructor is private, so std::make_unique cannot reach it and the object is built with
    // new.
    std::unique_ptr<Operator> op(new Operator(std::move(options)));
    if (op->has(Cards)) {
        const auto card = CardSettings::loadDefault();
        const auto keys = CardKeys::loadDefault();
        // Both files are needed; if either is missing, the whole operator is refused rather than
        // just the card part.
        if (!card || !keys) {
            if (error) *error = QStringLiteral("no card settings (card.json) or card keys (card-keys.json)");
            return nullptr;
        }
        // The bracelets and the top-up service get the same purse keys. The handlers go onto the
        // bus before it listens, so no command arrives without them.
        op->m_bracelets = std::make_unique<BraceletService>(keys->purseLoadKey, keys->purseTacKey, card->cardPin);
        CardHandlers::registerCardHandlers(*op->m_bus, *op->m_bracelets);
        op->m_topUp = std::make_unique<TopUpService>(card->topUpSecret, keys->purseLoadKey, keys->purseTacKey);
        // This port is tried only when usualPorts is set (see usual()).
        op->m_topUpPort = static_cast<quint16>(card->topUpPort);
    }
    return op;
}

Operator::Operator(Options options) : m_options(std::move(options)) {
    const QString& dir = m_options.dataDir;
    // The bus server is built whatever the parts say; the other handlers and services are attached
    // to it afterwards.
    m_bus = std::make_unique<BusServer>(m_options.signText);
    m_bus->setEncryptReplies(m_options.encryptReplies);
    BusHandlers::registerBasicHandlers(*m_bus);
    // Missing lists only add a warning; the bus still answers its other commands.
    if (!VersionHandlers::registerVersionHandlers(*m_bus, dir))
        m_warnings << QStringLiteral("no stop and line lists (local-lists.json)");
    DataflowHandlers::registerDataflowHandlers(*m_bus);
    // The stops and lines, read once for the live arrivals, the map's places and the planner.
    if (has(Live) || has(MapSearch) || has(Tiles) || has(OfflineMaps)) {
        // When loading fails, an empty network is shared, so the services that hold it still get a
        // non-null pointer. The warning is raised only when live arrivals depend on it.
        auto loaded = TransitNetwork::load(dir);
        if (!loaded && has(Live))
            m_warnings << QStringLiteral("no line data (realtime-lines.json); live arrivals answer nothing found");
        m_network = std::make_shared<const TransitNetwork>(loaded ? std::move(*loaded) : TransitNetwork{});
    }
    // The map's places and streets, read once for the search, the walks and both tile servers.
    if (has(Live) || has(MapSearch) || has(Tiles) || has(OfflineMaps))
        m_places = std::make_shared<const MapPlaces>(MapPlaces::load(dir, nullptr, m_network.get()));
    if (has(Live)) {
        RealtimeHandlers::registerRealtimeHandlers(*m_bus, m_network);
        NearbyHandlers::registerNearbyHandlers(*m_bus, m_network);
        // Journeys walk the map search's streets; 福州 answers as an older server would.
        JourneyHandlers::registerJourneyHandler(*m_bus, std::make_shared<const JourneyPlanner>(m_network, m_places.get()),
                                                {QStringLiteral("TrovuFZ")});
    }
    if (has(MapSearch)) m_mapSearch = std::make_unique<MapSearchService>(m_places, dir);
    if (has(Tiles)) m_tiles = std::make_unique<TileService>(m_places);
    if (has(OfflineMaps)) m_offlineMaps = std::make_unique<OfflineMapService>(m_places, dir);
    if (has(WebAndNews)) m_web = std::make_unique<WebHost>(dir);
    if (has(Feedback)) m_feedback = std::make_unique<FeedbackHandlers>(*m_bus);
    if (has(UserCenter)) m_userCenter = std::make_unique<UserCenterService>();
}

Operator::~Operator() = default;

bool Operator::listen(QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    // The operator's web pages first: news items link to them.
    if (m_web) {
        // A web host that cannot listen only warns, and the news handlers are registered with
        // whatever bases it reports.
        if (!m_web->listen(usual(WebHost::kDefaultPort), usual(WebHost::kDefaultOtherPort)))
            m_warnings << QStringLiteral("web host cannot listen on 127.0.0.1");
        if (!NewsHandlers::registerNewsHandlers(*m_bus, m_web->base(), m_web->otherBase(), m_options.dataDir))
            m_warnings << QStringLiteral("no news data (news.json); news answers empty lists");
    }
    // Card services: the bracelets, and the top-up service on its usual port.
    if (m_bracelets && (m_bracelets->listen(0) == 0 ||
                        (m_topUp->listen(usual(m_topUpPort)) == 0 && m_topUp->listen(0) == 0)))
        return fail(QStringLiteral("card services cannot listen on 127.0.0.1"));
    // Port 0 takes any free port. Without the bus there is nothing to run, so failure is returned.
    if (m_bus->listen(m_options.busPort) == 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(m_options.busPort));
    // The city-list download host names the bus server's address.
    if (has(CityList)) {
        // The city list is built here rather than in the constructor because it needs the bus
        // port, which is known only after the bus listens.
        m_cityList = std::make_unique<CityListService>(QStringLiteral("127.0.0.1"), m_bus->port(), m_options.dataDir);
        if (m_web && m_web->port() != 0) m_cityList->setWebBase(m_web->base());
        if (m_cityList->listen(usual(CityListService::kDefaultPort)) == 0 && m_cityList->listen(0) == 0)
            m_warnings << QStringLiteral("city list host cannot listen on 127.0.0.1");
    }
    // The map search gets one try on its configured port, with no fallback.
    if (m_mapSearch && m_mapSearch->listen(m_options.mapSearchPort) == 0)
        return fail(QStringLiteral("cannot start the map search on 127.0.0.1:%1").arg(m_options.mapSearchPort));
    if (m_tiles && m_tiles->listen(usual(TileService::kDefaultPort)) == 0 && m_tiles->listen(0) == 0)
        m_warnings << QStringLiteral("the tile server cannot listen on 127.0.0.1");
    if (m_offlineMaps && m_offlineMaps->listen(usual(OfflineMapService::kDefaultPort)) == 0 && m_offlineMaps->listen(0) == 0)
        m_warnings << QStringLiteral("the offline-map server cannot listen on 127.0.0.1");
    if (m_userCenter && m_userCenter->listen(usual(UserCenterService::kDefaultPort)) == 0 && m_userCenter->listen(0) == 0)
        m_warnings << QStringLiteral("user centre cannot listen on 127.0.0.1");
    // Succeeds even when some optional services only added warnings.
    return true;
}

QStringList Operator::appArguments() const {
    QStringList args;
    const auto add = [&args](const char* flag, const QString& value) { args << QString::fromLatin1(flag) << value; };
    // Services whose port is 0 failed to listen and are left out. The bus, the map search and the
    // card pair are added whenever they exist.
    if (m_cityList && m_cityList->port() != 0) add("--city-list", QStringLiteral("127.0.0.1:%1").arg(m_cityList->port()));
    add("--bus-server", QStringLiteral("127.0.0.1:%1").arg(m_bus->port()));
    if (m_mapSearch) add("--map-search", QStringLiteral("127.0.0.1:%1").arg(m_mapSearch->port()));
    if (m_tiles && m_tiles->port() != 0) add("--map-tiles", m_tiles->urlTemplate());
    if (m_offlineMaps && m_offlineMaps->port() != 0) add("--offline-maps", m_offlineMaps->address());
    if (m_userCenter && m_userCenter->port() != 0) add("--user-center", QStringLiteral("127.0.0.1:%1").arg(m_userCenter->port()));
    if (m_web && m_web->port() != 0) add("--web-host", QStringLiteral("127.0.0.1:%1").arg(m_web->port()));
    if (m_bracelets) {
        add("--bracelet", QStringLiteral("127.0.0.1:%1").arg(m_bracelets->port()));
        add("--top-up", QStringLiteral("127.0.0.1:%1").arg(m_topUp->port()));
    }
    return args;
}

QFuture<QStringList> Operator::writeDemoFrames(const QString& dir) const {
    // The texts name the web hosts: copied for the worker, which touches nothing of this object.
    const QString operatorBase = m_web ? m_web->base() : QString();
    const QString otherBase = m_web ? m_web->otherBase() : QString();
    // QtConcurrent::run uses the global thread pool; the future yields the files written.
    return QtConcurrent::run([dir, operatorBase, otherBase] { return QrCodeImage::writeDemoFrames(dir, operatorBase, otherBase); });
}

}  // namespace sim
