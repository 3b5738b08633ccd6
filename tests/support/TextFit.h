#pragma once
// Whether a label shows its whole text where it is laid out: a wrapping label is at least as
// tall as its text needs at its width, a one-line label at least as wide as its text, unless
// it ends in "…" with the whole text in its tool tip, or it is an ElidedLabel, which paints
// its text cut with "…" to its width.
#include "platform/ui/ElidedLabel.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QStringList>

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

// What keeps a person from reading the texts under `root`: each visible label with a text that
// is not shown whole at its width (strictly: a text cut with "…" counts too), that its parents
// clip, or that a visible button covers. Empty when every text can be read.
inline QStringList textLayoutFaults(QWidget* root) {
    QStringList faults;
    QList<QLabel*> labels;
    QList<QAbstractButton*> buttons;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0 || w->height() <= 0) continue;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) labels << l;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) buttons << b;
    }
    const auto rectIn = [root](const QWidget* w) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); };
    for (QLabel* l : labels) {
        const QRect r = rectIn(l);
        const QString name = fitReport(l);
        const bool fits = l->wordWrap() ? l->heightForWidth(l->width()) <= l->height()
                                        : l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width();
        if (!fits) faults << name + QStringLiteral(": text wider than the label");
        for (const QWidget* p = l->parentWidget(); p && p != root; p = p->parentWidget())
            if (!rectIn(p).contains(r)) {
                faults << name + QStringLiteral(": cut by ") + p->objectName();
                break;
            }
        for (QAbstractButton* b : buttons)
            if (!b->isAncestorOf(l) && rectIn(b).intersects(r))
                faults << name + QStringLiteral(": under ") + b->objectName() + QStringLiteral(" \"") + b->text() + u'"';
    }
    return faults;
}
