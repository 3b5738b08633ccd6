/*
 * Serves the user centre's five GET endpoints from in-memory tables. The listener's missing
 * handler counts each request and answers non-GET requests with 405. It returns a test override
 * for the exact path if one is set, and otherwise routes through answer() to one handler per path,
 * with 404 for any other path. The handlers share m_users (mobile to salted hash and profile) and
 * m_codes (one pending code per "mobile|type"). Register, resetPassword and modifyInfo only
 * succeed with a code issued by sendCode, and each success uses that code up.
 */
#include "sim/lib/UserCenterService.h"

#include "platform/Clock.h"
#include "protocol/MD5.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Builds the compact JSON answer; "data" is left out when the object is empty, so a registration
// without citycode answers with only returnCode and returnMsg.
QByteArray reply(const char* code, const QString& message, const QJsonObject& data = {}) {
    QJsonObject o{{"returnCode", QLatin1String(code)}, {"returnMsg", message}};
    if (!data.isEmpty()) o.insert("data", data);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Fully decoded and trimmed, so a parameter that is absent, empty or only spaces comes back empty
// and fails the checks that use it.
QString value(const QUrlQuery& q, const char* name) {
    return q.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).trimmed();
}

// Exactly eleven digits with a leading 1; anything else, including inner spaces, is rejected.
bool isMobile(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^1\\d{10}$"));
    return re.match(text).hasMatch();
}

bool isSex(const QString& text) {
    return text == QLatin1String("0") || text == QLatin1String("1") || text == QLatin1String("2");
}

// Size counts UTF-16 code units, so twelve Chinese characters pass and a thirteenth fails.
bool isNickname(const QString& text) { return !text.isEmpty() && text.size() <= 12; }

// One slot per number and type: a "reg" code and a "reset" code for the same number are kept
// apart, and a new code of the same type replaces the old one.
QString codeKey(const QString& mobile, const QString& type) { return mobile + QLatin1Char('|') + type; }

}  // namespace

UserCenterService::UserCenterService(QObject* parent) : QObject(parent) {
    m_codeSink = [](const QString& mobile, const QString& type, const QString& code) {
        std::fprintf(stderr, "trovu-sim: user centre code for %s (%s): %s\n", qPrintable(mobile), qPrintable(type),
                    qPrintable(code));
        std::fflush(stderr);
    };
    // The demo account stores the MD5 text of kDemoPassword as its password, so checkPassword and
    // login match only when given that digest, not the typed password.
    User demo;
    demo.cnname = QStringLiteral("演示用户");
    demo.sex = QStringLiteral("1");
    demo.regtime = QStringLiteral("2026-01-01 08:00:00");
    setPassword(demo, MD5::md5(QString::fromLatin1(kDemoPassword)));
    m_users.insert(QString::fromLatin1(kDemoMobile), demo);

    // Every path goes through the missing handler, so requestCount() also counts refused methods,
    // overridden paths and 404s.
    m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        ++m_requests;
        if (request.method() != QHttpServerRequest::Method::Get) {
            responder.write(QHttpServerResponder::StatusCode::MethodNotAllowed);
            return;
        }
        const QString path = request.url().path();
        // Overrides match the exact path and are answered before the normal handlers, without
        // touching users or codes.
        const auto o = m_overrides.constFind(path);
        if (o != m_overrides.constEnd()) {
            responder.write(o->body, "application/json", static_cast<QHttpServerResponder::StatusCode>(o->status));
            return;
        }
        const QByteArray body = answer(path, QUrlQuery(request.url()));
        // answer() gives an empty body only for a path it does not know.
        if (body.isEmpty()) {
            responder.write(QHttpServerResponder::StatusCode::NotFound);
            return;
        }
        responder.write(body, "application/json;charset=UTF-8");
    });
}

quint16 UserCenterService::listen(quint16 port) {
    // QHttpServer::listen returns 0 on failure, which is stored, so port() then reports 0.
    m_port = m_server.listen(QHostAddress::LocalHost, port);
    return m_port;
}

