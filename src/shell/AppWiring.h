#pragma once
// The program's wiring, shared by main() and the end-to-end tests: reads the command line,
// points the platform at the documents directory, the edition, the city-list host, the bus
// server and the map search service, registers the shell's menu screens, and launches the
// application object with the launch screen as its root.
//
// Main thread only. One at a time; it owns the application object (and so the window and
// every screen) and gives the bus-server request context back when it goes.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class AppDelegate;
class DocumentsLock;
class QTemporaryDir;
class RequestContext;
class SplashViewController;
class UIWindow;

struct AppOptions {
    QString documentsDir;   // --documents DIR (empty: the per-user default; a fresh one for --tour/--self-test)
    QString edition;        // --edition NAME (display name that selects the edition row)
    QString editionsFile;   // --editions FILE (the editions' settings file)
    QString resourcesDir;   // --resources DIR (default: $TROVU_RESOURCES, else found beside the program)
    QString cityListHost;   // --city-list HOST:PORT (replaces the host of the edition's city-list address)
    QString busServer;      // --bus-server HOST:PORT (every bus-server request, city and nationwide)
    QString mapSearch;      // --map-search HOST:PORT
    QString bracelet;       // --bracelet HOST:PORT (the simulated bracelets' service)
    QString topUp;          // --top-up HOST:PORT (the card top-up service; default: the card settings')
    QString mapTiles;       // --map-tiles TEMPLATE (http(s) address with {z}, {x}, {y}; "none": no tiles)
    QString offlineMaps;    // --offline-maps HOST:PORT (the offline-map store's server)
    QString cameraFrames;   // --camera-frames DIR (the camera shows its PNG pictures in turn)
    QString position;       // --position LAT,LNG (device coordinates)
    QString userCenter;     // --user-center HOST:PORT (default ServiceSettings::kDefaultUserCenter)
    QString carrierNumber;  // --carrier-number DIGITS (package applications; default 10086)
    QString webHost;        // --web-host HOST:PORT (a loopback web host counted as an operator host)
    QString tourDir;        // --tour DIR
    bool selfTest = false;  // --self-test
    bool selfTestStartOnly = false;   // --self-test-start-only: no web page, no sound module
    bool noLaunchWait = false;   // --no-launch-wait: no deliberate wait before the first tab bar

    static constexpr char kDefaultMapSearch[] = "127.0.0.1:18092";
    static constexpr char kDefaultMapTiles[] = "http://127.0.0.1:18095/tiles/{z}/{x}/{y}.png";
    static constexpr char kDefaultOfflineMaps[] = "127.0.0.1:18096";
};

class AppWiring : public QObject {
    Q_OBJECT
public:
    // The arguments after the program name; nullopt with the reason in *error.
    [[nodiscard]] static std::optional<AppOptions> parse(const QStringList& arguments, QString* error);
    // Usage text for --help and errors.
    [[nodiscard]] static QString usage();
    // "host:port" with a plain host name or IPv4 address and a port 1-65535.
    [[nodiscard]] static bool isHostPort(const QString& text);

    explicit AppWiring(AppOptions options, QObject* parent = nullptr);
    ~AppWiring() override;

    // Wires the platform and launches. False when a setting cannot be applied or the documents
    // directory cannot be locked and written in: the reason is logged and in startError().
    bool start(const QVariantMap& launchOptions = {});
    [[nodiscard]] const QString& startError() const { return m_startError; }

    [[nodiscard]] const AppOptions& options() const { return m_options; }
    [[nodiscard]] AppDelegate* app() const { return m_app.get(); }
    [[nodiscard]] UIWindow* window() const;
    [[nodiscard]] SplashViewController* splash() const;

    // --self-test: runs the loop until the launch screen settles (main tab bar or city choice)
    // and the city-list download has ended, prints the time since this object was made and the
    // resident memory, then (unless --self-test-start-only) opens a bundled web page and loads
    // the sound module. 0 when it settled with a city list, the edition's services started and
    // both plug-ins work.
    int runSelfTest(int realTimeoutMs = 30000);

    // Resident memory of this process in kB (VmRSS of /proc/self/status), -1 when unknown.
    [[nodiscard]] static qint64 residentMemoryKb();

private:
    bool applySettings();
    // Records and logs why the start cannot go on; false.
    bool refuse(const QString& reason);
    void logResources() const;

    AppOptions m_options;
    QElapsedTimer m_clock;
    std::unique_ptr<QTemporaryDir> m_scratchDocuments;
    std::unique_ptr<DocumentsLock> m_documentsLock;   // held for the run, before any file is written
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<RequestContext> m_serverOverride;
    QString m_startError;
    QString m_cityListResult;   // the last "reloadCityResult": "1" a list arrived, "0" it failed
};
