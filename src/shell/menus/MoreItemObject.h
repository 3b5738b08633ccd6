#pragma once
// One row of the More tab: title, icon name and the "new" mark.
#include <QString>

class MoreItemObject {
public:
    MoreItemObject() = default;
    MoreItemObject(const QString& title, const QString& image, bool hasNew)
        : title(title), image(image), hasNew(hasNew) {}

    QString title;
    QString image;
    bool hasNew = false;
};
