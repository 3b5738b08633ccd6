/*
 * A QPushButton that swaps its icon by state. Pressed, released and setSelected all lead to
 * updateImage, which asks currentImageName for the picture and loads it through UIImage.
 */
#include "platform/ui/UIButton.h"

#include "platform/ui/UIImage.h"

UIButton::UIButton(QWidget* parent)
    : QPushButton(parent)
{
    // Both edges refresh the icon, so the highlighted picture shows only while the button is held
    // down.
    connect(this, &QPushButton::pressed, this, &UIButton::updateImage);
    connect(this, &QPushButton::released, this, &UIButton::updateImage);
}

UIButton::UIButton(const QString& title, QWidget* parent)
    : UIButton(parent)
{
    setText(title);
}

void UIButton::setImageNamed(const QString& normal, const QString& highlighted, const QString& selected)
{
    m_normal = normal;
    m_highlighted = highlighted;
    m_selectedImage = selected;
    // With a picture, the button goes flat and draws the icon without the raised button face.
    setFlat(!normal.isEmpty());
    updateImage();
}

QString UIButton::currentImageName() const
{
    // Pressed wins over selected, and selected over normal; an empty state picture falls back to
    // the next one.
    if (isDown() && !m_highlighted.isEmpty())
        return m_highlighted;
    if (m_selected && !m_selectedImage.isEmpty())
        return m_selectedImage;
    return m_normal;
}

void UIButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateImage();
}

void UIButton::setTitleColor(const QColor& normal, const QColor& highlighted)
{
    // HexArgb keeps the colour's alpha. The call replaces any style sheet set on this button
    // before.
    QString css = QStringLiteral("QPushButton { color: %1; }").arg(normal.name(QColor::HexArgb));
    if (highlighted.isValid())
        css += QStringLiteral(" QPushButton:pressed { color: %1; }").arg(highlighted.name(QColor::HexArgb));
    setStyleSheet(css);
}

void UIButton::updateImage()
{
    const QString name = currentImageName();
    if (name.isEmpty()) {
        setIcon(QIcon());
        return;
    }
    const QPixmap pm = UIImage::imageNamed(name);
    setIcon(QIcon(pm));
    // The icon is sized in device-independent pixels, so an @2x picture shows at half its pixel
    // size.
    setIconSize(pm.deviceIndependentSize().toSize());
    setProperty("imageName", name);
}
