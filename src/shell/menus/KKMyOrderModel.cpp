/*
 * Parses the orders answer through kkjson. A document without a string "code" gives nullopt.
 * Otherwise every field is filled, and missing members read as empty text or 0.
 */
#include "shell/menus/KKMyOrderModel.h"

#include "shell/menus/KKJson.h"

using namespace kkjson;

std::optional<KKMyOrderModel> KKMyOrderModel::fromJson(const QByteArray& json) {
    const auto o = objectOf(json);
    if (!o) return std::nullopt;
    KKMyOrderModel m;
    m.code = text(*o, "code");
    m.msg = text(*o, "msg");
    m.dealtype = text(*o, "dealtype");
    m.allflow = int32(*o, "allflow");
    m.ydsum = int32(*o, "ydsum");
    m.dealitems = listOf<KKMyOrderItemModel>(*o, "dealitems", [](const QJsonObject& i) {
        // The brace order must match KKMyOrderItemModel's fields: three texts, then sumflow,
        // sumtype and usedflow.
        return KKMyOrderItemModel{text(i, "dealid"), text(i, "dealname"), text(i, "month"),
                                  int32(i, "sumflow"), int32(i, "sumtype"), int32(i, "usedflow")};
    });
    return m;
}
