#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class UITableView;

// Endless scrolling for a table: when the user scrolls to the end of the rows, the handler
// runs once and an indicator ("正在加载...") shows at the bottom until stopAnimating(). It runs
// again only at a later arrival at the end (after leaving it, or after the indicator stopped
// while the end is still in view and the user scrolls again), never while the indicator
// runs, and not while it is disabled. A child of the table; main thread only.
class UIInfiniteScrolling : public QObject {
    Q_OBJECT
public:
    // Adds endless scrolling to the table (replacing an earlier one).
    static UIInfiniteScrolling* addInfiniteScrollingWithActionHandler(UITableView* table, std::function<void()> handler);
    [[nodiscard]] static UIInfiniteScrolling* of(const UITableView* table);

    [[nodiscard]] bool isAnimating() const { return m_animating; }
    void startAnimating();
    void stopAnimating();
    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    // How many times the handler ran.
    [[nodiscard]] int triggerCount() const { return m_triggers; }
    // Whether the last rows are in view (the end of the content reached).
    [[nodiscard]] bool isAtEnd() const;

private:
    UIInfiniteScrolling(UITableView* table, std::function<void()> handler);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrolled();
    void placeIndicator();

    QPointer<UITableView> m_table;
    std::function<void()> m_handler;
    QLabel* m_indicator = nullptr;
    bool m_animating = false;
    bool m_enabled = true;
    bool m_armed = true;   // false from a trigger until the end is left or the next scroll after a stop
    int m_triggers = 0;
};
