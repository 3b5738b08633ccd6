#pragma once
// What a grabbed picture shows, for tests of what a person sees.
#include <QImage>
#include <QRect>

// The pure white pixels of shot within r.
inline int whitePixelsIn(const QImage& shot, const QRect& r) {
    int white = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) white += shot.pixel(x, y) == qRgb(255, 255, 255);
    return white;
}
