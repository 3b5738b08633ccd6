#pragma once

#include "platform/ui/UIOverlay.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>

#include <functional>

struct UIRecord;

// What alerts and action sheets share: a title, buttons numbered from 0 with a cancel index,
// a tag, a delegate (held weakly when it is a QObject) and a handler run with the chosen index
// while its context lives. A choice is taken once: the overlay hides, tells its delegate and
// handler, and deletes itself. Escape pressed in a window belongs to the choice drawn on top
// there: a press made on it (not before it came on screen, not a key's repeat) takes its cancel
// button, if it has one; whatever has the focus gets nothing. Main thread only.
class UIChoiceOverlay : public UIOverlay {
    Q_OBJECT
public:
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    [[nodiscard]] QString buttonTitleAtIndex(int index) const { return m_buttons.value(index); }
    [[nodiscard]] int cancelButtonIndex() const { return m_cancelIndex; }
    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Runs with the chosen index while context lives.
    void setHandler(QObject* context, std::function<void(int)> handler);

    // Shows over the window of `view` (the key window when null), once.
    void showInView(QWidget* view);
    // Shows over `area` only, once: what lies outside it (a navigation bar) stays usable.
    void showWithin(QWidget* area);
    // The user's choice of a button (also used by the test driver).
    void clickButtonAtIndex(int index);
    [[nodiscard]] bool isShown() const { return m_shown; }

protected:
    explicit UIChoiceOverlay(const QString& objectName);

    // A delegate of the overlay's own kind, held weakly when it is a QObject.
    template <class Delegate> class DelegateRef {
    public:
        void set(Delegate* delegate) {
            m_delegate = delegate;
            m_guard = dynamic_cast<QObject*>(delegate);
            m_isQObject = m_guard != nullptr;
        }
        [[nodiscard]] Delegate* get() const { return m_delegate && (!m_isQObject || m_guard) ? m_delegate : nullptr; }

    private:
        Delegate* m_delegate = nullptr;
        QPointer<QObject> m_guard;
        bool m_isQObject = false;
    };

    // The overlays of type T still waiting for a choice in that window (all windows when null).
    template <class T> static QList<T*> waiting(QWidget* window) {
        QList<T*> out;
        const auto tops = window ? QWidgetList{window} : QApplication::topLevelWidgets();
        for (QWidget* top : tops) {
            if (auto* o = qobject_cast<T*>(top); o && o->isWaiting()) out << o;
            for (auto* o : top->findChildren<T*>())
                if (o->isWaiting()) out << o;
        }
        return out;
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Lays out the content once, when first shown.
    virtual void build() = 0;
    // What the recorder keeps of this overlay when it is shown (kind, texts).
    virtual void describe(UIRecord& record) const = 0;
    virtual void tellDelegate(int index) = 0;

    QString m_title;
    QStringList m_buttons;
    int m_cancelIndex = -1;

private:
    void showOnce(QWidget* host);
    [[nodiscard]] bool isWaiting() const { return m_shown && !m_answered; }
    // Whether this one (on show: its filter is on) is drawn on top of the choices waiting in that window.
    [[nodiscard]] bool isTopIn(QWidget* window) const;

    int m_tag = 0;
    bool m_shown = false;
    bool m_answered = false;
    QPointer<QObject> m_handlerContext;
    std::function<void(int)> m_handler;
};
