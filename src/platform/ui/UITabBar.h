#pragma once

#include "platform/ui/Palette.h"
#include "platform/ui/UITabBarItem.h"

#include <QList>
#include <QWidget>

class QToolButton;

// The row of tabs at the bottom: each tab shows its picture (the selected one for the
// selected tab) above its title. Buttons are named "tab0", "tab1", ...
class UITabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 49;

    explicit UITabBar(QWidget* parent = nullptr);

    void setItems(const QList<UITabBarItem>& items);
    void setItem(int index, const UITabBarItem& item);
    [[nodiscard]] QList<UITabBarItem> items() const { return m_items; }
    void setSelectedIndex(int index);
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    // The picture name on show for a tab (selected or normal).
    [[nodiscard]] QString shownImageName(int index) const;
    void setTintColor(const QColor& color);

Q_SIGNALS:
    void tabTapped(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh(int index);
    void layoutButtons();

    QList<UITabBarItem> m_items;
    QList<QToolButton*> m_buttons;
    int m_selected = -1;
    QColor m_tint = ui::palette::accent;
};
