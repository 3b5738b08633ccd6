#pragma once
// The operator's download host: serves the published city lists as JSON on 127.0.0.1,
// "/dl/iOSCitysNew.json" and "/dl/iOSCitysFJ.json", from sim/data, with the demo cities' bus
// server host and port filled in, and the web host ("${WEB}", where their official sites are).
// Tests can replace an answer per path. Main thread only.
#include <QByteArray>
#include <QHttpServer>
#include <QMap>
#include <QObject>
#include <QString>

class CityListService : public QObject {
public:
    static constexpr char kNewPath[] = "/dl/iOSCitysNew.json";
    static constexpr char kFJPath[] = "/dl/iOSCitysFJ.json";
    static constexpr quint16 kDefaultPort = 18091;

    // busHost/busPort: where the demo cities' bus server listens. dataDir: the folder with
    // citylist-new.json and citylist-fj.json (empty: $TROVU_SIM_DATA, else sim/data found
    // next to or above the program's folder).
    CityListService(const QString& busHost, quint16 busPort, const QString& dataDir = {}, QObject* parent = nullptr);

    // The operator web host ("http://127.0.0.1:PORT"); none: the sites' addresses are left
    // without a host, which the application takes for no site.
    void setWebBase(const QString& base) { m_webBase = base; }

    // Listens on 127.0.0.1 (port 0: an ephemeral one). Returns the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_port; }

    // Tests: answer this path with the status and body instead (until cleared).
    void setOverride(const QString& path, int status, const QByteArray& body);
    void clearOverrides();
    [[nodiscard]] int requestCount() const { return m_requests; }

    // The list served under a path, with the bus server filled in (empty when unknown).
    [[nodiscard]] QByteArray listFor(const QString& path) const;
    [[nodiscard]] static QString defaultDataDir();

private:
    struct Override {
        int status = 200;
        QByteArray body;
    };

    QHttpServer m_server;
    QString m_busHost;
    quint16 m_busPort;
    QString m_webBase;
    QString m_dataDir;
    quint16 m_port = 0;
    int m_requests = 0;
    QMap<QString, Override> m_overrides;
};
