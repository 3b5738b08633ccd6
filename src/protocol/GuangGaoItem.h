#pragma once
// One advertisement of the banner query.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class GuangGaoItem : public ISerializeObject {
public:
    int64_t ID = 0;            // travels as a signed 32-bit value
    int64_t displaylevel = 0;  // travels as a signed 32-bit value
    QString title;
    QString content;
    QString route_or_station;
    QString loginflag;
    QString imgtype;
    QString imgurl;
    QString clickurl;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static GuangGaoItem deserialize(const QByteArray& bytes);
};
