#pragma once
// One journey plan on one line (transferType != 1) or with one change of line (1).
// Fields 1-24 are always read. Fields 25-44 (new-form line names, the two change stops, the
// from/to stops of both lines) are read under one guard, and 45-48 (boarding and final stop
// positions) under a second guard inside it: reading stops at the first read that meets the
// end of the data, and that field and all later ones stay absent.
// serialize() writes fields 25-48 up to the first absent one.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>
#include <optional>

class Transfer : public ISerializeObject {
public:
    int32_t transferType = 0;
    QString startStationName;
    QString endStationName;
    QString changeStationName;
    QString startRouteNumber;
    QString endRouteNumber;
    int32_t startStationOrder = 0;
    int32_t endStationOrder = 0;
    QString startUpperOrDown;
    QString endUpperOrDown;
    int32_t changeStationOrderInStartRouteNumber = 0;
    int32_t changeStationOrderInEndRouteNumber = 0;
    int32_t startRouteId = 0;
    int32_t endRouteId = 0;
    QString startBeginTime;
    QString startEndTime;
    QString startPlanTime;
    QString endBeginTime;
    QString endEndTime;
    QString endPlanTime;
    QString startComments;
    QString endComments;
    QString startBusDistance;
    QString endBusDistance;

    std::optional<QString> startRouteNumberNew;
    std::optional<QString> endRouteNumberNew;
    std::optional<QString> startChangeStationName;
    std::optional<QString> startChangeStationLat;
    std::optional<QString> startChangeStationLng;
    std::optional<QString> endChangeStationName;
    std::optional<QString> endChangeStationLat;
    std::optional<QString> endChangeStationLng;
    std::optional<QString> fromStationNameInStartRoute;
    std::optional<QString> fromStationLatInStartRoute;
    std::optional<QString> fromStationLngInStartRoute;
    std::optional<QString> toStationNameInStartRoute;
    std::optional<QString> toStationLatInStartRoute;
    std::optional<QString> toStationLngInStartRoute;
    std::optional<QString> fromStationNameInEndRoute;
    std::optional<QString> fromStationLatInEndRoute;
    std::optional<QString> fromStationLngInEndRoute;
    std::optional<QString> toStationNameInEndRoute;
    std::optional<QString> toStationLatInEndRoute;
    std::optional<QString> toStationLngInEndRoute;

    std::optional<QString> startStationLat;
    std::optional<QString> startStationLng;
    std::optional<QString> endStationLat;
    std::optional<QString> endStationLng;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static Transfer deserialize(const QByteArray& bytes);
};
