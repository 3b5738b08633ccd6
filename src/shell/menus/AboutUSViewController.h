#pragma once
// About: the version with its update entry, feedback and recommendation, and the current
// city's contacts (data source, operator, telephone, web site, chat account, microblog); the
// right button "使用条款" opens the terms. Rows: item dictionaries "title", "comment",
// "target", "hasNew" ("1"/"0"), "action" ("download", "feedback", "share", "tel", "web",
// "copy"), shown in SettingItemViewCell. Main thread only.
#include "platform/ui/UITableView.h"
#include "shell/BaseUIViewController.h"

#include <QPointer>
#include <QVariantList>

class AboutUSViewController : public BaseUIViewController, public UITableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 58;
    static constexpr int kHeaderHeight = 20;

    explicit AboutUSViewController(QWidget* parent = nullptr);

    QPointer<UITableView> aboutTableView;
    QVariantList aboutItems;

    void viewDidLoad() override;
    void showLawServiceAction();
    void updateAction();
    // The microblog account page (a setting of resources/web.json, "microblogPage").
    [[nodiscard]] static QString microblogPage();

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView*, const IndexPath&) override { return kRowHeight; }
    double heightForHeaderInSection(UITableView*, int) override { return kHeaderHeight; }
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildItems();
    void openPage(const QString& address);
};
