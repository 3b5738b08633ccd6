// The simulated operator: serves the bus server (and later the other services) on loopback.
#include "sim/lib/BraceletService.h"
#include "sim/lib/CardKeys.h"
#include "sim/lib/QuitOnSignal.h"
#include "sim/lib/BusHandlers.h"
#include "sim/lib/CardHandlers.h"
#include "sim/lib/FeedbackHandlers.h"
#include "sim/lib/TopUpService.h"
#include "sim/lib/BusServer.h"
#include "sim/lib/CityListService.h"
#include "sim/lib/DataflowHandlers.h"
#include "sim/lib/JourneyPlanner.h"
#include "sim/lib/MapSearchService.h"
#include "sim/lib/NearbyHandlers.h"
#include "sim/lib/NewsHandlers.h"
#include "sim/lib/RealtimeHandlers.h"
#include "sim/lib/OfflineMapService.h"
#include "sim/lib/QrCodeImage.h"
#include "sim/lib/TileService.h"
#include "sim/lib/UserCenterService.h"
#include "sim/lib/VersionHandlers.h"
#include "sim/lib/WebHost.h"

#include "protocol/CardSettings.h"
#include "protocol/ProtocolSettings.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    // The tile server draws text: a GUI application, without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // SIGTERM (as run.sh stops it) and SIGINT end the loop: main() returns and cleans up.
    const QuitOnSignal quitOnSignal;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated bus operator on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Bus server port (0: any free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption printPorts(
        QStringLiteral("print-ports"),
        QStringLiteral("Once listening, print one line of the application's arguments (--city-list, --bus-server, ...)."));
    const QCommandLineOption settingsOption(QStringLiteral("protocol-settings"), QStringLiteral("Protocol settings file."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption mapSearchPortOption(QStringLiteral("mapsearch-port"),
                                                 QStringLiteral("Map search port (0: any free one)."), QStringLiteral("N"),
                                                 QStringLiteral("0"));
    const QCommandLineOption encryptOption(
        QStringLiteral("encrypt-replies"),
        QStringLiteral("Encrypt the bus server's replies to requests that send \"aversion: 1.0\"."));
    parser.addOptions({portOption, printPorts, settingsOption, mapSearchPortOption, encryptOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "trovu-sim: bad port\n");
        return 2;
    }
    const QString path = parser.isSet(settingsOption) ? parser.value(settingsOption) : ProtocolSettings::defaultPath();
    QString error;
    const auto settings = ProtocolSettings::load(path, &error);
    if (!settings) {
        std::fprintf(stderr, "trovu-sim: %s\n", qPrintable(error));
        return 2;
    }

    BusServer bus(settings->signText);
    bus.setEncryptReplies(parser.isSet(encryptOption));
    BusHandlers::registerBasicHandlers(bus);
    VersionHandlers::registerVersionHandlers(bus);
    DataflowHandlers::registerDataflowHandlers(bus);
    // The stops and lines, read once for the live arrivals, the map search and the planner.
    const auto loaded = sim::TransitNetwork::load();
    if (!loaded)
        std::fprintf(stderr, "trovu-sim: no line data (realtime-lines.json); live arrivals answer nothing found\n");
    const auto network = std::make_shared<const sim::TransitNetwork>(loaded.value_or(sim::TransitNetwork{}));
    RealtimeHandlers::registerRealtimeHandlers(bus, network);
    NearbyHandlers::registerNearbyHandlers(bus, network);   // nearby stops (130) from the same stops
    // The operator's web pages (and a host that is not the operator's); news items link to them.
    WebHost web;
    if (!web.listen(WebHost::kDefaultPort, WebHost::kDefaultOtherPort))
        std::fprintf(stderr, "trovu-sim: web host cannot listen on 127.0.0.1\n");
    if (!NewsHandlers::registerNewsHandlers(bus, web.base(), web.otherBase()))
        std::fprintf(stderr, "trovu-sim: no news data (news.json); news answers empty lists\n");
    // Card services: the bracelets' purse cards (also behind commands 180 and 181), the top-up
    // service on its usual port (any free one when taken), feedback per sender.
    const auto card = CardSettings::loadDefault();
    const auto keys = CardKeys::loadDefault();
    if (!card || !keys) return 2;
    BraceletService bracelets(keys->purseLoadKey, keys->purseTacKey, card->cardPin);
    CardHandlers::registerCardHandlers(bus, bracelets);
    FeedbackHandlers feedback(bus);
    TopUpService topUp(card->topUpSecret, keys->purseLoadKey, keys->purseTacKey);
    if (bracelets.listen(0) == 0 || (topUp.listen(static_cast<quint16>(card->topUpPort)) == 0 && topUp.listen(0) == 0)) {
        std::fprintf(stderr, "trovu-sim: card services cannot listen on 127.0.0.1\n");
        return 1;
    }
    if (bus.listen(static_cast<quint16>(port)) == 0) {
        std::fprintf(stderr, "trovu-sim: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // The city-list download host, on the port the shipped edition settings name.
    // When that port is taken, any free one: the printed arguments name it.
    CityListService cityList(QStringLiteral("127.0.0.1"), bus.port());
    if (cityList.listen(CityListService::kDefaultPort) == 0 && cityList.listen(0) == 0)
        std::fprintf(stderr, "trovu-sim: city list host cannot listen on 127.0.0.1\n");
    const uint mapSearchPort = parser.value(mapSearchPortOption).toUInt(&portOk);
    MapSearchService mapSearch({}, nullptr, network.get());
    // Journeys walk the map search's streets; 福州 answers as an older server would.
    JourneyHandlers::registerJourneyHandler(bus, std::make_shared<const sim::JourneyPlanner>(network, &mapSearch.places()),
                                            {QStringLiteral("TrovuFZ")});
    if (!portOk || mapSearchPort > 65535 || mapSearch.listen(static_cast<quint16>(mapSearchPort)) == 0) {
        std::fprintf(stderr, "trovu-sim: cannot start the map search on 127.0.0.1:%u\n", mapSearchPort);
        return 1;
    }
    TileService tiles;
    if (tiles.listen(TileService::kDefaultPort) == 0 && tiles.listen(0) == 0)
        std::fprintf(stderr, "trovu-sim: the tile server cannot listen on 127.0.0.1\n");
    OfflineMapService offlineMaps;
    if (offlineMaps.listen(OfflineMapService::kDefaultPort) == 0 && offlineMaps.listen(0) == 0)
        std::fprintf(stderr, "trovu-sim: the offline-map server cannot listen on 127.0.0.1\n");
    // The user centre on its usual port 8099, else any free one (named in the printed arguments).
    UserCenterService userCenter;
    if (userCenter.listen(UserCenterService::kDefaultPort) == 0 && userCenter.listen(0) == 0)
        std::fprintf(stderr, "trovu-sim: user centre cannot listen on 127.0.0.1\n");
    // The demo camera's pictures: QR codes of a stop, an operator page, another host's page, a text.
    QTemporaryDir frameDir;
    const QStringList cameraFrames =
        frameDir.isValid() ? sim::QrCodeImage::writeDemoFrames(frameDir.path(), web.base(), web.otherBase()) : QStringList();
    if (parser.isSet(printPorts)) {
        // One line of the application's arguments (scripts/run.sh passes it on); a new
        // service adds its own flag here.
        QStringList args;
        if (cityList.port() != 0) args << QStringLiteral("--city-list 127.0.0.1:%1").arg(cityList.port());
        args << QStringLiteral("--bus-server 127.0.0.1:%1").arg(bus.port());
        args << QStringLiteral("--map-search 127.0.0.1:%1").arg(mapSearch.port());
        if (tiles.port() != 0) args << QStringLiteral("--map-tiles %1").arg(tiles.urlTemplate());
        if (offlineMaps.port() != 0) args << QStringLiteral("--offline-maps %1").arg(offlineMaps.address());
        if (!cameraFrames.isEmpty()) args << QStringLiteral("--camera-frames %1").arg(frameDir.path());
        if (userCenter.port() != 0) args << QStringLiteral("--user-center 127.0.0.1:%1").arg(userCenter.port());
        if (web.port() != 0) args << QStringLiteral("--web-host 127.0.0.1:%1").arg(web.port());
        args << QStringLiteral("--bracelet 127.0.0.1:%1 --top-up 127.0.0.1:%2").arg(bracelets.port()).arg(topUp.port());
        std::printf("%s\n", qPrintable(args.join(QLatin1Char(' '))));
        std::fflush(stdout);
    }
    return app.exec();
}
