/*
 * Turns the program's arguments into checked options, applies them to the process-wide services,
 * starts the application object and can run a timed start-up self-test. parse() only reads and
 * validates. applySettings(), reached through start(), claims the documents directory and points
 * resources, edition settings and network services at their addresses; on bad input it refuses
 * start-up with a logged reason. start() registers the screens and the launch screen and installs
 * the input and font helpers. It then makes the AppDelegate and, with --bus-server, puts a context
 * in front of its request context before the launch sequence runs.
 */
#include "shell/AppWiring.h"

#include "shell/web/WebHostPolicy.h"
#include "platform/CardBraceletLink.h"
#include "platform/ui/WalletPayment.h"
#include "protocol/CardSettings.h"

#include "platform/BundleInfo.h"
#include "platform/DocumentStore.h"
#include "platform/DocumentsLock.h"
#include "platform/LocationSource.h"
#include "platform/Log.h"
#include "platform/MapSearch.h"
#include "platform/OfflineMapStore.h"
#include "platform/ui/AVCaptureDevice.h"
#include "platform/ui/InputClock.h"
#include "platform/ui/StalePressFilter.h"
#include "platform/ui/MapTileLayer.h"
#include "platform/ui/OfflineMapTiles.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "platform/ui/FontScale.h"
#include "platform/ui/KeyboardNotifier.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "protocol/HttpProcessorAddress.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/RequestContext.h"
#include "shell/AppDelegate.h"
#include "shell/EditionTable.h"
#include "shell/PluginCheck.h"
#include "shell/ServiceSettings.h"
#include "shell/SplashViewController.h"
#include "shell/menus/MenuScreens.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

#include <sys/resource.h>

namespace {
constexpr int kSimulatorWebPort = 18093;   // the simulator's web host when the port is free

// Sends every bus-server request to one host and port: each city's server and the nationwide
// one. Everything else comes from the application object's own context.
class ServerOverrideContext : public RequestContext {
public:
    // inner is not owned and must outlive this object; start() passes the context that is current
    // right after the application object is made.
    ServerOverrideContext(RequestContext* inner, QString host, quint16 port)
        : m_inner(inner), m_host(std::move(host)), m_port(port) {}

    QVariantMap currentCity() const override {
        QVariantMap city = m_inner->currentCity();
        if (!city.isEmpty()) {
            city.insert(QStringLiteral("trovuserverhostname"), m_host);
            city.insert(QStringLiteral("serverport"), QString::number(m_port));
        }
        return city;
    }
    QVariantMap user() const override { return m_inner->user(); }
    double currentLatReal() const override { return m_inner->currentLatReal(); }
    double currentLngReal() const override { return m_inner->currentLngReal(); }
    QStringList encryptSupportVersions() const override { return m_inner->encryptSupportVersions(); }
    // Copied afresh from the inner settings on each call and kept in a member, so the returned
    // reference outlives the call; only the nationwide host and port differ.
    const ProtocolSettings& protocolSettings() const override {
        m_settings = m_inner->protocolSettings();
        m_settings.nationwideHost = m_host;
        m_settings.nationwidePort = m_port;
        return m_settings;
    }
    QString appStoreIdentifier() const override { return m_inner->appStoreIdentifier(); }
    QString advertisingIdentifier() const override { return m_inner->advertisingIdentifier(); }

private:
    RequestContext* m_inner;
    QString m_host;
    quint16 m_port;
    mutable ProtocolSettings m_settings;
};

std::pair<QString, quint16> splitHostPort(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    return {text.left(colon), static_cast<quint16>(text.mid(colon + 1).toUInt())};
}

// Accepts exactly two comma-separated numbers, with spaces around each allowed. "31.23, 121.47"
// passes, while "91,0", "1,2,3" or "1" fail. The finiteness test keeps out any infinite or NaN
// reading before the range checks.
bool isPosition(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) return false;
    bool okLat = false, okLng = false;
    const double lat = parts[0].trimmed().toDouble(&okLat);
    const double lng = parts[1].trimmed().toDouble(&okLng);
    return okLat && okLng && std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90 && std::fabs(lng) <= 180;
}

}  // namespace

