#pragma once
// The card query by number: the balance (command 180, CardInfo) and the spending records
// (181, SpendingRecords, page 1 of 10) from the city's bus server; "手环充值" in the navigation
// bar (cities whose code starts with "079", where the bracelet card works) opens the top-up.
// Replies for an earlier card number are dropped; a records failure leaves the balance shown.
// When the card on show was loaded meanwhile (ECardLoadFlow's notice), both are asked again as
// the screen appears once more.
// Main thread only; requests are cancelled when the screen goes.
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/HttpProcessor.h"
#include "protocol/SpendingRecord.h"
#include "shell/BaseUIViewController.h"

#include <QList>
#include <QPointer>

class QLabel;
class UIButton;
class UITextField;

class ECardViewController : public BaseUIViewController,
                            public UITableViewDataSource,
                            public HttpProcessorDelegate {
    Q_OBJECT
public:
    static constexpr char kCardCityPrefix[] = "079";
    static constexpr int kRecordsPageSize = 10;

    explicit ECardViewController(QWidget* parent = nullptr);
    ~ECardViewController() override;

    QPointer<UITextField> cardNOTextField;
    QPointer<UIButton> queryButton;
    QPointer<QWidget> balanceView;
    QPointer<QWidget> balanceViewSmall;
    QPointer<QLabel> balanceLabel;
    QPointer<QLabel> cardNoLabel;
    QPointer<QLabel> lastDateLabel;
    QPointer<QWidget> consumesView;
    QPointer<UITableView> consumesTable;
    QPointer<UIButton> rechargeButton;
    QList<SpendingRecord> consumes;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void queryAction();
    void chargeAction();
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override;
    [[nodiscard]] bool isRequestInFlight() const { return m_balanceRequest || m_recordsRequest; }

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;

private:
    void buildViews();
    void cancelRequests();
    void query(const QString& number);
    void askRecords();

    QString m_cardNo;   // the number the shown answers belong to
    QPointer<HttpProcessor> m_balanceRequest;
    QPointer<HttpProcessor> m_recordsRequest;
    bool m_showsProgress = false;
    bool m_shownCardLoaded = false;   // money reached the card on show since its answers came
};
