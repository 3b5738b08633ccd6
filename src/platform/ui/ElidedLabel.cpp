/*
 * Paints the label's text elided at the right to fit its content width, while text() keeps the
 * whole string. The minimum width shrinks to one ellipsis plus margins, so layouts can squeeze the
 * label.
 */
#include "platform/ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Plain text without wrapping, because elidedText measures a single plain line.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidedLabel::shownText() const {
    // margin() is taken off both sides, and a negative margin counts as zero. A room below zero is
    // clamped to 0.
    const int room = contentsRect().width() - 2 * std::max(margin(), 0);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

QSize ElidedLabel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    size.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right() + 2 * std::max(margin(), 0));
    return size;
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    // With no text, painting is left entirely to QLabel.
    if (text().isEmpty()) return QLabel::paintEvent(event);
    QPainter painter(this);
    drawFrame(&painter);
    const int inset = std::max(margin(), 0);
    // The same inset that shownText() measures with, so the painted rectangle matches the elided
    // width.
    const QRect room = contentsRect().adjusted(inset, inset, -inset, -inset);
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}
