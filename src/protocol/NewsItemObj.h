#pragma once
// One news item: text news, big and small banners, the launch advertisement, pop-up notices.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class NewsItemObj : public ISerializeObject {
public:
    int32_t ID = 0;
    QString type;
    QString title;
    QString content;
    QString imgdata;
    QString clickurl;
    QString imgtype;
    QString homepage;
    QString loginflag;  // "1": opening the item needs a signed-in user
    bool isQuanGuo = false;  // screen-only: came from the nationwide server

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static NewsItemObj deserialize(const QByteArray& bytes);
};
