#pragma once
// Pull-to-refresh on a table: pulling down at the top of the table (a wheel or drag upwards
// past the top) starts the refresh: the bar "正在加载..." shows above the rows and the action
// runs. triggerPullToRefresh() does the same from code; stopAnimating() hides the bar.
// While it animates a second pull does nothing. A child of the table. Main thread only.
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class UITableView;

class PullToRefresh : public QObject {
    Q_OBJECT
public:
    PullToRefresh(UITableView* table, std::function<void()> action);

    void triggerPullToRefresh();
    void stopAnimating();
    [[nodiscard]] bool isAnimating() const { return m_animating; }
    [[nodiscard]] int pullCount() const { return m_pulls; }

    static constexpr char kLoadingText[] = "正在加载...";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<UITableView> m_table;
    QLabel* m_bar = nullptr;
    std::function<void()> m_action;
    bool m_animating = false;
    int m_pulls = 0;
};
