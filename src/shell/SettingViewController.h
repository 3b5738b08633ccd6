#pragma once
// The settings screen: the refresh interval, the arrival reminder and the font size with their
// current values, and three maintenance entries (resynchronising the local stop and line data,
// clearing the picture cache, offline maps). It follows "rateChanged" and "notifyChanged" for
// as long as it exists. Main thread only.
#include "platform/Timer.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "shell/BaseUIViewController.h"

#include <QPointer>
#include <QVariantList>

class SettingViewController : public BaseUIViewController, public UITableViewDataSource {
    Q_OBJECT
public:
    // Rows, in order.
    enum Row { RateRow, NotifyRow, FontRow, ResyncRow, CacheRow, OfflineMapRow, RowCount };
    // The resync progress stays at most this long when the replies do not come.
    static constexpr double kResyncLimitSeconds = 30.0;

    explicit SettingViewController(QWidget* parent = nullptr);

    QPointer<UITableView> settingTable;
    // One entry per row: {"title", "comment", "tip"}.
    QVariantList settings;

    void viewDidLoad() override;
    void reloadData();
    void receviceNotification(const Notification& notification);

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override { return 58.0; }
    double heightForHeaderInSection(UITableView* tableView, int section) override { return 20.0; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    // The base's handling, then the rows again (the font size has no notification).
    void actionSheet(UIActionSheet* actionSheet, int buttonIndex) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void resync();
    void clearCache();
    void openOfflineMaps();

    QPointer<Timer> m_resyncTimer;
};
