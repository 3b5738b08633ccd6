#include "platform/ui/UIChoiceOverlay.h"

#include "platform/ui/UIRecorder.h"

UIChoiceOverlay::UIChoiceOverlay(const QString& objectName) : UIOverlay(nullptr, QColor(0, 0, 0, 100), true) {
    setObjectName(objectName);
    hide();
}

void UIChoiceOverlay::setHandler(QObject* context, std::function<void(int)> handler) {
    m_handlerContext = context;
    m_handler = std::move(handler);
}

void UIChoiceOverlay::showInView(QWidget* view) { showOnce(hostFor(view)); }

void UIChoiceOverlay::showWithin(QWidget* area) { showOnce(area ? area : hostFor(nullptr)); }

void UIChoiceOverlay::showOnce(QWidget* host) {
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

void UIChoiceOverlay::clickButtonAtIndex(int index) {
    if (!m_shown || m_answered || index < 0 || index >= m_buttons.size()) return;
    m_answered = true;
    hide();
    deleteLater();
    QPointer<UIChoiceOverlay> self(this);
    tellDelegate(index);
    if (self && m_handler && m_handlerContext) m_handler(index);
}
