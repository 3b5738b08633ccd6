/*
 * Lays out one checkable tool button per item in equal-width slots and redraws each button from
 * m_items, m_selected and m_tint through refresh. A click does not change m_selected itself:
 * refresh puts the check back to match the current selection and tabTapped is emitted, leaving the
 * listener to call setSelectedIndex.
 */
#include "platform/ui/UITabBar.h"

#include "platform/ui/Palette.h"
#include "platform/ui/UIImage.h"

#include <QPalette>
#include <QToolButton>

UITabBar::UITabBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabBar"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ui::palette::navBar);
    setPalette(pal);
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
}

void UITabBar::setItems(const QList<UITabBarItem>& items)
{
    // Old buttons are deleted at once and new ones are built from scratch for every call.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("tab%1").arg(i));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(25, 25));
        connect(b, &QToolButton::clicked, this, [this, i] {
            refresh(i);   // keeps the check state in step with the selection
            Q_EMIT tabTapped(i);
        });
        b->show();
        m_buttons << b;
    }
    // The selection is kept if still in range. Example: selection 3 with two new items becomes 0,
    // with no items it becomes -1, and a selection of -1 is left as it is.
    if (m_selected >= items.size())
        m_selected = items.isEmpty() ? -1 : 0;
    for (int i = 0; i < items.size(); ++i)
        refresh(i);
    layoutButtons();
}

void UITabBar::setItem(int index, const UITabBarItem& item)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index] = item;
    refresh(index);
}

void UITabBar::setSelectedIndex(int index)
{
    const int old = m_selected;
    m_selected = index;
    // Both the old and the new tab are redrawn. refresh ignores indexes out of range, so -1 on
    // either side is harmless.
    refresh(old);
    refresh(index);
}

void UITabBar::setTintColor(const QColor& color)
{
    m_tint = color;
    for (int i = 0; i < m_items.size(); ++i)
        refresh(i);
}

QString UITabBar::shownImageName(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const auto& item = m_items.at(index);
    // An empty selected name falls back to the normal picture.
    if (index == m_selected && !item.selectedImageName.isEmpty())
        return item.selectedImageName;
    return item.imageName;
}

void UITabBar::refresh(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    QToolButton* b = m_buttons.at(index);
    const auto& item = m_items.at(index);
    const bool selected = index == m_selected;
    b->setChecked(selected);
    // A badge follows the title in parentheses, e.g. title "Mail" with badge "3" gives "Mail (3)".
    b->setText(item.badgeValue.isEmpty() ? item.title : QStringLiteral("%1 (%2)").arg(item.title, item.badgeValue));
    const QString image = shownImageName(index);
    b->setIcon(image.isEmpty() ? QIcon() : QIcon(UIImage::imageNamed(image)));
    // The shown name is stored on the button, so it can be read back without comparing icons.
    b->setProperty("imageName", image);
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, selected ? m_tint : QColor(128, 128, 128));
    b->setPalette(pal);
}

void UITabBar::layoutButtons()
{
    if (m_buttons.isEmpty())
        return;
    const int n = static_cast<int>(m_buttons.size());
    for (int i = 0; i < n; ++i) {
        // Integer edges split the width with no gaps. Example: width 320 with 3 tabs gives edges
        // 0, 106, 213 and 320, so widths of 106, 107 and 107.
        const int x0 = width() * i / n;
        const int x1 = width() * (i + 1) / n;
        m_buttons.at(i)->setGeometry(x0, 0, x1 - x0, height());
    }
}

void UITabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}
