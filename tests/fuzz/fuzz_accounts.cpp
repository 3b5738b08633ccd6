// User-centre replies (envelope and sign-in data) and the data-traffic answers (orders and
// packages JSON, also as the text of a GeneralParam reply).
#include "protocol/GeneralParam.h"
#include "services/account/UserCenterApi.h"
#include "shell/menus/KKMyOrderModel.h"
#include "shell/menus/KKMyOrderUtil.h"
#include "shell/menus/KKProductModel.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {
void dataflow(const QByteArray& json) {
    if (const auto orders = KKMyOrderModel::fromJson(json)) {
        (void)KKMyOrderUtil::trafficConvert(orders->allflow);
        for (qsizetype i = 0; i < orders->dealitems.size(); ++i) {
            (void)KKMyOrderUtil::orderLabel(static_cast<int>(i));
            (void)KKMyOrderUtil::trafficConvert(orders->dealitems[i].usedflow);
        }
    }
    (void)KKProductModel::fromJson(json);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonObject reply = QJsonDocument::fromJson(body).object();
    const UserCenterApi::Envelope envelope = UserCenterApi::envelope(reply);
    (void)UserCenterApi::userFromLogin(envelope.data, QStringLiteral("13800138000"));
    dataflow(body);
    try {
        dataflow(GeneralParam::deserialize(body).str1.toUtf8());
    } catch (const std::exception&) {
        // a short record: the screen reports it as a failed query
    }
    return 0;
}
