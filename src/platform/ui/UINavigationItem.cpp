/*
 * Holds a screen's navigation-bar settings and emits changed() from each setter, so the bar
 * showing it rebuilds.
 */
#include "platform/ui/UINavigationItem.h"

UINavigationItem::UINavigationItem(QObject* parent)
    : QObject(parent)
{
}

void UINavigationItem::setTitle(const QString& title)
{
    // Title and hidesBackButton skip unchanged values; the bar-button and back-title setters emit
    // even when the value is the same.
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT changed();
}

void UINavigationItem::setLeftBarButtonItem(const UIBarButtonItem& item)
{
    m_left = item;
    Q_EMIT changed();
}

void UINavigationItem::setRightBarButtonItem(const UIBarButtonItem& item)
{
    m_right = item;
    Q_EMIT changed();
}

void UINavigationItem::clearLeftBarButtonItem()
{
    setLeftBarButtonItem(UIBarButtonItem{});
}

void UINavigationItem::clearRightBarButtonItem()
{
    setRightBarButtonItem(UIBarButtonItem{});
}

void UINavigationItem::setHidesBackButton(bool hides)
{
    if (hides == m_hidesBackButton)
        return;
    m_hidesBackButton = hides;
    Q_EMIT changed();
}

void UINavigationItem::setBackButtonTitle(const QString& title)
{
    m_backTitle = title;
    Q_EMIT changed();
}

UINavigationItem::~UINavigationItem()
{
    // The title view is deleted explicitly because the bar reparents it, so it need not be this
    // item's child.
    delete m_titleView.data();
}

void UINavigationItem::setTitleView(QWidget* view)
{
    if (view == m_titleView)
        return;
    // Setting a new title view deletes the one before.
    delete m_titleView.data();
    m_titleView = view;
    if (view)
        view->hide();
    Q_EMIT changed();
}
