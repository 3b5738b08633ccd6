#pragma once

#include <QString>

// A tab's title and pictures by name (normal, selected), and an optional badge text.
struct UITabBarItem {
    QString title;
    QString imageName;
    QString selectedImageName;
    QString badgeValue;

    friend bool operator==(const UITabBarItem&, const UITabBarItem&) = default;
};
