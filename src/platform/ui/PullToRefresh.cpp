/*
 * Adds pull-to-refresh to a table by filtering the events of the table and its children. An upward
 * wheel turn while the table is at its top calls triggerPullToRefresh(). That shows a 32-pixel bar
 * over the top of the table and runs the action. The action runs once per refresh, until
 * stopAnimating() hides the bar.
 */
#include "platform/ui/PullToRefresh.h"

#include "platform/ui/Palette.h"
#include "platform/ui/UITableView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

PullToRefresh::PullToRefresh(UITableView* table, std::function<void()> action)
    : QObject(table), m_table(table), m_action(std::move(action)) {
    m_bar = new QLabel(QString::fromUtf8(kLoadingText), table);
    m_bar->setObjectName(QStringLiteral("pullToRefreshBar"));
    m_bar->setAlignment(Qt::AlignCenter);
    m_bar->setStyleSheet(QStringLiteral("background: rgba(240,240,244,230); color: %1; font-size: 12px;").arg(ui::palette::css(ui::palette::tertiaryText)));
    m_bar->hide();
    table->installEventFilter(this);
    // Only children that exist at this point get the filter.
    for (QWidget* child : table->findChildren<QWidget*>()) child->installEventFilter(this);
}

void PullToRefresh::triggerPullToRefresh() {
    // m_pulls counts only refreshes that actually started.
    if (m_animating || !m_table) return;
    m_animating = true;
    ++m_pulls;
    m_bar->setGeometry(0, 0, m_table->width(), 32);
    m_bar->raise();
    m_bar->show();
    if (m_action) m_action();
}

void PullToRefresh::stopAnimating() {
    m_animating = false;
    m_bar->hide();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the table is being destroyed its children still send events here.
    if (event->type() == QEvent::Wheel && m_table) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // A positive y delta is a wheel turned away from the user, i.e. scrolling up.
        if (wheel->angleDelta().y() > 0 && m_table->contentOffsetY() <= 0) triggerPullToRefresh();
    }
    // The event is not consumed, so the table still scrolls.
    return QObject::eventFilter(watched, event);
}
