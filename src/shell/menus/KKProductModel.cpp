/*
 * Parses the packages answer. It gives nullopt without a string "code"; otherwise it keeps the
 * code and turns each object entry of "productlist" into a KKProductItemModel.
 */
#include "shell/menus/KKProductModel.h"

#include "shell/menus/KKJson.h"

using namespace kkjson;

std::optional<KKProductModel> KKProductModel::fromJson(const QByteArray& json) {
    const auto o = objectOf(json);
    if (!o) return std::nullopt;
    KKProductModel m;
    m.code = text(*o, "code");
    m.productlist = listOf<KKProductItemModel>(*o, "productlist", [](const QJsonObject& i) {
        // Every member is read as text, so numeric values such as "flow" arrive as digits. The
        // brace order follows the struct's fields.
        return KKProductItemModel{text(i, "brand"),     text(i, "cmd"),         text(i, "dealname"), text(i, "flow"),
                                  text(i, "operation"), text(i, "productcode"), text(i, "producttype")};
    });
    return m;
}
