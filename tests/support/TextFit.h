#pragma once
// Whether a label shows its whole text where it is laid out: a wrapping label is at least as
// tall as its text needs at its width, a one-line label at least as wide as its text, unless
// it ends in "…" with the whole text in its tool tip, or it is an ElidedLabel, which paints
// its text cut with "…" to its width.
#include "platform/ui/ElidedLabel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>

inline bool showsWholeText(const QLabel* label) {
    if (!label || label->text().isEmpty()) return true;
    const QRect room = label->contentsRect();
    if (label->wordWrap()) return label->heightForWidth(label->width()) <= label->height();
    if (label->fontMetrics().horizontalAdvance(label->text()) <= room.width()) return true;
    if (const auto* elided = qobject_cast<const ElidedLabel*>(label)) {
        const QString shown = elided->shownText();
        return shown.endsWith(QChar(0x2026)) && label->fontMetrics().horizontalAdvance(shown) <= room.width();
    }
    return label->text().endsWith(QChar(0x2026)) && !label->toolTip().isEmpty();
}

inline QString fitReport(const QLabel* label) {
    return QStringLiteral("%1 \"%2\" in %3x%4").arg(label->objectName(), label->text()).arg(label->width()).arg(label->height());
}
