#pragma once
// The operator's user centre on 127.0.0.1: JSON over HTTP GET for one-time codes, registration,
// sign-in, password reset and profile changes. Every answer is one JSON object with
// "returnCode" ("000000" success), "returnMsg" and, where there is a result, "data".
//
// Users are kept in memory with a salted SHA-256 hash of the password text the client sends
// (the application sends a digest, never the typed password). One-time codes are kept per
// mobile number and code type ("reg", "reset", "modify"), expire after kCodeLifetimeSeconds on
// the monotonic clock (Clock::monotonicMSecs) and are used up by a successful request. A new code is handed to the
// code sink (a line on the simulator's stderr by default; tests read lastCode()). One demo account is
// seeded (kDemoMobile / kDemoPassword). Main thread only.
#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <functional>

class UserCenterService : public QObject {
public:
    static constexpr quint16 kDefaultPort = 8099;
    static constexpr qint64 kCodeLifetimeSeconds = 300;
    static constexpr char kDemoMobile[] = "13800138000";
    static constexpr char kDemoPassword[] = "trovu123";   // typed in the application

    // Return codes.
    static constexpr char kOk[] = "000000";
    static constexpr char kBadParameter[] = "100001";
    static constexpr char kAlreadyRegistered[] = "100002";
    static constexpr char kWrongCode[] = "100003";
    static constexpr char kWrongPassword[] = "100004";
    static constexpr char kUnknownUser[] = "100005";

    explicit UserCenterService(QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: an ephemeral one). Returns the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_port; }

    // Where new codes go: (mobile, type, code). Default: one line on stderr.
    void setCodeSink(std::function<void(const QString&, const QString&, const QString&)> sink);
    // The code last issued for that number and type (empty when none is pending).
    [[nodiscard]] QString lastCode(const QString& mobile, const QString& type) const;

    // The account as the service keeps it ("mobile", "cnname", "sex", "regtime"); empty if none.
    [[nodiscard]] QVariantMap account(const QString& mobile) const;
    // Whether `passwordText` (what the client sends) signs in to that account.
    [[nodiscard]] bool checkPassword(const QString& mobile, const QString& passwordText) const;

    // Tests: answer this path with the status and body instead (until cleared).
    void setOverride(const QString& path, int status, const QByteArray& body);
    void clearOverrides();
    [[nodiscard]] int requestCount() const { return m_requests; }

    // The answer to one request (path and decoded query), as the listener sends it.
    [[nodiscard]] QByteArray answer(const QString& path, const QUrlQuery& query);

private:
    struct User {
        QByteArray salt;
        QByteArray hash;
        QString cnname;
        QString sex;
        QString regtime;
    };
    struct Code {
        QString code;
        qint64 expiresMSecs = 0;   // Clock::monotonicMSecs()
    };
    struct Override {
        int status = 200;
        QByteArray body;
    };

    QByteArray sendCode(const QUrlQuery& q);
    QByteArray registerUser(const QUrlQuery& q);
    QByteArray login(const QUrlQuery& q);
    QByteArray resetPassword(const QUrlQuery& q);
    QByteArray modifyInfo(const QUrlQuery& q);
    // Uses up a matching, unexpired code.
    bool takeCode(const QString& mobile, const QString& type, const QString& code);
    void setPassword(User& user, const QString& passwordText) const;
    [[nodiscard]] static QByteArray hashOf(const QByteArray& salt, const QString& passwordText);

    QHttpServer m_server;
    quint16 m_port = 0;
    int m_requests = 0;
    QHash<QString, User> m_users;
    QHash<QString, Code> m_codes;   // "mobile|type"
    QMap<QString, Override> m_overrides;
    std::function<void(const QString&, const QString&, const QString&)> m_codeSink;
};
