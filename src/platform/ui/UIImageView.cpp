/*
 * A QLabel that shows pictures by name. Animation steps through frame names on a repeating Timer.
 * showFrame leaves m_name alone, so stopAnimating can put the named picture back.
 */
#include "platform/ui/UIImageView.h"

#include "platform/Timer.h"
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

void UIImageView::showFrame(const QString& name)
{
    setProperty("imageName", name);
    setPixmap(UIImage::imageNamed(name));
}

void UIImageView::startAnimating()
{
    // Stopping first keeps a single timer running.
    stopAnimating();
    if (m_frames.isEmpty())
        return;
    m_frame = 0;
    showFrame(m_frames.first());
    // Without a duration, the frames run at 30 per second: 6 frames give 6/30 = 0.2 s in all, 1/30
    // s each.
    const double perFrame = (m_duration > 0 ? m_duration : m_frames.size() / 30.0) / m_frames.size();
    m_animation = Timer::scheduledTimer(this, perFrame, true, [this] {
        m_frame = (m_frame + 1) % static_cast<int>(m_frames.size());
        showFrame(m_frames[m_frame]);
    });
}

void UIImageView::stopAnimating()
{
    if (!m_animation)
        return;
    m_animation->invalidate();
    m_animation = nullptr;
    // A picture from setImage is not brought back: m_name is empty then, so the label is cleared.
    setImageNamed(m_name);
}
