#pragma once
// What the account screens share about the user centre: request tags, addresses, the password
// digest, the reply envelope, the signed-in user read from a sign-in reply, and the input
// checks with their messages.
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace UserCenterApi {

// Request tags (the registration request carries 2).
enum Tag { kCodeTag = 1, kRegisterTag = 2, kResetTag = 3, kModifyTag = 4, kLoginTag = 5 };

inline constexpr char kSuccess[] = "000000";

// The request address on the configured user centre (ServiceSettings), every value encoded.
[[nodiscard]] QUrl address(const QString& path, const QList<QPair<QString, QString>>& query);
// What travels as "password": the MD5 text digest of the typed password.
[[nodiscard]] QString passwordDigest(const QString& typed);

struct Envelope {
    QString returnCode;
    QString returnMsg;
    QJsonObject data;
    bool hasData = false;
    [[nodiscard]] bool ok() const { return returnCode == QLatin1String(kSuccess); }
};
// Reads "returnCode", "returnMsg" and "data" of a reply object; missing or mistyped keys
// read as empty (so the reply is a refusal).
[[nodiscard]] Envelope envelope(const QJsonObject& reply);
// The user dictionary of a sign-in reply ("mobile", "cnname" from "cnname" or "cnName",
// "sex" as text, "regtime"; nickname and time as single-line stored texts, StoredText);
// nullopt unless its "mobile" is the one signed in with.
[[nodiscard]] std::optional<QVariantMap> userFromLogin(const QJsonObject& data, const QString& sentMobile);

// Input checks: the message to show, or empty when the input may be sent.
[[nodiscard]] QString checkCodeRequest(const QString& mobile);
[[nodiscard]] QString checkRegistration(const QString& mobile, const QString& code, const QString& nickname,
                                        const QString& password, const QString& repeat);
[[nodiscard]] QString checkReset(const QString& mobile, const QString& code, const QString& password,
                                 const QString& repeat);
[[nodiscard]] QString checkModify(const QString& nickname, const QString& code);
[[nodiscard]] QString checkLogin(const QString& mobile, const QString& password);

}  // namespace UserCenterApi
