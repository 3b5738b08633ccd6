#pragma once
// QR code pictures (libqrencode) for the camera stand-in's demo frames and for tests: the
// code of a text, black on white with a quiet zone, optionally placed on a larger picture.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace sim {

struct QrCodeImage {
    // The code alone, `scale` pixels a module, four modules of quiet zone; null on failure.
    [[nodiscard]] static QImage make(const QString& text, int scale = 6);
    // A camera frame of `size` (light grey) with the code centred at `centre`.
    [[nodiscard]] static QImage frame(const QString& text, const QSize& size, const QPoint& centre, int scale = 6);
    // The texts of the demo camera's codes: a stop code of 武林广场 on the operator's host, a
    // page the operator's web host serves, the same page on the other host, a plain text.
    [[nodiscard]] static QStringList demoTexts(const QString& operatorBase, const QString& otherBase);
    // The demo camera's pictures of those texts, written into dir as 1.png, 2.png, ...
    // Returns the files written.
    static QStringList writeDemoFrames(const QString& dir, const QString& operatorBase, const QString& otherBase);
};

}  // namespace sim
