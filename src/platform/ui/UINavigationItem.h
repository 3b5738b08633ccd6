#pragma once

#include "platform/ui/UIBarButtonItem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// What a screen shows in the navigation bar while it is on top: title, bar buttons and the
// back button. Owned by its screen. Main thread only.
class UINavigationItem : public QObject {
    Q_OBJECT
public:
    explicit UINavigationItem(QObject* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString& title);

    // A view in place of the title (a search field); the item takes it and deletes it when
    // it goes. The bar shows it while the item's screen is on top.
    [[nodiscard]] QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);
    ~UINavigationItem() override;

    [[nodiscard]] const UIBarButtonItem& leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(const UIBarButtonItem& item);
    [[nodiscard]] const UIBarButtonItem& rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(const UIBarButtonItem& item);
    void clearLeftBarButtonItem();
    void clearRightBarButtonItem();

    // The back button shows when the screen is not the root and has no left item.
    [[nodiscard]] bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);
    // Text of the back button shown on the screen pushed above this one ("返回" when empty).
    [[nodiscard]] QString backButtonTitle() const { return m_backTitle; }
    void setBackButtonTitle(const QString& title);

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    QString m_backTitle;
    QPointer<QWidget> m_titleView;
    UIBarButtonItem m_left;
    UIBarButtonItem m_right;
    bool m_hidesBackButton = false;
};
