#pragma once
// The operator's web host on 127.0.0.1: the pages under sim/data/web ("/pages/<name>.html",
// with "${WEB}" and "${OTHER}" filled in), pictures ("/img/<name>.png", a plain colour per
// name), and "/pages/slow.html" answered after kSlowMs. A second listener serves the same
// pages as a host that is not an operator host. Main thread only.
#include <QHttpServer>
#include <QObject>
#include <QString>

#include <memory>

class WebHost : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 18093;
    static constexpr quint16 kDefaultOtherPort = 18094;
    static constexpr int kSlowMs = 3000;

    explicit WebHost(const QString& dataDir = {}, QObject* parent = nullptr);
    ~WebHost() override;

    // Both listeners; a taken port falls back to an ephemeral one. False when either fails.
    bool listen(quint16 port = 0, quint16 otherPort = 0);
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] quint16 otherPort() const { return m_otherPort; }
    [[nodiscard]] QString base() const;        // "http://127.0.0.1:PORT"
    [[nodiscard]] QString otherBase() const;
    [[nodiscard]] int requestCount() const { return m_requests; }

private:
    void serve(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    QString m_dir;
    QHttpServer m_server;
    QHttpServer m_other;
    quint16 m_port = 0;
    quint16 m_otherPort = 0;
    int m_requests = 0;
};
