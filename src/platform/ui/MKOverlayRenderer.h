#pragma once
// How the map view draws an overlay; a screen makes one per overlay in
// MKMapViewDelegate::rendererForOverlay (the map's default line when it gives none).
// Main thread only.
#include <QColor>
#include <QPixmap>
#include <QString>

class MKOverlayRenderer {
public:
    virtual ~MKOverlayRenderer() = default;
};

class MKPolylineRenderer : public MKOverlayRenderer {
public:
    double lineWidth = 4.0;             // pixels
    QColor strokeColor{0x2E, 0x7C, 0xF6};
    bool lineDash = false;              // dashed (walks)
    // A picture repeated along the line instead of the colour; false when the picture is
    // missing (the colour stays).
    bool loadStrokeTextureImage(const QString& imageName);
    [[nodiscard]] const QPixmap& strokeTexture() const { return m_texture; }
    [[nodiscard]] QString strokeTextureName() const { return m_textureName; }

private:
    QPixmap m_texture;
    QString m_textureName;
};
