/*
 * Attaches endless scrolling to a table as a child object. The table's didScroll signal drives
 * scrolled(), which checks isAtEnd() and, when the m_armed latch allows, counts a trigger, shows
 * the bottom indicator and calls the handler. The latch clears on each trigger and is set again
 * when a scroll finds the view away from the end or when stopAnimating() hides the indicator, so
 * one arrival at the end runs the handler at most once. An event filter on the table keeps the
 * indicator pinned to the bottom edge across resizes.
 */
#include "platform/ui/UIInfiniteScrolling.h"

#include "platform/ui/UITableView.h"

#include <QEvent>
#include <QLabel>

namespace {
constexpr int kIndicatorHeight = 36;
// With content 1000 high and a 400-high viewport, an offset of 596 already counts as the end,
// since 596 + 400 >= 1000 - 4.
constexpr int kEndSlack = 4;   // pixels from the very end that still count as the end
}

UIInfiniteScrolling::UIInfiniteScrolling(UITableView* table, std::function<void()> handler)
    : QObject(table)
    , m_table(table)
    , m_handler(std::move(handler))
    , m_indicator(new QLabel(QStringLiteral("正在加载..."), table))
{
    setObjectName(QStringLiteral("infiniteScrolling"));
    m_indicator->setObjectName(QStringLiteral("infiniteScrollingIndicator"));
    m_indicator->setAlignment(Qt::AlignCenter);
    m_indicator->setAutoFillBackground(true);
    m_indicator->hide();
    connect(table, &UITableView::didScroll, this, &UIInfiniteScrolling::scrolled);
    table->installEventFilter(this);
}

UIInfiniteScrolling* UIInfiniteScrolling::addInfiniteScrollingWithActionHandler(UITableView* table,
                                                                                std::function<void()> handler)
{
    if (!table)
        return nullptr;
    // The earlier instance is deleted first because both share the same object name, so of() then
    // finds only the new one; with no earlier instance this deletes null, which does nothing.
    delete of(table);
    return new UIInfiniteScrolling(table, std::move(handler));
}

UIInfiniteScrolling* UIInfiniteScrolling::of(const UITableView* table)
{
    // Only direct children are searched, matching the parent set in the constructor.
    return table ? table->findChild<UIInfiniteScrolling*>(QStringLiteral("infiniteScrolling"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

bool UIInfiniteScrolling::isAtEnd() const
{
    // Content of zero height or less never counts as the end, so a table with no rows does not
    // trigger the handler.
    if (!m_table || m_table->contentHeight() <= 0)
        return false;
    return m_table->contentOffsetY() + m_table->viewport()->height() >= m_table->contentHeight() - kEndSlack;
}

void UIInfiniteScrolling::scrolled()
{
    // Any scroll away from the end rearms the trigger.
    if (!isAtEnd()) {
        m_armed = true;
        return;
    }
    // At the end while running, disabled or without a handler, the arm is kept, so a later scroll
    // at the end can still trigger once these clear.
    if (!m_armed || m_animating || !m_enabled || !m_handler)
        return;
    m_armed = false;
    ++m_triggers;
    startAnimating();
    // The handler runs after the indicator is shown, so it may call stopAnimating() at once; that
    // rearms, and the next scroll at the end triggers again.
    m_handler();
}

void UIInfiniteScrolling::startAnimating()
{
    m_animating = true;
    placeIndicator();
    m_indicator->show();
    m_indicator->raise();
}

void UIInfiniteScrolling::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    m_indicator->hide();
    m_armed = true;   // the next scroll at the end asks again
}

void UIInfiniteScrolling::placeIndicator()
{
    if (!m_table)
        return;
    // The indicator sits over the table's bottom 36 pixels in the table's own coordinates, not the
    // content's.
    m_indicator->setGeometry(0, m_table->height() - kIndicatorHeight, m_table->width(), kIndicatorHeight);
}

bool UIInfiniteScrolling::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::Resize)
        placeIndicator();
    return QObject::eventFilter(watched, event);
}
