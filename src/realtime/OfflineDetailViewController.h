#pragma once
// The offline-map manager: the store's packages in three groups (nationwide, municipalities,
// provinces, each province a collapsible section with its own package and its cities), each
// row with its state and download progress and the buttons that fit (download, pause,
// delete); "清空" clears every downloaded package; the title shows the data's version.
// The store reports downloads and version checks on its own thread; this screen hands them to
// the main thread and touches its lists and table only there. Main thread only.
#include "platform/OfflineMapList.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "realtime/MAHeaderView.h"
#include "shell/BaseUIViewController.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

class MKMapView;
class UIButton;
class UITableViewCell;

class OfflineDetailViewController : public BaseUIViewController,
                                    public UITableViewDataSource,
                                    public MAHeaderViewDelegate {
    Q_OBJECT
public:
    static constexpr char kSearchKey[] = "bj";
    static constexpr double kTitledHeaderHeight = 22;
    static constexpr double kProvinceHeaderHeight = 42;

    struct StageInfo {
        OfflineMapStage stage = OfflineMapStage::Waiting;
        qint64 received = 0;
        qint64 total = 0;
    };

    explicit OfflineDetailViewController(QWidget* parent = nullptr);
    ~OfflineDetailViewController() override;

    QVector<char> _expandedSections;   // one flag per section
    bool needReloadWhenDisappear = false;
    QPointer<MKMapView> mapView;   // reloaded when the screen goes away, if set
    QPointer<UITableView> tableView;
    QList<OfflineItem> cities;
    QString predicate;
    QStringList sectionTitles;
    std::optional<OfflineItem> nationwide;
    QList<OfflineProvince> provinces;
    QList<OfflineItem> municipalities;
    QSet<QString> downloadingItems;            // adcodes
    QHash<QString, StageInfo> downloadStages;  // by adcode

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void setupCities();
    void setupPredicate();
    void setupTitle();
    void checkNewestVersionAction();
    void clearOfflineMap();
    void cancelAllAction();
    void searchAction();
    [[nodiscard]] QList<OfflineItem> citiesFilterWithKey(const QString& key) const;

    void download(const OfflineItem& item, const IndexPath& indexPath);
    void pause(const OfflineItem& item);
    void remove(const OfflineItem& item);   // the "delete:" action
    [[nodiscard]] std::optional<OfflineItem> itemForIndexPath(const IndexPath& indexPath) const;
    [[nodiscard]] QString cellLabelTextForItem(const OfflineItem& item) const;
    [[nodiscard]] QString cellDetailTextForItem(const OfflineItem& item) const;
    void updateCell(UITableViewCell* cell, const OfflineItem& item);
    void updateUIForItem(const OfflineItem& item, const IndexPath& indexPath);

    // table roles
    int numberOfSectionsInTableView(UITableView* tableView) override;
    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView*, const IndexPath&) override { return 56.0; }
    double heightForHeaderInSection(UITableView* tableView, int section) override;
    QWidget* viewForHeaderInSection(UITableView* tableView, int section) override;
    void willDisplayCell(UITableView* tableView, UITableViewCell* cell, const IndexPath& indexPath) override;
    void headerView(MAHeaderView* headerView, qint64 section, bool expanded) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void initNavigationBar();
    void initTableView();
    void initToolBar();
    QWidget* accessoryView();
    UIButton* buttonWithImage(const QString& image, int tag, QWidget* parent);
    void checkButtonTapped(UIButton* button);
    void updateAccessoryViewForCell(UITableViewCell* cell, const OfflineItem& item);
    void downloadProgress(const OfflineItem& item, OfflineMapStage stage, qint64 received, qint64 total);
    [[nodiscard]] std::optional<IndexPath> indexPathForItem(const QString& adcode) const;
    [[nodiscard]] OfflineItem current(const OfflineItem& item) const;
    // The item of that code in the screen's lists, as the store has it now.
    void refreshItem(const QString& adcode);

    QWidget* m_toolBar = nullptr;
    // The download each row follows, by adcode: deleting and clearing forget it, and the
    // reports of a forgotten download are dropped.
    QHash<QString, quint64> m_downloads;
    quint64 m_lastDownload = 0;
};
