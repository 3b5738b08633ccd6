#pragma once
// A whole proposal: walking legs, plans, start and end points.
// Layout: flag I32; walkStationParamArr (count + blocks); transferArr (count + blocks);
// then StartPointName, StartPointLat, StartPointLng, EndPointName, EndPointLat, EndPointLng.
// Both lists are always present (count 0 when empty); a count <= 0 leaves a list empty.
#include "protocol/Transfer.h"
#include "protocol/WalkStationParamObj.h"

#include <QList>
#include <QString>
#include <cstdint>

class BusProposalReusult : public ISerializeObject {
public:
    int32_t flag = 0;
    QList<WalkStationParamObj> walkStationParamArr;
    QList<Transfer> transferArr;
    QString StartPointName;
    QString StartPointLat;
    QString StartPointLng;
    QString EndPointName;
    QString EndPointLat;
    QString EndPointLng;

    // One walking-leg entry per plan. A reply where the two lists differ in length is bad: a
    // screen must not pair plan i with walk i then.
    [[nodiscard]] bool listsMatch() const { return walkStationParamArr.size() == transferArr.size(); }

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static BusProposalReusult deserialize(const QByteArray& bytes);
};
