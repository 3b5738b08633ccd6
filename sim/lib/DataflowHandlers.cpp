/*
 * Answers the two data-traffic commands with fixed demo packages, as compact JSON in str1 of a
 * GeneralParam reply. Each handler reads the asker's mobile from the request and answers code "1"
 * with a sign-in prompt unless it is a 1 followed by ten digits; the city code is read but not
 * used. The usage totals are summed from the fixed items, and the month follows the platform
 * clock.
 */
#include "sim/lib/DataflowHandlers.h"

#include "sim/lib/BusServer.h"

#include "platform/Clock.h"
#include "protocol/CommandTypes.h"
#include "protocol/DataInputStream.h"
#include "protocol/GeneralParam.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace DataflowHandlers {

namespace {

// Multiplying a megabyte count by this gives kilobytes: 100 MB becomes 102400.
constexpr qint64 kMB = 1024;   // amounts travel in kilobytes

// str1 mobile and str2 city code of a GeneralParam request (the other fields are read too).
std::pair<QString, QString> readAsker(const QByteArray& payload) {
    // All six fields are read in sequence, and the last four values are discarded.
    DataInputStream in(payload);
    const QString mobile = in.readUTF();
    const QString citycode = in.readUTF();
    (void)in.readInt();
    (void)in.readInt();
    (void)in.readUTF();
    (void)in.readUTF();
    return {mobile, citycode};
}

bool isMobile(const QString& text) {
    // Compiled once; the anchors demand exactly eleven digits with a leading 1, so a number with a
    // country prefix or spaces fails.
    static const QRegularExpression re(QStringLiteral("^1\\d{10}$"));
    return re.match(text).hasMatch();
}

BusServer::Reply jsonReply(const QJsonObject& object) {
    GeneralParam out;
    // Only str1 is set; the other GeneralParam fields keep their defaults.
    out.str1 = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return {out.serialize(), {}};
}

// sumflow is given in megabytes and sent in kilobytes, while usedKB is sent as it comes.
QJsonObject order(const char* id, const QString& name, qint64 sumMB, qint64 usedKB) {
    return {{"dealid", QLatin1String(id)},
            {"dealname", name},
            {"month", Clock::currentDateTime().toString(QStringLiteral("yyyyMM"))},
            {"sumflow", sumMB * kMB},
            {"sumtype", 1},
            {"usedflow", usedKB}};
}

QJsonObject product(const char* code, const char* cmd, const QString& name, const char* flow, const QString& operation) {
    return {{"brand", QStringLiteral("全球通")},
            {"cmd", QLatin1String(cmd)},
            {"dealname", name},
            {"flow", QLatin1String(flow)},
            {"operation", operation},
            {"productcode", QLatin1String(code)},
            {"producttype", QStringLiteral("流量套餐")}};
}

BusServer::Reply orders(const BusServer::Request& request) {
    const auto [mobile, citycode] = readAsker(request.payload);
    if (!isMobile(mobile)) return jsonReply({{"code", "1"}, {"msg", QStringLiteral("请先登录")}});
    // The first package has used 61 * 1024 + 300 = 62764 KB of 102400 KB, the second 12288 KB of
    // 307200 KB.
    const QJsonArray items{order("D1001", QStringLiteral("10元100MB流量包"), 100, 61 * kMB + 300),
                           order("D1002", QStringLiteral("20元300MB夜间流量包"), 300, 12 * kMB)};
    // For the two items above, allflow is 102400 + 307200 = 409600 and ydsum is 62764 + 12288 =
    // 75052.
    qint64 all = 0, used = 0;
    for (const QJsonValue& v : items) {
        all += v.toObject().value("sumflow").toInteger();
        used += v.toObject().value("usedflow").toInteger();
    }
    return jsonReply({{"code", "0"},
                      {"msg", QStringLiteral("查询成功")},
                      {"dealtype", "month"},
                      {"dealitems", items},
                      {"allflow", all},
                      {"ydsum", used}});
}

// Codes 1001 and 1004 are offered for cancelling and 1002 and 1003 for applying; the list does not
// depend on the asker.
BusServer::Reply products(const BusServer::Request& request) {
    const auto [mobile, citycode] = readAsker(request.payload);
    if (!isMobile(mobile)) return jsonReply({{"code", "1"}, {"msg", QStringLiteral("请先登录")}});
    const QString apply = QStringLiteral("申请"), cancel = QStringLiteral("取消");
    return jsonReply({{"code", "0"},
                      {"productlist", QJsonArray{product("1001", "QXLL10", QStringLiteral("10元100MB流量包"), "100", cancel),
                                                 product("1002", "KTLL20", QStringLiteral("20元300MB流量包"), "300", apply),
                                                 product("1003", "KTLL30", QStringLiteral("30元500MB流量包"), "500", apply),
                                                 product("1004", "KTYJ20", QStringLiteral("20元300MB夜间流量包"), "300",
                                                         cancel)}}});
}

}  // namespace

// kDataflowUsage is answered by orders and kDataflowOrders by products.
void registerDataflowHandlers(BusServer& server) {
    server.setHandler(CommandType::kDataflowUsage, orders);
    server.setHandler(CommandType::kDataflowOrders, products);
}

}  // namespace DataflowHandlers
