#include "platform/ui/UIActionSheet.h"

#include "platform/ui/UIActionSheetDelegate.h"
#include "platform/ui/UIRecorder.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kButtonHeight = 44;
}

UIActionSheet::UIActionSheet()
    : UIOverlay(nullptr, QColor(0, 0, 0, 100), true)
{
    setObjectName(QStringLiteral("actionSheet"));
    hide();
    connect(this, &UIOverlay::backgroundTapped, this, [this] {
        if (m_cancelIndex >= 0)
            clickButtonAtIndex(m_cancelIndex);
    });
}

UIActionSheet::UIActionSheet(const QString& title, UIActionSheetDelegate* delegate, const QString& cancelButtonTitle,
                             const QString& destructiveButtonTitle, const QStringList& otherButtonTitles)
    : UIActionSheet()
{
    m_title = title;
    setDelegate(delegate);
    if (!destructiveButtonTitle.isEmpty())
        m_destructiveIndex = addButtonWithTitle(destructiveButtonTitle);
    for (const QString& t : otherButtonTitles)
        addButtonWithTitle(t);
    if (!cancelButtonTitle.isEmpty())
        m_cancelIndex = addButtonWithTitle(cancelButtonTitle);
}

int UIActionSheet::addButtonWithTitle(const QString& title)
{
    m_buttons << title;
    return static_cast<int>(m_buttons.size()) - 1;
}

QString UIActionSheet::buttonTitleAtIndex(int index) const
{
    return m_buttons.value(index);
}

void UIActionSheet::setDelegate(UIActionSheetDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateGuard = dynamic_cast<QObject*>(delegate);
    m_delegateIsQObject = m_delegateGuard != nullptr;
}

void UIActionSheet::setHandler(QObject* context, std::function<void(int)> handler)
{
    m_handlerContext = context;
    m_handler = std::move(handler);
}

void UIActionSheet::build()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("actionSheetPanel"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(239, 239, 244));
    panel->setPalette(pal);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(1);
    if (!m_title.isEmpty()) {
        auto* label = new QLabel(m_title, panel);
        label->setObjectName(QStringLiteral("actionSheetTitle"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    auto makeButton = [this, panel](int index) {
        auto* b = new QPushButton(m_buttons.at(index), panel);
        b->setObjectName(QStringLiteral("actionSheetButton%1").arg(index));
        b->setFixedHeight(kButtonHeight);
        b->setFocusPolicy(Qt::NoFocus);
        QString css = QStringLiteral("QPushButton { background: white; border: none; font-size: 17px;");
        if (index == m_destructiveIndex)
            css += QStringLiteral(" color: #ff3b30;");
        else
            css += QStringLiteral(" color: #007aff;");
        if (index == m_cancelIndex)
            css += QStringLiteral(" font-weight: bold;");
        css += QStringLiteral(" } QPushButton:pressed { background: #d9d9d9; }");
        b->setStyleSheet(css);
        connect(b, &QPushButton::clicked, this, [this, index] { clickButtonAtIndex(index); });
        return b;
    };
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i != m_cancelIndex)
            column->addWidget(makeButton(i));
    }
    if (m_cancelIndex >= 0 && m_cancelIndex < m_buttons.size()) {
        column->addSpacing(8);
        column->addWidget(makeButton(m_cancelIndex));
    }
    const int h = panel->sizeHint().height();
    panel->setGeometry(0, height() - h, width(), h);
}

void UIActionSheet::showInView(QWidget* view)
{
    if (m_shown)
        return;
    moveToHost(view);
    m_shown = true;
    build();
    present();
    UIRecord rec;
    rec.kind = QStringLiteral("actionSheet");
    rec.title = m_title;
    rec.buttons = m_buttons;
    rec.cancelIndex = m_cancelIndex;
    rec.destructiveIndex = m_destructiveIndex;
    rec.tag = m_tag;
    UIRecorder::record(rec);
}

void UIActionSheet::clickButtonAtIndex(int index)
{
    if (!m_shown || m_answered || index < 0 || index >= m_buttons.size())
        return;
    m_answered = true;
    hide();
    deleteLater();
    QPointer<UIActionSheet> self(this);
    if (m_delegate && (!m_delegateIsQObject || m_delegateGuard))
        m_delegate->actionSheet(this, index);
    if (self && m_handler && m_handlerContext)
        m_handler(index);
}

QList<UIActionSheet*> UIActionSheet::visibleSheets(QWidget* window)
{
    QList<UIActionSheet*> out;
    const auto tops = window ? QWidgetList{window} : QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (auto* s = qobject_cast<UIActionSheet*>(top); s && s->m_shown && !s->m_answered)
            out << s;
        for (auto* s : top->findChildren<UIActionSheet*>()) {
            if (s->m_shown && !s->m_answered)
                out << s;
        }
    }
    return out;
}
