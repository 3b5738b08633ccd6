/*
 * A Toast is an overlay in a fully transparent colour holding one centred, word-wrapped,
 * plain-text label sized to its text. show() records the text first, replaces any toast already on
 * the host, and schedules the new one to hide and delete itself. currentText() reads the text of
 * the first unhidden toast in a given window, or else in all top-level windows.
 */
#include "platform/ui/Toast.h"

#include "platform/Timer.h"
#include "platform/ui/UIRecorder.h"

#include <QApplication>
#include <QLabel>

Toast::Toast(QWidget* host, const QString& text)
    : UIOverlay(host, QColor(0, 0, 0, 0), false)
    , m_text(text)
    , m_label(new QLabel(text, this))
{
    setObjectName(QStringLiteral("toast"));
    m_label->setObjectName(QStringLiteral("toastText"));
    m_label->setTextFormat(Qt::PlainText);   // server texts show as they come, never as markup
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("QLabel { background: rgba(0,0,0,200); color: white; border-radius: 6px; padding: 10px; }"));
    m_label->ensurePolished();  // the style sheet's padding and font count in the size below
    // The label is at most the overlay's width less 80, but never below 100; for example, a
    // 400-wide overlay allows 320. A single line is as wide as its text measures, plus padding and
    // 2.
    const int maxWidth = std::max(100, width() - 80);
    const QMargins pad(10, 10, 10, 10);
    const QFontMetrics fm = m_label->fontMetrics();
    const int textWidth = fm.horizontalAdvance(text) + pad.left() + pad.right() + 2;
    const int w = std::min(maxWidth, textWidth);
    const QRect textRect = fm.boundingRect(QRect(0, 0, w - pad.left() - pad.right(), 10000),
                                           Qt::AlignCenter | Qt::TextWordWrap, text);
    m_label->setFixedWidth(w);
    // The larger of the label's own height for that width and the measured wrapped text plus
    // padding is used, so neither measure can clip the text.
    m_label->setFixedHeight(std::max(m_label->heightForWidth(w), textRect.height() + pad.top() + pad.bottom() + 2));
    m_label->move((width() - m_label->width()) / 2, (height() - m_label->height()) / 2);
}

void Toast::show(QWidget* parent, const QString& text, double seconds)
{
    // A zero or negative duration falls back to kShort.
    if (seconds <= 0)
        seconds = kShort;
    UIRecord rec;
    rec.kind = QStringLiteral("toast");
    rec.text = text;
    rec.seconds = seconds;
    UIRecorder::record(rec);

    QWidget* host = hostFor(parent);
    if (!host)
        return;   // no window to show it in; the record is enough
    // Only one toast is kept per host: earlier ones are hidden at once and deleted later.
    for (auto* old : host->findChildren<Toast*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    auto* toast = new Toast(host, text);
    toast->present();
    Timer::scheduledTimer(toast, seconds, false, [toast] {
        toast->hide();
        toast->deleteLater();
    });
}

QString Toast::currentText(QWidget* window)
{
    const auto tops = window ? QWidgetList{window} : QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        for (auto* t : top->findChildren<Toast*>()) {
            if (!t->isHidden())
                return t->m_text;
        }
    }
    return {};
}
