/*
 * Builds and reports a sheet pinned to the bottom edge, on top of UIChoiceOverlay. The
 * constructors fill m_buttons and the cancel and destructive indices. build() turns them into a
 * panel when the sheet is first shown. Every button, and a tap outside the panel, goes to
 * clickButtonAtIndex, which calls tellDelegate. describe() adds the kind and destructive index to
 * the record the base fills.
 */
#include "platform/ui/UIActionSheet.h"

#include "platform/ui/UIActionSheetDelegate.h"
#include "platform/ui/UIRecorder.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kButtonHeight = 44;
}

UIActionSheet::UIActionSheet()
    : UIChoiceOverlay(QStringLiteral("actionSheet"))
{
    // A tap outside the panel picks the cancel button; with no cancel index (-1) the tap does
    // nothing.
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
    // Order sets the indices: destructive "Delete", others {"Copy", "Move"} and cancel "Cancel"
    // give 0, 1, 2, 3, so m_destructiveIndex is 0 and m_cancelIndex 3.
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

void UIActionSheet::setDelegate(UIActionSheetDelegate* delegate)
{
    m_delegate.set(delegate);
}

void UIActionSheet::build()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("actionSheetPanel"));
    // Grey between the white buttons, by a sheet: the window's sheet would win over a palette.
    panel->setStyleSheet(QStringLiteral("#actionSheetPanel { background: rgb(239, 239, 244); }"
                                        " QLabel { background: transparent; }"));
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
        // A button that is both destructive and cancel is red and bold.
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
    // Other buttons are added in index order; the cancel button is left out here so it sits last,
    // below an 8 px gap.
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i != m_cancelIndex)
            column->addWidget(makeButton(i));
    }
    // setCancelButtonIndex accepts any value; with an index past the last button, no cancel button
    // is drawn, and every button is still listed above.
    if (m_cancelIndex >= 0 && m_cancelIndex < m_buttons.size()) {
        column->addSpacing(8);
        column->addWidget(makeButton(m_cancelIndex));
    }
    // The panel is pinned to the bottom edge, at the overlay's full width and as tall as its size
    // hint.
    const int h = panel->sizeHint().height();
    panel->setGeometry(0, height() - h, width(), h);
}

void UIActionSheet::describe(UIRecord& record) const
{
    record.kind = QStringLiteral("actionSheet");
    record.destructiveIndex = m_destructiveIndex;
}

void UIActionSheet::tellDelegate(int index)
{
    // get() gives null once a QObject delegate has been destroyed, so no call is made then.
    if (UIActionSheetDelegate* delegate = m_delegate.get())
        delegate->actionSheet(this, index);
}
