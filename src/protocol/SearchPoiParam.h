#pragma once
// Place search around a position (nearby stops): eight texts, seven 32-bit values, citycode.
// lat/lng are device coordinates (WGS-84) as decimal-degree texts; pages count from 1.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class SearchPoiParam : public ISerializeObject {
public:
    QString area;
    QString shangquan;
    QString lat;
    QString lng;
    QString radius;  // metres, as text
    QString searchtype;
    QString keyword;
    QString price;
    int32_t qyflag = 0;
    int32_t spflag = 0;
    int32_t yhjflag = 0;
    int32_t hdflag = 0;
    int32_t tgflag = 0;
    int32_t perpage_count = 20;
    int32_t page_index = 1;
    QString citycode;

    [[nodiscard]] QByteArray serialize() const override;
    static SearchPoiParam deserialize(const QByteArray& bytes);  // simulator side
};
