#pragma once
// What AVCaptureSession asks of the barcode library. The working one (zxing-cpp) is the module
// "trovu_qrcode" (src/platform/ui/qrcode), loaded with the first camera frame read, so a start
// does not load ZXing.
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

// A QR code found in a frame: its text and where it was, normalised to the frame (0..1).
struct QrCodeRead {
    QString text;
    QRectF bounds;
};

// Appends the QR codes of a Format_Grayscale8 frame to *codes.
extern "C" using QrCodeReaderFunction = void (*)(const QImage& grey, QList<QrCodeRead>* codes);
inline constexpr char kQrCodeReaderSymbol[] = "trovu_read_qr_codes";
