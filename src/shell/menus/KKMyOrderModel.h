#pragma once
// The data-traffic orders answer: the user's packages of this month with their total and used
// traffic (amounts in kilobytes; KKMyOrderUtil::trafficConvert shows them in megabytes).
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

struct KKMyOrderItemModel {
    QString dealid;
    QString dealname;
    QString month;
    int32_t sumflow = 0;
    int32_t sumtype = 0;
    int32_t usedflow = 0;
};

struct KKMyOrderModel {
    QString code;
    QString msg;
    QString dealtype;
    QList<KKMyOrderItemModel> dealitems;
    int32_t allflow = 0;
    int32_t ydsum = 0;

    // A JSON object with these members (a member of the wrong type reads as empty or 0, an
    // entry of "dealitems" that is not an object is skipped); nullopt when the text is not a
    // JSON object or lacks "code".
    [[nodiscard]] static std::optional<KKMyOrderModel> fromJson(const QByteArray& json);
};

Q_DECLARE_METATYPE(KKMyOrderItemModel)
Q_DECLARE_METATYPE(QList<KKMyOrderItemModel>)
