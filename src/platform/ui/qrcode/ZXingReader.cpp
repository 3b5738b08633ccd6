// The QR-code reader on zxing-cpp, built as the loadable module "trovu_qrcode".
#include "platform/ui/QrCodeModule.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <type_traits>

// Reads the QR codes in an 8-bit grey image and appends each valid one with its text and bounding
// box, as fractions of the image size. A null image, another format or a null list returns with
// nothing added.
extern "C" __attribute__((visibility("default"))) void trovu_read_qr_codes(const QImage& grey, QList<QrCodeRead>* codes) {
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8 || !codes) return;
    // The stride is passed along, so scan lines padded beyond the width are read correctly.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) continue;
        const auto& position = result.position();
        // The box spans the extremes of the four corners: corners from x 100 to 300 in a
        // 1000-pixel-wide image give a left of 0.1 and a width of 0.2.
        int minX = position.topLeft().x, maxX = minX, minY = position.topLeft().y, maxY = minY;
        for (int i = 0; i < 4; ++i) {
            minX = std::min(minX, position[i].x), maxX = std::max(maxX, position[i].x);
            minY = std::min(minY, position[i].y), maxY = std::max(maxY, position[i].y);
        }
        codes->append(QrCodeRead{QString::fromStdString(result.text()),
                                 QRectF(double(minX) / grey.width(), double(minY) / grey.height(),
                                        double(maxX - minX) / grey.width(), double(maxY - minY) / grey.height())});
    }
}

// The function's type is the one AVCaptureSession looks up.
static_assert(std::is_same_v<decltype(&trovu_read_qr_codes), QrCodeReaderFunction>);
