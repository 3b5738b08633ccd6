#pragma once
// One place listing of the place search: 16 integers and 20 texts.
// poix is the longitude and poiy the latitude, device coordinates (WGS-84), decimal degrees.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class Merchant : public ISerializeObject {
public:
    int32_t _id = 0;
    int32_t merchantid = 0;
    QString name;
    int32_t area = 0;
    QString areaname;
    int32_t businessarea = 0;
    QString businessareaname;
    int32_t street = 0;
    QString streetname;
    int32_t merchanttype = 0;
    QString merchanttypename;
    int32_t audits = 0;
    int32_t qyflag = 0;
    int32_t spflag = 0;
    int32_t yhjflag = 0;
    int32_t hdflag = 0;
    int32_t tgflag = 0;
    QString aveprice;
    int32_t recommend = 0;
    int32_t hot = 0;
    int32_t click = 0;
    QString goodstype;
    QString contact;
    QString moblie;
    QString phone;
    QString address;
    QString context;
    QString bus;
    QString poix;
    QString poiy;
    QString datetime;
    QString audatetime;
    int32_t status = 0;
    QString datecheck;
    QString timecheck;
    QString imageurl;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static Merchant deserialize(const QByteArray& bytes);
};
