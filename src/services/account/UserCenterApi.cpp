/*
 * Implements the shared user-centre helpers: request addresses on the configured base, the
 * typed-password digest, unpacking of the reply envelope, the stored user map built from a sign-in
 * reply, and form input checks. Each check tests its rules in a fixed order and returns the first
 * failing message, or an empty string when the input may be sent. Callers therefore toast any
 * non-empty result and stop.
 */
#include "services/account/UserCenterApi.h"

#include "platform/JsonHttpClient.h"
#include "platform/StoredText.h"
#include "protocol/MD5.h"
#include "shell/ServiceSettings.h"
#include "shell/UserDictionary.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace UserCenterApi {

namespace {
bool isElevenDigits(const QString& text) {
    // The pattern is compiled once and shared by every call. The anchors make 10 or 12 digits, or
    // any other character in the text, fail.
    static const QRegularExpression re(QStringLiteral("^\\d{11}$"));
    return re.match(text).hasMatch();
}
// A JSON text or number as text; anything else empty.
QString text(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    // JSON numbers come back as their integer text, so a returnCode or mobile number sent as a
    // number still compares as text.
    if (v.isDouble()) return QString::number(v.toInteger());
    return {};
}
QString checkPasswords(const QString& password, const QString& repeat) {
    // Length bounds are inclusive, counted in UTF-16 units: 6 and 20 pass, 5 and 21 fail. The
    // repeat is compared only once the length is in range.
    if (password.size() < 6 || password.size() > 20) return QStringLiteral("请输入6-20位密码");
    if (password != repeat) return QStringLiteral("两次输入密码不一致");
    return {};
}
}  // namespace

QUrl address(const QString& path, const QList<QPair<QString, QString>>& query) {
    return JsonHttpClient::address(ServiceSettings::userCenterAddress(), path, query);
}

QString passwordDigest(const QString& typed) { return MD5::md5(typed.toUtf8()); }

Envelope envelope(const QJsonObject& reply) {
    Envelope e;
    e.returnCode = text(reply.value(QStringLiteral("returnCode")));
    e.returnMsg = reply.value(QStringLiteral("returnMsg")).toString();
    e.hasData = reply.value(QStringLiteral("data")).isObject();
    e.data = reply.value(QStringLiteral("data")).toObject();
    return e;
}

std::optional<QVariantMap> userFromLogin(const QJsonObject& data, const QString& sentMobile) {
    const QString mobile = text(data.value(QStringLiteral("mobile")));
    // An empty sent number is rejected even when the reply's number is also empty. A reply is
    // accepted only for the number this sign-in used.
    if (sentMobile.isEmpty() || mobile != sentMobile) return std::nullopt;
    // The server's texts are kept in "personal" and shown in one row: cleaned first.
    QString cnname = StoredText::singleLine(text(data.value(QStringLiteral("cnname"))));
    // The lower-case key wins; "cnName" is read only when the cleaned "cnname" is empty.
    if (cnname.isEmpty()) cnname = StoredText::singleLine(text(data.value(QStringLiteral("cnName"))));
    return QVariantMap{{QStringLiteral("mobile"), mobile},
                       {QStringLiteral("cnname"), cnname},
                       {QStringLiteral("sex"), QString::number(UserDictionary::sexIndex({{QStringLiteral("sex"), text(data.value(QStringLiteral("sex")))}}))},
                       {QStringLiteral("regtime"), StoredText::singleLine(text(data.value(QStringLiteral("regtime"))))}};
}

QString checkCodeRequest(const QString& mobile) {
    return isElevenDigits(mobile) ? QString() : QStringLiteral("请输入11位手机号码");
}

QString checkRegistration(const QString& mobile, const QString& code, const QString& nickname,
                          const QString& password, const QString& repeat) {
    if (!isElevenDigits(mobile)) return QStringLiteral("请输入11位手机号码");
    if (code.isEmpty()) return QStringLiteral("请输入验证码");
    // size() counts UTF-16 units, so a 12-character nickname passes and a 13-character one fails.
    if (nickname.isEmpty() || nickname.size() > 12) return QStringLiteral("请输入长度不超过12个字符的昵称");
    return checkPasswords(password, repeat);
}

QString checkReset(const QString& mobile, const QString& code, const QString& password, const QString& repeat) {
    if (!isElevenDigits(mobile)) return QStringLiteral("请输入11位手机号码");
    if (code.isEmpty()) return QStringLiteral("请输入验证码");
    return checkPasswords(password, repeat);
}

QString checkModify(const QString& nickname, const QString& code) {
    if (nickname.isEmpty() || nickname.size() > 12) return QStringLiteral("请输入长度不超过12个字符的昵称");
    if (code.isEmpty()) return QStringLiteral("请输入验证码");
    return {};
}

QString checkLogin(const QString& mobile, const QString& password) {
    // Emptiness is checked before format, so a blank number gets the prompt for both fields rather
    // than the invalid-number message.
    if (mobile.isEmpty() || password.isEmpty()) return QStringLiteral("请输入账号密码");
    if (!isElevenDigits(mobile)) return QStringLiteral("请输入合法手机号");
    return {};
}

}  // namespace UserCenterApi
