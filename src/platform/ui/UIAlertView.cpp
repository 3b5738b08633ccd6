/*
 * Builds a centred alert box from the title, message and buttons kept by UIChoiceOverlay, laid out
 * once when the alert is first shown. Each button click goes to clickButtonAtIndex, which answers
 * once and calls tellDelegate. describe() adds the kind "alert" and the message to the shown
 * record.
 */
#include "platform/ui/UIAlertView.h"

#include "platform/ui/UIAlertViewDelegate.h"
#include "platform/ui/UIRecorder.h"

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
    : UIChoiceOverlay(QStringLiteral("alertView"))
    , m_message(message)
{
    m_title = title;
    setDelegate(delegate);
    // The cancel button, when given, takes index 0 and the others follow: cancel "No" with {"Yes"}
    // gives No=0, Yes=1. With no cancel title, m_cancelIndex stays -1 and "Yes" is 0.
    if (!cancelButtonTitle.isEmpty()) {
        m_buttons << cancelButtonTitle;
        m_cancelIndex = 0;
    }
    m_buttons << otherButtonTitles;
}

void UIAlertView::setDelegate(UIAlertViewDelegate* delegate)
{
    m_delegate.set(delegate);
}

void UIAlertView::build()
{
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("alertBox"));
    // Texts and buttons on the box's grey: the window's sheet would give each a white box.
    box->setStyleSheet(QStringLiteral("#alertBox { background: #f7f7f7; border-radius: 12px; }"
                                      " QLabel, QPushButton { background: transparent; }"));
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
    // Up to two buttons share a row; three or more are stacked. The layout has no parent until
    // addLayout hands it to the column.
    QBoxLayout* buttons = m_buttons.size() <= 2 ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    buttons->setSpacing(4);
    // Two buttons: cancel on the left, as on the phone.
    for (int i = 0; i < m_buttons.size(); ++i) {
        auto* b = new QPushButton(m_buttons.at(i), box);
        b->setObjectName(QStringLiteral("alertButton%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(40);
        // Unlike the action sheet, the cancel button here is the plain one and the others are
        // bold.
        b->setStyleSheet(i == m_cancelIndex
                             ? QStringLiteral("QPushButton { border: none; color: #007aff; }")
                             : QStringLiteral("QPushButton { border: none; color: #007aff; font-weight: bold; }"));
        connect(b, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    // The box is never wider than 270 px and stays 10 px clear of each side: a 250 px overlay
    // gives a 230 px box. adjustSize then sets the height before the box is centred.
    box->setFixedWidth(std::min(kBoxWidth, width() - 20));
    box->adjustSize();
    box->move((width() - box->width()) / 2, (height() - box->height()) / 2);
}

void UIAlertView::describe(UIRecord& record) const
{
    record.kind = QStringLiteral("alert");
    record.text = m_message;
}

void UIAlertView::tellDelegate(int index)
{
    // No call is made when a QObject delegate has been destroyed since setDelegate.
    if (UIAlertViewDelegate* delegate = m_delegate.get())
        delegate->alertView(this, index);
}
