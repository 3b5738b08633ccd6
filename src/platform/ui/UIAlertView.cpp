#include "platform/ui/UIAlertView.h"

#include "platform/ui/UIAlertViewDelegate.h"
#include "platform/ui/UIRecorder.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kBoxWidth = 270;
}

UIAlertView::UIAlertView(const QString& title, const QString& message, UIAlertViewDelegate* delegate,
                         const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : UIOverlay(nullptr, QColor(0, 0, 0, 100), true)
    , m_title(title)
    , m_message(message)
{
    setObjectName(QStringLiteral("alertView"));
    hide();
    setDelegate(delegate);
    if (!cancelButtonTitle.isEmpty()) {
        m_buttons << cancelButtonTitle;
        m_cancelIndex = 0;
    }
    m_buttons << otherButtonTitles;
}

void UIAlertView::setDelegate(UIAlertViewDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateGuard = dynamic_cast<QObject*>(delegate);
    m_delegateIsQObject = m_delegateGuard != nullptr;
}

void UIAlertView::setHandler(QObject* context, std::function<void(int)> handler)
{
    m_handlerContext = context;
    m_handler = std::move(handler);
}

void UIAlertView::build()
{
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("alertBox"));
    box->setStyleSheet(QStringLiteral("#alertBox { background: #f7f7f7; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 18, 16, 8);
    column->setSpacing(6);
    if (!m_title.isEmpty()) {
        auto* t = new QLabel(m_title, box);
        t->setObjectName(QStringLiteral("alertTitle"));
        t->setAlignment(Qt::AlignCenter);
        t->setWordWrap(true);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        column->addWidget(t);
    }
    if (!m_message.isEmpty()) {
        auto* m = new QLabel(m_message, box);
        m->setObjectName(QStringLiteral("alertMessage"));
        m->setAlignment(Qt::AlignCenter);
        m->setWordWrap(true);
        column->addWidget(m);
    }
    QBoxLayout* buttons = m_buttons.size() <= 2 ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    buttons->setSpacing(4);
    // Two buttons: cancel on the left, as on the phone.
    for (int i = 0; i < m_buttons.size(); ++i) {
        auto* b = new QPushButton(m_buttons.at(i), box);
        b->setObjectName(QStringLiteral("alertButton%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(40);
        b->setStyleSheet(i == m_cancelIndex
                             ? QStringLiteral("QPushButton { border: none; color: #007aff; }")
                             : QStringLiteral("QPushButton { border: none; color: #007aff; font-weight: bold; }"));
        connect(b, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    box->setFixedWidth(std::min(kBoxWidth, width() - 20));
    box->adjustSize();
    box->move((width() - box->width()) / 2, (height() - box->height()) / 2);
}

void UIAlertView::show()
{
    showInView(nullptr);
}

void UIAlertView::showInView(QWidget* view)
{
    if (m_shown)
        return;
    moveToHost(view);
    m_shown = true;
    build();
    present();
    UIRecord rec;
    rec.kind = QStringLiteral("alert");
    rec.title = m_title;
    rec.text = m_message;
    rec.buttons = m_buttons;
    rec.cancelIndex = m_cancelIndex;
    rec.tag = m_tag;
    UIRecorder::record(rec);
}

void UIAlertView::clickButtonAtIndex(int index)
{
    if (!m_shown || m_answered || index < 0 || index >= m_buttons.size())
        return;
    m_answered = true;
    hide();
    deleteLater();
    QPointer<UIAlertView> self(this);
    if (m_delegate && (!m_delegateIsQObject || m_delegateGuard))
        m_delegate->alertView(this, index);
    if (self && m_handler && m_handlerContext)
        m_handler(index);
}

QList<UIAlertView*> UIAlertView::visibleAlerts(QWidget* window)
{
    QList<UIAlertView*> out;
    const auto tops = window ? QWidgetList{window} : QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (auto* a = qobject_cast<UIAlertView*>(top); a && a->m_shown && !a->m_answered)
            out << a;
        for (auto* a : top->findChildren<UIAlertView*>()) {
            if (a->m_shown && !a->m_answered)
                out << a;
        }
    }
    return out;
}
