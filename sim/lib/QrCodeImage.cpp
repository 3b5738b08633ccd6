/*
 * Turns a text into a QR picture with libqrencode and builds the demo camera's frames from it.
 * make encodes the text's UTF-8 bytes at medium error correction and paints each dark module as a
 * square inside a white border. frame centres that picture on a grey canvas, and writeDemoFrames
 * runs frame over demoTexts and saves each result as a numbered PNG.
 */
#include "sim/lib/QrCodeImage.h"

#include <QDir>
#include <QPainter>

#include <qrencode.h>

namespace sim {

QImage QrCodeImage::make(const QString& text, int scale) {
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits; 8-bit mode keeps the UTF-8
    // bytes as they are.
    QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    if (!code) return {};
    constexpr int kQuiet = 4;
    // For example, 25 modules at scale 6 gives (25 + 8) * 6 = 198 pixels a side.
    const int side = (code->width + 2 * kQuiet) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                p.fillRect((x + kQuiet) * scale, (y + kQuiet) * scale, scale, scale, Qt::black);
    p.end();
    QRcode_free(code);
    return image;
}

QImage QrCodeImage::frame(const QString& text, const QSize& size, const QPoint& centre, int scale) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(QColor(0xC8, 0xC8, 0xC0));
    const QImage code = make(text, scale);
    if (code.isNull()) return frame;
    QPainter p(&frame);
    // The offset is half the code's size, so the code's middle lands on centre; any part outside
    // the frame is clipped.
    p.drawImage(centre - QPoint(code.width() / 2, code.height() / 2), code);
    return frame;
}

QStringList QrCodeImage::demoTexts(const QString& operatorBase, const QString& otherBase) {
    return {
        operatorBase + QStringLiteral("/?stationid=10007"),
        operatorBase + QStringLiteral("/pages/bridge.html"),
        otherBase + QStringLiteral("/pages/bridge.html"),
        QStringLiteral("Trovu 公交"),
    };
}

QStringList QrCodeImage::writeDemoFrames(const QString& dir, const QString& operatorBase, const QString& otherBase) {
    const QStringList texts = demoTexts(operatorBase, otherBase);
    QStringList written;
    for (int i = 0; i < texts.size(); ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("%1.png").arg(i + 1));
        // A failed save is skipped without stopping the loop, so the list can be shorter than the
        // texts.
        if (frame(texts.at(i), QSize(750, 1334), QPoint(375, 667), 8).save(path, "PNG")) written << path;
    }
    return written;
}

}  // namespace sim
