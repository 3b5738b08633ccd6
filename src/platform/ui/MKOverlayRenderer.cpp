/*
 * Loads a named stroke texture; the name is kept even when the loaded picture is null.
 */
#include "platform/ui/MKOverlayRenderer.h"

#include "platform/ui/UIImage.h"

bool MKPolylineRenderer::loadStrokeTextureImage(const QString& imageName) {
    if (!UIImage::exists(imageName)) return false;
    m_texture = UIImage::imageNamed(imageName);
    m_textureName = imageName;
    return !m_texture.isNull();
}