void UserCenterService::setCodeSink(std::function<void(const QString&, const QString&, const QString&)> sink) {
    m_codeSink = std::move(sink);
}

QString UserCenterService::lastCode(const QString& mobile, const QString& type) const {
    // A default Code has empty text, which is what comes back when nothing is pending; an expired
    // code still shows here until it is used or replaced.
    return m_codes.value(codeKey(mobile, type)).code;
}

QVariantMap UserCenterService::account(const QString& mobile) const {
    const auto it = m_users.constFind(mobile);
    if (it == m_users.constEnd()) return {};
    return {{"mobile", mobile}, {"cnname", it->cnname}, {"sex", it->sex}, {"regtime", it->regtime}};
}

bool UserCenterService::checkPassword(const QString& mobile, const QString& passwordText) const {
    const auto it = m_users.constFind(mobile);
    return it != m_users.constEnd() && hashOf(it->salt, passwordText) == it->hash;
}

void UserCenterService::setOverride(const QString& path, int status, const QByteArray& body) {
    m_overrides.insert(path, Override{status, body});
}

void UserCenterService::clearOverrides() { m_overrides.clear(); }

QByteArray UserCenterService::answer(const QString& path, const QUrlQuery& query) {
    if (path == QLatin1String("/sms/rand")) return sendCode(query);
    if (path == QLatin1String("/user/register")) return registerUser(query);
    if (path == QLatin1String("/user/login")) return login(query);
    if (path == QLatin1String("/user/resetPwd")) return resetPassword(query);
    if (path == QLatin1String("/user/modifyInfo")) return modifyInfo(query);
    return {};
}

QByteArray UserCenterService::hashOf(const QByteArray& salt, const QString& passwordText) {
    // The salt bytes come first, then the UTF-8 password text; the raw 32-byte digest is stored
    // and compared, not its hex form.
    return QCryptographicHash::hash(salt + passwordText.toUtf8(), QCryptographicHash::Sha256);
}

void UserCenterService::setPassword(User& user, const QString& passwordText) const {
    // A fresh salt on every call, written as the random 64-bit value in hexadecimal, so resetting
    // to the same password still changes the stored hash.
    user.salt = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    user.hash = hashOf(user.salt, passwordText);
}

bool UserCenterService::takeCode(const QString& mobile, const QString& type, const QString& code) {
    const QString key = codeKey(mobile, type);
    const auto it = m_codes.constFind(key);
    // A wrong or empty code leaves the stored one in place, so the client can retry until expiry;
    // only a match within the lifetime removes it.
    if (it == m_codes.constEnd() || code.isEmpty() || it->code != code ||
        Clock::monotonicMSecs() > it->expiresMSecs)
        return false;
    m_codes.remove(key);
    return true;
}

QByteArray UserCenterService::sendCode(const QUrlQuery& q) {
    const QString mobile = value(q, "mobile"), type = value(q, "type");
    if (!isMobile(mobile)) return reply(kBadParameter, QStringLiteral("手机号码不正确"));
    if (type != QLatin1String("reg") && type != QLatin1String("reset") && type != QLatin1String("modify"))
        return reply(kBadParameter, QStringLiteral("验证码类型不正确"));
    // Registration codes go only to unknown numbers and reset or modify codes only to known ones.
    const bool known = m_users.contains(mobile);
    if (type == QLatin1String("reg") && known) return reply(kAlreadyRegistered, QStringLiteral("该手机号已注册"));
    if (type != QLatin1String("reg") && !known) return reply(kUnknownUser, QStringLiteral("该手机号尚未注册"));
    // Six digits with leading zeros, e.g. 42 becomes "000042"; with the default lifetime the
    // expiry is now plus 300 000 ms.
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    m_codes.insert(codeKey(mobile, type), Code{code, Clock::monotonicMSecs() + kCodeLifetimeSeconds * 1000});
    // With no sink set, the code is still stored and can be read through lastCode().
    if (m_codeSink) m_codeSink(mobile, type, code);
    return reply(kOk, QStringLiteral("验证码已发送，请注意查收"));
}

