/*
 * Shared life cycle of alerts and action sheets. showOnce covers the host, lets the subclass
 * build, presents and records the choice. clickButtonAtIndex is the one exit: it answers once,
 * hides, schedules deletion and reports the index. The event filter gives Escape to the choice
 * drawn on top, found with drawnAbove.
 */
#include "platform/ui/UIChoiceOverlay.h"

#include "platform/ui/UIRecorder.h"

#include <QKeyEvent>

namespace {

// Whether a is drawn above b, two widgets of one window: children later in their parent's list
// are drawn over earlier ones.
bool drawnAbove(const QWidget* a, const QWidget* b) {
    // Each list runs from the top-level window down to the widget. i stops at the first level
    // where the two lines differ, so lineA[i-1] is their deepest shared ancestor.
    QList<const QWidget*> lineA, lineB;   // from the window down
    for (const QWidget* w = a; w; w = w->parentWidget()) lineA.prepend(w);
    for (const QWidget* w = b; w; w = w->parentWidget()) lineB.prepend(w);
    qsizetype i = 0;
    while (i < lineA.size() && i < lineB.size() && lineA[i] == lineB[i]) ++i;
    if (i == 0 || i == lineA.size()) return false;   // another window, or a holds b
    if (i == lineB.size()) return true;              // b holds a
    const QObjectList& siblings = lineA[i - 1]->children();
    return siblings.indexOf(lineA[i]) > siblings.indexOf(lineB[i]);
}

}  // namespace

UIChoiceOverlay::UIChoiceOverlay(const QString& objectName) : UIOverlay(nullptr, QColor(0, 0, 0, 100), true) {
    setObjectName(objectName);
    // The overlay stays hidden until showOnce presents it.
    hide();
}

void UIChoiceOverlay::setHandler(QObject* context, std::function<void(int)> handler) {
    m_handlerContext = context;
    m_handler = std::move(handler);
}

void UIChoiceOverlay::showInView(QWidget* view) { showOnce(hostFor(view)); }

void UIChoiceOverlay::showWithin(QWidget* area) { showOnce(area ? area : hostFor(nullptr)); }

void UIChoiceOverlay::showOnce(QWidget* host) {
    // Calls after the first return here, so the content is built and recorded once.
    if (m_shown) return;
    cover(host);
    m_shown = true;
    build();
    present();
    UIRecord rec;
    rec.title = m_title;
    rec.buttons = m_buttons;
    rec.cancelIndex = m_cancelIndex;
    rec.tag = m_tag;
    describe(rec);
    UIRecorder::record(rec);
}

bool UIChoiceOverlay::isTopIn(QWidget* window) const {
    if (!isWaiting() || this->window() != window) return false;
    for (const UIChoiceOverlay* other : waiting<UIChoiceOverlay>(window))
        if (drawnAbove(other, this)) return false;
    return true;
}

bool UIChoiceOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // The top choice swallows every Escape, even a repeat or one that aimedBeforeShown
        // rejects; those reach no button.
        if (key->key() == Qt::Key_Escape && widget && isTopIn(widget->window())) {
            // Without a cancel button (-1) nothing is chosen.
            if (!key->isAutoRepeat() && !aimedBeforeShown(*key)) clickButtonAtIndex(m_cancelIndex);
            return true;
        }
    }
    return UIOverlay::eventFilter(watched, event);
}

void UIChoiceOverlay::clickButtonAtIndex(int index) {
    // m_answered is set before anyone is told, so a second click, or one made by the delegate,
    // returns here.
    if (!m_shown || m_answered || index < 0 || index >= m_buttons.size()) return;
    m_answered = true;
    hide();
    // Deletion waits for the event loop, so the object lives through the calls below; self still
    // guards against a delegate that deletes it at once.
    deleteLater();
    QPointer<UIChoiceOverlay> self(this);
    tellDelegate(index);
    if (self && m_handler && m_handlerContext) m_handler(index);
}