QString AppWiring::usage() {
    return QStringLiteral(
        "Usage: trovu [options]\n"
        "  --documents DIR        documents directory (default: per user)\n"
        "  --edition NAME         display name that selects the edition (default: Trovu)\n"
        "  --editions FILE        the editions' settings file (default: editions.json of the resources)\n"
        "  --resources DIR        the resources directory (default: $TROVU_RESOURCES, else resources/\n"
        "                         beside the program or above it, else ../share/trovu/resources)\n"
        "  --city-list HOST:PORT  host of the city-list download (default: the edition's address)\n"
        "  --bus-server HOST:PORT send every bus-server request there (default: each city's server)\n"
        "  --map-search HOST:PORT map search service (default: %1)\n"
        "  --bracelet HOST:PORT   the simulated bracelets (default: none found)\n"
        "  --top-up HOST:PORT     card top-up service (default: resources/card.json)\n"
        "  --map-tiles TEMPLATE   map tile address with {z}, {x} and {y}, or none (default: %2)\n"
        "  --offline-maps HOST:PORT offline-map packages (default: %3)\n"
        "  --camera-frames DIR    a camera that shows the PNG pictures of DIR in turn (default: no camera)\n"
        "  --position LAT,LNG     the device's position (device coordinates)\n"
        "  --user-center HOST:PORT user centre: sign-in, registration (default: 127.0.0.1:8099)\n"
        "  --carrier-number DIGITS carrier's service number for package applications (default: 10086)\n"
        "  --web-host HOST:PORT   a loopback web host whose pages get the script bridge\n"
        "  --tour DIR             walk launch, city choice and the main tabs, save PNGs in DIR, quit\n"
        "  --self-test            start, settle, print start-up time and memory, open a web page,\n"
        "                         load the sound module, quit (1 when any of it fails)\n"
        "  --self-test-start-only with --self-test: stop once settled (no web page, no sound module)\n"
        "  --no-launch-wait       open the main tabs without the launch picture's wait\n")
        .arg(QLatin1String(AppOptions::kDefaultMapSearch), QLatin1String(AppOptions::kDefaultMapTiles),
             QLatin1String(AppOptions::kDefaultOfflineMaps));
}

// The last colon splits host from port, and a host holding another colon is refused, so IPv6 forms
// never pass. Examples: ":80" fails on its empty host and "host" on its missing colon.
// "localhost:8080" passes when isSafeHost and parsePort accept its parts.
bool AppWiring::isHostPort(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return false;
    const QString host = text.left(colon);
    return !host.contains(QLatin1Char(':')) && HttpProcessorAddress::isSafeHost(host) &&
           HttpProcessorAddress::parsePort(text.mid(colon + 1)).has_value();
}

