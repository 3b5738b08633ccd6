/*
 * One process-wide event filter scales the point size of every QLabel. On Polish or FontChange, a
 * label's original size is stored in a dynamic property as its base, and apply() sets the font to
 * scaledPointSize(base). setAppFontSize reapplies this to all live labels and emits the change.
 * m_applying marks apply's own setFont, so the FontChange that call triggers is not taken for a
 * new base.
 */
#include "platform/ui/FontScale.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <cmath>

namespace {
constexpr const char* kBaseSize = "fontScaleBasePointSize";
constexpr const char* kExempt = "fontScaleExempt";
}

FontScale& FontScale::instance()
{
    static FontScale* self = new FontScale;   // lives for the process
    return *self;
}

void FontScale::install()
{
    auto& self = instance();
    // Without a QApplication this does nothing, and a later call can still install the filter.
    if (self.m_installed || !qApp)
        return;
    self.m_installed = true;
    qApp->installEventFilter(&self);
}

int FontScale::appFontSize()
{
    return instance().m_appFontSize;
}

qreal FontScale::scaledPointSize(qreal base, int appFontSize)
{
    if (appFontSize != 1 || base <= 0)
        return base;
    // For example, base 10 gives max(12, 12) = 12, base 15 gives max(17, 18) = 18, and base 8
    // gives max(10, 10) = 10. A non-positive base, which is what pointSizeF reports for a
    // pixel-sized font, is returned unchanged.
    return std::max(base + 2.0, std::round(base * 1.2));
}

void FontScale::setAppFontSize(int appFontSize)
{
    auto& self = instance();
    // Any value other than 1 becomes 0.
    const int value = (appFontSize == 1) ? 1 : 0;
    if (value == self.m_appFontSize)
        return;
    self.m_appFontSize = value;
    if (qApp) {
        const auto widgets = QApplication::allWidgets();
        for (QWidget* w : widgets) {
            if (auto* label = qobject_cast<QLabel*>(w))
                apply(label);
        }
    }
    Q_EMIT self.appFontSizeChanged(value);
}

void FontScale::apply(QLabel* label)
{
    if (!label || label->property(kExempt).toBool())
        return;
    auto& self = instance();
    QVariant base = label->property(kBaseSize);
    // On a label's first visit, its current size becomes the base.
    if (!base.isValid()) {
        base = label->font().pointSizeF();
        label->setProperty(kBaseSize, base);
    }
    const qreal want = scaledPointSize(base.toReal(), self.m_appFontSize);
    // Pixel-sized fonts are skipped. An already matching size is also skipped, which avoids a
    // needless setFont and the FontChange it would raise.
    if (want <= 0 || qFuzzyCompare(label->font().pointSizeF(), want))
        return;
    QFont f = label->font();
    f.setPointSizeF(want);
    self.m_applying = true;
    label->setFont(f);
    self.m_applying = false;
}

bool FontScale::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::Polish && type != QEvent::FontChange)
        return false;
    auto* label = qobject_cast<QLabel*>(watched);
    // m_applying means this FontChange comes from apply()'s own setFont.
    if (!label || m_applying)
        return false;
    if (type == QEvent::FontChange) {
        // A size other than the one this filter gave was chosen by the label's code: the new base.
        const QVariant base = label->property(kBaseSize);
        const qreal now = label->font().pointSizeF();
        if (!base.isValid() || !qFuzzyCompare(now, scaledPointSize(base.toReal(), m_appFontSize)))
            label->setProperty(kBaseSize, now);
    }
    apply(label);
    // Always false, so the label still receives the event.
    return false;
}
