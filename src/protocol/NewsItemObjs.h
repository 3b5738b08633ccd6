#pragma once
// Reply to the news query. Layout: count, one block per NewsItemObj.
#include "protocol/NewsItemObj.h"

#include <QList>

class NewsItemObjs : public ISerializeObject {
public:
    QList<NewsItemObj> items;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static NewsItemObjs deserialize(const QByteArray& bytes);
};