QByteArray UserCenterService::registerUser(const QUrlQuery& q) {
    const QString mobile = value(q, "mobile"), password = value(q, "password"), cnname = value(q, "cnname"),
                  sex = value(q, "sex"), citycode = value(q, "citycode");
    // Checks run in this order so a malformed or already registered number fails without using up
    // its code.
    if (!isMobile(mobile) || password.isEmpty() || !isNickname(cnname) || !isSex(sex))
        return reply(kBadParameter, QStringLiteral("注册信息不完整"));
    if (m_users.contains(mobile)) return reply(kAlreadyRegistered, QStringLiteral("该手机号已注册"));
    if (!takeCode(mobile, QStringLiteral("reg"), value(q, "randcode")))
        return reply(kWrongCode, QStringLiteral("验证码错误或已过期"));
    User user;
    user.cnname = cnname;
    user.sex = sex;
    // The registration time comes from the platform clock, so a virtual clock in tests gives a
    // predictable value.
    user.regtime = Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    setPassword(user, password);
    m_users.insert(mobile, user);
    QJsonObject data;
    // citycode is only echoed back; it is not stored with the user.
    if (!citycode.isEmpty()) data.insert("citycode", citycode);
    return reply(kOk, QStringLiteral("注册成功"), data);
}

QByteArray UserCenterService::login(const QUrlQuery& q) {
    const QString mobile = value(q, "mobile"), password = value(q, "password");
    if (!isMobile(mobile) || password.isEmpty()) return reply(kBadParameter, QStringLiteral("请输入手机号和密码"));
    const auto it = m_users.constFind(mobile);
    if (it == m_users.constEnd()) return reply(kUnknownUser, QStringLiteral("用户不存在"));
    // Sign-in needs no code; the sent text is hashed with the user's own salt and compared with
    // the stored hash.
    if (hashOf(it->salt, password) != it->hash) return reply(kWrongPassword, QStringLiteral("密码错误"));
    // The user centre spells the nickname "cnName" in this answer.
    return reply(kOk, QStringLiteral("登录成功"),
                 QJsonObject{{"mobile", mobile}, {"cnName", it->cnname}, {"sex", it->sex}, {"regtime", it->regtime}});
}

QByteArray UserCenterService::resetPassword(const QUrlQuery& q) {
    const QString mobile = value(q, "mobile"), password = value(q, "password"), password2 = value(q, "password2");
    if (!isMobile(mobile) || password.isEmpty()) return reply(kBadParameter, QStringLiteral("信息不完整"));
    // Both copies are compared after trimming.
    if (password != password2) return reply(kBadParameter, QStringLiteral("两次输入密码不一致"));
    const auto it = m_users.find(mobile);
    if (it == m_users.end()) return reply(kUnknownUser, QStringLiteral("用户不存在"));
    // The user must exist before the code is checked, so an unknown number never consumes a code.
    if (!takeCode(mobile, QStringLiteral("reset"), value(q, "randcode")))
        return reply(kWrongCode, QStringLiteral("验证码错误或已过期"));
    // it refers into m_users, so the new salt and hash replace the stored ones in place.
    setPassword(*it, password);
    return reply(kOk, QStringLiteral("密码重置成功"));
}

QByteArray UserCenterService::modifyInfo(const QUrlQuery& q) {
    const QString mobile = value(q, "mobile"), cnname = value(q, "cnname"), sex = value(q, "sex");
    if (!isMobile(mobile) || !isNickname(cnname) || !isSex(sex)) return reply(kBadParameter, QStringLiteral("信息不完整"));
    const auto it = m_users.find(mobile);
    if (it == m_users.end()) return reply(kUnknownUser, QStringLiteral("用户不存在"));
    if (!takeCode(mobile, QStringLiteral("modify"), value(q, "randcode")))
        return reply(kWrongCode, QStringLiteral("验证码错误或已过期"));
    it->cnname = cnname;
    it->sex = sex;
    // Answers with the values just stored.
    return reply(kOk, QStringLiteral("资料修改成功"), QJsonObject{{"cnname", cnname}, {"sex", sex}});
}
