/*
 * Serves the city-list JSON files from a local HTTP server that has no routes, so every request
 * goes through the missing handler. That handler refuses anything but GET, answers a test override
 * for the path if one is set, and otherwise sends the path's file with the bus host, bus port and
 * web base filled in. The data folder is fixed at construction, and nothing is answered until
 * listen has bound a port.
 */
#include "sim/lib/CityListService.h"

#include "sim/lib/GuardedTcpServer.h"
#include "sim/lib/Placeholders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>

CityListService::CityListService(const QString& busHost, quint16 busPort, const QString& dataDir, QObject* parent)
    : QObject(parent), m_busHost(busHost), m_busPort(busPort), m_dataDir(dataDir.isEmpty() ? defaultDataDir() : dataDir) {
    m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // Counted before the method check, so refused and 404 requests count too.
        ++m_requests;
        const QString path = request.url().path();
        if (request.method() != QHttpServerRequest::Method::Get) {
            responder.write(QHttpServerResponder::StatusCode::MethodNotAllowed);
            return;
        }
        const auto o = m_overrides.constFind(path);
        if (o != m_overrides.constEnd()) {
            // The override's status is passed through as given, and its body is labelled JSON even
            // for error statuses.
            responder.write(o->body, "application/json", static_cast<QHttpServerResponder::StatusCode>(o->status));
            return;
        }
        // An unknown path, an unreadable file and an empty file all end up as an empty body and a
        // 404.
        const QByteArray body = listFor(path);
        if (body.isEmpty()) {
            responder.write(QHttpServerResponder::StatusCode::NotFound);
            return;
        }
        responder.write(body, "application/json");
    });
}

quint16 CityListService::listen(quint16 port) {
    m_port = sim::GuardedTcpServer::listenPort(m_server, port);
    return m_port;
}

void CityListService::setOverride(const QString& path, int status, const QByteArray& body) {
    m_overrides.insert(path, Override{status, body});
}

void CityListService::clearOverrides() { m_overrides.clear(); }

QByteArray CityListService::listFor(const QString& path) const {
    QString file;
    if (path == QLatin1String(kNewPath)) file = QStringLiteral("citylist-new.json");
    else if (path == QLatin1String(kFJPath)) file = QStringLiteral("citylist-fj.json");
    else return {};
    // The file is read again on each request, so edits in the data folder show at once.
    QFile f(QDir(m_dataDir).filePath(file));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray body = f.readAll();
    Placeholders::fill(body, "BUS_HOST", m_busHost);
    Placeholders::fill(body, "BUS_PORT", QString::number(m_busPort));
    // m_webBase stays empty until setWebBase is called.
    Placeholders::fill(body, "WEB", m_webBase);
    return body;
}

QString CityListService::defaultDataDir() {
    // The environment variable wins over every searched folder.
    const QString env = qEnvironmentVariable("TROVU_SIM_DATA");
    if (!env.isEmpty()) return env;
    // Without a QCoreApplication the program's folder is unknown, so the search starts from the
    // working directory.
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // Candidates are tried in order, and the first holding citylist-new.json wins;
    // citylist-fj.json is not checked.
    for (const char* rel : {"data", "../sim/data", "../../sim/data", "../../../sim/data", "sim/data"}) {
        const QString dir = QDir(appDir).filePath(QString::fromLatin1(rel));
        if (QFileInfo(dir + "/citylist-new.json").isFile()) return QDir::cleanPath(dir);
    }
    // Returned even when the folder does not exist; listFor then finds no file and answers 404.
    return QDir::current().filePath(QStringLiteral("sim/data"));
}
