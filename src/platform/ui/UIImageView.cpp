#include "platform/ui/UIImageView.h"

#include "platform/ui/UIImage.h"

UIImageView::UIImageView(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setProperty("fontScaleExempt", true);
}

UIImageView::UIImageView(const QString& imageName, QWidget* parent)
    : UIImageView(parent)
{
    setImageNamed(imageName);
}

void UIImageView::setImageNamed(const QString& name)
{
    m_name = name;
    setProperty("imageName", name);
    if (name.isEmpty())
        clear();
    else
        setPixmap(UIImage::imageNamed(name));
}

void UIImageView::setImage(const QPixmap& pixmap)
{
    m_name.clear();
    setProperty("imageName", QString());
    setPixmap(pixmap);
}
