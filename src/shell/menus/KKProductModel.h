#pragma once
// The data-traffic packages answer: the packages that can be applied for (or cancelled).
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

struct KKProductItemModel {
    QString brand;
    QString cmd;          // the command word the application message carries
    QString dealname;
    QString flow;
    QString operation;    // "申请" offers applying; anything else cancelling
    QString productcode;
    QString producttype;
};

struct KKProductModel {
    QString code;
    QList<KKProductItemModel> productlist;

    // Same reading rules as KKMyOrderModel::fromJson; needs "code".
    [[nodiscard]] static std::optional<KKProductModel> fromJson(const QByteArray& json);
};

Q_DECLARE_METATYPE(KKProductItemModel)
Q_DECLARE_METATYPE(QList<KKProductItemModel>)
