#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class UIButton;
class UIViewController;
struct UIBarButtonItem;

// The bar above a navigation stack: the top screen's title in the middle, its left item or
// a back button on the left, its right item on the right. Rebuilt when the top screen or
// its navigation item changes. Main thread only.
class UINavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit UINavigationBar(QWidget* parent = nullptr);

    // Shows the items of `top`; a back button (text `backTitle`) when showBack and no left item.
    void setTopViewController(UIViewController* top, bool showBack, const QString& backTitle);
    [[nodiscard]] QString titleText() const;
    void setBarTintColor(const QColor& color);
    void setTitleColor(const QColor& color);

Q_SIGNALS:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    UIButton* makeButton(const UIBarButtonItem& item, const QString& defaultName, bool left);
    void layoutParts();

    QPointer<UIViewController> m_top;
    bool m_showBack = false;
    QString m_backTitle;
    QLabel* m_title = nullptr;
    QString m_fullTitle;   // the top item's title; the label shows it elided to its width
    QPointer<UIButton> m_left;
    QPointer<UIButton> m_right;
    QPointer<QWidget> m_titleView;   // the top item's title view, shown in place of the title
    QColor m_titleColor = QColor(0, 0, 0);
};