// Returns the options or, at the first bad value, nothing, with the reason put in *error when
// error is given. No setting is applied here.
std::optional<AppOptions> AppWiring::parse(const QStringList& arguments, QString* error) {
    QCommandLineParser parser;
    const QCommandLineOption documents(QStringLiteral("documents"), {}, QStringLiteral("DIR"));
    const QCommandLineOption edition(QStringLiteral("edition"), {}, QStringLiteral("NAME"));
    const QCommandLineOption editions(QStringLiteral("editions"), {}, QStringLiteral("FILE"));
    const QCommandLineOption resources(QStringLiteral("resources"), {}, QStringLiteral("DIR"));
    const QCommandLineOption cityList(QStringLiteral("city-list"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption busServer(QStringLiteral("bus-server"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption mapSearch(QStringLiteral("map-search"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption mapTiles(QStringLiteral("map-tiles"), {}, QStringLiteral("TEMPLATE"));
    const QCommandLineOption offlineMaps(QStringLiteral("offline-maps"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption cameraFrames(QStringLiteral("camera-frames"), {}, QStringLiteral("DIR"));
    const QCommandLineOption position(QStringLiteral("position"), {}, QStringLiteral("LAT,LNG"));
    const QCommandLineOption userCenter(QStringLiteral("user-center"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption carrierNumber(QStringLiteral("carrier-number"), {}, QStringLiteral("DIGITS"));
    const QCommandLineOption webHost(QStringLiteral("web-host"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption bracelet(QStringLiteral("bracelet"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption topUp(QStringLiteral("top-up"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption tour(QStringLiteral("tour"), {}, QStringLiteral("DIR"));
    const QCommandLineOption selfTest(QStringLiteral("self-test"), {});
    const QCommandLineOption startOnly(QStringLiteral("self-test-start-only"), {});
    const QCommandLineOption noWait(QStringLiteral("no-launch-wait"), {});
    parser.addOptions({documents, edition, editions, resources, cityList, busServer, mapSearch, mapTiles, offlineMaps,
                       position, webHost, tour, selfTest, startOnly, noWait, userCenter, carrierNumber, bracelet, topUp, cameraFrames});
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    // QCommandLineParser takes the first item as the program name, hence the added "trovu".
    if (!parser.parse(QStringList{QStringLiteral("trovu")} + arguments)) return fail(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));

    AppOptions o;
    o.documentsDir = parser.value(documents);
    o.edition = parser.value(edition);
    o.editionsFile = parser.value(editions);
    o.resourcesDir = parser.value(resources);
    o.cityListHost = parser.value(cityList);
    o.busServer = parser.value(busServer);
    // These three defaults apply only when the option is absent. An explicit empty value such as
    // --map-search= stays empty, skips the host check below and leaves the map search address
    // unset in applySettings().
    o.mapSearch = parser.isSet(mapSearch) ? parser.value(mapSearch) : QString::fromLatin1(AppOptions::kDefaultMapSearch);
    o.mapTiles = parser.isSet(mapTiles) ? parser.value(mapTiles) : QString::fromLatin1(AppOptions::kDefaultMapTiles);
    // "none" switches tiles off by clearing the template, so the template check further down sees
    // empty text.
    if (o.mapTiles == QLatin1String("none")) o.mapTiles.clear();
    o.cameraFrames = parser.value(cameraFrames);
    o.offlineMaps = parser.isSet(offlineMaps) ? parser.value(offlineMaps) : QString::fromLatin1(AppOptions::kDefaultOfflineMaps);
    o.position = parser.value(position);
    o.userCenter = parser.value(userCenter);
    o.carrierNumber = parser.value(carrierNumber);
    o.webHost = parser.value(webHost);
    o.bracelet = parser.value(bracelet);
    o.topUp = parser.value(topUp);
    o.tourDir = parser.value(tour);
    o.selfTest = parser.isSet(selfTest);
    o.selfTestStartOnly = parser.isSet(startOnly);
    o.noLaunchWait = parser.isSet(noWait);
    // An option given an empty value, as in --documents=, reads as empty text just like an unset
    // one, hence the isSet test.
    if (parser.isSet(documents) && o.documentsDir.isEmpty()) return fail(QStringLiteral("--documents needs a directory"));
    if (parser.isSet(resources) && o.resourcesDir.isEmpty()) return fail(QStringLiteral("--resources needs a directory"));
    if (parser.isSet(tour) && o.tourDir.isEmpty()) return fail(QStringLiteral("--tour needs a directory"));
    // Whitespace alone is refused, but an accepted name is stored untrimmed and becomes the
    // display name as given.
    if (parser.isSet(edition) && o.edition.trimmed().isEmpty()) return fail(QStringLiteral("--edition needs a name"));
    // Empty or unset addresses are skipped. Each given one must pass isHostPort(), and the message
    // names the first option that fails.
    for (const auto& [name, value] : {std::pair{"--city-list", o.cityListHost}, std::pair{"--bus-server", o.busServer},
                                      std::pair{"--map-search", o.mapSearch}, std::pair{"--offline-maps", o.offlineMaps},
                                      std::pair{"--user-center", o.userCenter}, std::pair{"--web-host", o.webHost},
                                      std::pair{"--bracelet", o.bracelet}, std::pair{"--top-up", o.topUp}})
        if (!value.isEmpty() && !isHostPort(value))
            return fail(QStringLiteral("%1 wants HOST:PORT, not \"%2\"").arg(QLatin1String(name), value));
    if (!MapTileLayer::isUsableTemplate(o.mapTiles))
        return fail(QStringLiteral("--map-tiles wants an http(s) address with {z}, {x} and {y}, not \"%1\"").arg(o.mapTiles));
    if (!o.position.isEmpty() && !isPosition(o.position))
        return fail(QStringLiteral("--position wants LAT,LNG in degrees, not \"%1\"").arg(o.position));
    // The number is checked whenever the option is given, empty or not; an absent option leaves
    // the service number alone.
    if (parser.isSet(carrierNumber) && !ServiceSettings::isServiceNumber(o.carrierNumber))
        return fail(QStringLiteral("--carrier-number wants 3 to 20 digits, not \"%1\"").arg(o.carrierNumber));
    if (o.selfTest && !o.tourDir.isEmpty()) return fail(QStringLiteral("--self-test and --tour exclude each other"));
    return o;
}

// The clock runs from construction, so the start-up time and timeout of runSelfTest() include
// option application and the launch sequence.
AppWiring::AppWiring(AppOptions options, QObject* parent) : QObject(parent), m_options(std::move(options)) {
    m_clock.start();
}

// The bus-server override is uninstalled first, and only while it is still the current context, so
// a context installed by someone else afterwards is left in place.
AppWiring::~AppWiring() {
    if (m_serverOverride && RequestContext::current() == m_serverOverride.get()) RequestContext::setCurrent(nullptr);
    m_app.reset();   // the window and every screen go with it
}

// Returns null before start() has made the application object.
UIWindow* AppWiring::window() const { return m_app ? m_app->window.data() : nullptr; }

// Null also when the launch screen is not a SplashViewController.
SplashViewController* AppWiring::splash() const {
    return m_app ? qobject_cast<SplashViewController*>(m_app->splash.data()) : nullptr;
}

// The steps run in dependency order. The documents directory is fixed before it is locked and
// before the offline-map store derives its folder from it. The resources directory and editions
// file are set before logResources() reports them. Any refusal returns false with m_startError
// set; settings applied before it stay applied.
bool AppWiring::applySettings() {
    if (!m_options.documentsDir.isEmpty()) {
        DocumentStore::instance().setDocumentsDirectory(m_options.documentsDir);
    } else if (m_options.selfTest || !m_options.tourDir.isEmpty()) {
        // A self-test or a tour starts as a first start and leaves the person's files alone.
        m_scratchDocuments = std::make_unique<QTemporaryDir>();
        // The temporary directory is held in a member because QTemporaryDir deletes it on
        // destruction, so it lasts the whole run.
        if (!m_scratchDocuments->isValid()) return refuse(QStringLiteral("cannot make a temporary documents directory"));
        DocumentStore::instance().setDocumentsDirectory(m_scratchDocuments->path());
    }
    // A second program on the same documents would rewrite the same files: it stops here.
    m_documentsLock = std::make_unique<DocumentsLock>(DocumentStore::instance().documentsDirectory());
    QString lockError;
    if (!m_documentsLock->tryLock(&lockError)) {
        m_documentsLock.reset();
        return refuse(lockError);
    }
    if (!m_options.edition.isEmpty()) BundleInfo::mainBundle().displayName = m_options.edition;
    Resources::setDirectory(m_options.resourcesDir);
    EditionTable::setSettingsFile(m_options.editionsFile);
    logResources();
    if (!m_options.mapSearch.isEmpty())
        MapSearch::setServiceAddress(QUrl(QStringLiteral("http://") + m_options.mapSearch));
    MapTileLayer::shared().setUrlTemplate(m_options.mapTiles);
    OfflineMapStore::shared().setServiceAddress(m_options.offlineMaps);
    OfflineMapStore::shared().setDirectory({});   // <documents>/offline-maps
    OfflineMapTiles::install();
    if (!m_options.cameraFrames.isEmpty()) {
        const QDir frames(m_options.cameraFrames);
        QStringList files;
        // Only regular files matching *.png are taken, in name order, so "01.png" shows before
        // "02.png". The camera counts as present only when at least one was found, and access is
        // set as authorized.
        for (const QString& name : frames.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            files << frames.filePath(name);
        AVCaptureDevice::setFrameFiles(files);
        AVCaptureDevice::setAvailable(!files.isEmpty());
        AVCaptureDevice::setAuthorizationStatus(AVAuthorizationStatus::Authorized);
    }
    if (!m_options.userCenter.isEmpty())
        ServiceSettings::setUserCenterAddress(QUrl(QStringLiteral("http://") + m_options.userCenter));
    if (!m_options.carrierNumber.isEmpty()) ServiceSettings::setCarrierServiceNumber(m_options.carrierNumber);
    // The card kit's bracelets and the top-up service (its wallet on the same host).
    CardBraceletLink::setServiceAddress(m_options.bracelet);
    CardSettings::setTopUpAddressOverride(m_options.topUp);
    // Without a default card setting the wallet gets no address. With one, --top-up wins over the
    // card's top-up host and port, which would otherwise be joined as "host:port".
    if (const auto card = CardSettings::loadDefault())
        WalletPayment::setServiceAddress(m_options.topUp.isEmpty()
                                             ? QStringLiteral("%1:%2").arg(card->topUpHost).arg(card->topUpPort)
                                             : m_options.topUp);
    // The text already passed isPosition() in parse(); a refusal here means the location source
    // itself rejected it.
    if (!m_options.position.isEmpty() && !LocationSource::shared().setPositionFromSetting(m_options.position))
        return refuse(QStringLiteral("the position setting does not read as LAT,LNG"));
    WebHostPolicy::loadDefaultSettings();
    if (!m_options.webHost.isEmpty() && !WebHostPolicy::addOperatorOrigin(QStringLiteral("http://") + m_options.webHost))
        return refuse(QStringLiteral("the web host %1 cannot be an operator host").arg(m_options.webHost));
    // The shipped pages name the simulator's usual web port; they follow the one it has.
    const QUrl host(QStringLiteral("http://") + m_options.webHost);
    for (const char* key : {"microblogPage", "intranetTestPage", "extranetTestPage", "metroNetworkPage"}) {
        QUrl page(WebHostPolicy::setting(QLatin1String(key)));
        if (m_options.webHost.isEmpty() || page.host() != QLatin1String("127.0.0.1") || page.port() != kSimulatorWebPort)
            continue;
        page.setHost(host.host());
        page.setPort(host.port());
        WebHostPolicy::setSetting(QLatin1String(key), page.toString());
    }
    return true;
}

// Stores the reason in m_startError, logs it with the program prefix and returns false, so a
// caller can end with return refuse(...).
bool AppWiring::refuse(const QString& reason) {
    m_startError = reason;
    Log::line(QStringLiteral("trovu: ") + reason);
    return false;
}

void AppWiring::logResources() const {
    const QString dir = Resources::directory();
    if (dir.isEmpty())
        Log::line(QStringLiteral("resources: none found; searched %1").arg(Resources::candidates().join(QStringLiteral(", "))));
    else
        Log::line(QStringLiteral("resources: %1 (%2)").arg(dir, Resources::origin()));
    const QString editions = EditionTable::settingsFile();
    Log::line(QStringLiteral("edition settings: %1").arg(editions.isEmpty() ? QStringLiteral("not found") : editions));
    const QString protocol = ProtocolSettings::defaultPath();
    Log::line(QStringLiteral("protocol settings: %1").arg(protocol.isEmpty() ? QStringLiteral("not found") : protocol));
}

// Runs at most once: after a success a second call returns true at once. After a refusal m_app is
// still null, so a later call retries applySettings().
bool AppWiring::start(const QVariantMap& launchOptions) {
    if (m_app) return true;
    if (!applySettings()) return false;
    MenuScreens::registerScreens();
    const bool noWait = m_options.noLaunchWait;
    // Installed before the application object exists, so its launch sequence builds a
    // SplashViewController; --no-launch-wait sets that screen's first-open delay to zero.
    AppDelegate::setSplashFactory([noWait] {
        auto* splash = new SplashViewController();
        if (noWait) splash->setFirstOpenDelay(0);
        return splash;
    });

    // Records the object of each "reloadCityResult" notice as text. runSelfTest() treats "1" as a
    // finished download and any other value as a failure.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("reloadCityResult"), [this](const Notification& n) {
        m_cityListResult = n.object.toString();
    });
    // The font-size setting on every label, the keyboard's show and hide notices, and when
    // input was made (a modal layer or a screen drops a tap made before it showed).
    FontScale::install();
    KeyboardNotifier::install();
    InputClock::install();
    StalePressFilter::install();
    // Made after the helpers above are installed, so any window and screens it creates already get
    // them.
    m_app = std::make_unique<AppDelegate>();
    // Set before the launch sequence, so a city-list download it starts already uses the chosen
    // host.
    m_app->cityListHost = m_options.cityListHost;
    if (!m_options.busServer.isEmpty()) {
        const auto [host, port] = splitHostPort(m_options.busServer);
        // Made after the application object, so RequestContext::current() is by then the context
        // to forward to. Installed before the launch sequence so that its first requests already
        // go to the given host and port.
        m_serverOverride = std::make_unique<ServerOverrideContext>(RequestContext::current(), host, port);
        RequestContext::setCurrent(m_serverOverride.get());
    }
    m_app->didFinishLaunchingWithOptions(launchOptions);
    return true;
}

// Linux only. Returns -1 when the file cannot be read, has no VmRSS line or holds no number there.
// Example: "VmRSS:\t  12345 kB" trims to "12345 kB" and yields 12345.
qint64 AppWiring::residentMemoryKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    // Files of /proc report no size: read to the end, then look.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            bool ok = false;
            const qint64 kb = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kb : -1;
        }
    }
    return -1;
}

// Spins a local event loop, checking every 5 ms. It ends when the launch screen shows the main
// tabs or the city choice and a city-list result has arrived, or when realTimeoutMs have passed
// since construction. A settled screen with no result therefore waits out the whole timeout and is
// then reported as an unfinished download. Returns 0 on success and 1 on the first failed stage.
int AppWiring::runSelfTest(int realTimeoutMs) {
    const QElapsedTimer& clock = m_clock;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QString where;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        SplashViewController* s = splash();
        if (s && s->isShowingMain()) where = QStringLiteral("main");
        else if (s && s->isShowingCityChoice()) where = QStringLiteral("cities");
        if ((!where.isEmpty() && !m_cityListResult.isEmpty()) || clock.elapsed() > realTimeoutMs) loop.quit();
    });
    poll.start();
    loop.exec();
    const qint64 since = clock.elapsed();
    if (where.isEmpty()) {
        std::fprintf(stderr, "self-test: the launch screen did not settle within %d ms\n", realTimeoutMs);
        return 1;
    }
    if (m_cityListResult != QLatin1String("1")) {
        std::fprintf(stderr, "self-test: no city list (%s)\n",
                     m_cityListResult.isEmpty() ? "the download did not end" : "the download failed");
        return 1;
    }
    if (!m_app || !m_app->editionKnown()) {
        std::fprintf(stderr, "self-test: the edition's services did not start (edition settings missing or unknown edition)\n");
        return 1;
    }
    // The processor time of all the process's threads so far, beside the wall time.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Microseconds are summed before dividing. For example, 1 s 400000 microseconds user and 0 s
    // 700000 microseconds system give 1000 + 1100 = 2100 ms.
    const long long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
                            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    std::printf("self-test: settled on %s after %lld ms, VmRSS %lld kB, CPU %lld ms\n", qPrintable(where),
                static_cast<long long>(since), static_cast<long long>(residentMemoryKb()), cpuMs);
    std::fflush(stdout);
    if (m_options.selfTestStartOnly) return 0;
    int result = 0;
    // Both checks run even when the first fails, so every fault is printed before the result 1.
    for (const QString& fault : {PluginCheck::openWebPage(realTimeoutMs), PluginCheck::findSoundModule()}) {
        if (fault.isEmpty()) continue;
        std::fprintf(stderr, "self-test: %s\n", qPrintable(fault));
        result = 1;
    }
    if (result == 0) std::printf("self-test: a web page opened and the sound module loaded\n");
    return result;
}
