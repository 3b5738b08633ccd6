#pragma once
// The feedback conversation with the operator: pages of messages and replies from the
// nationwide server (command 151, page index and size), oldest at the top; pulling down at the
// top asks for the next older page. A message is written in the bottom bar and sent (150);
// once it is taken the conversation is asked for again from its newest page.
//
// One page request at a time; messages already shown (by their identifier) are not shown
// again; a failure stops the pull animation; the submit button is disabled while a message is
// sent; the text is bounded (kMaxContentLength). Main thread only; requests are cancelled
// when the screen goes.
#include "platform/ui/PullToRefresh.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewDataSource.h"
#include "protocol/HttpProcessor.h"
#include "services/feedback/Message.h"
#include "shell/BaseUIViewController.h"

#include <QList>
#include <QPointer>
#include <QSet>

class UIButton;
class UITextField;

class FeedbackViewController : public BaseUIViewController,
                               public UITableViewDataSource,
                               public HttpProcessorDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxContentLength = 500;
    static constexpr int32_t kFromType = 2;          // sent from the phone application
    static constexpr char kAdviceType[] = "1";       // a passenger's message

    explicit FeedbackViewController(QWidget* parent = nullptr);
    ~FeedbackViewController() override;

    QPointer<UITableView> feedbacksTable;
    QPointer<UITextField> feedbackTextField;
    QPointer<UIButton> feedbackSubmitButton;
    QPointer<QWidget> bottomView;
    QPointer<PullToRefresh> pullToRefresh;

    QList<Message> feedbacks;
    qint64 currentPage = 0;
    qint64 pageSize = 10;
    qint64 totalRecord = 0;
    bool isFirst = true;

    void viewDidLoad() override;
    void getFeedbackAndReply(qint64 page, qint64 size);
    void feedbackSubmitAction();
    void HttpRequestSucess(const HttpReply& reply, const QByteArray& sourceBin, int32_t commandType,
                           HttpProcessor* processor) override;
    void HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) override;
    [[nodiscard]] bool isRequestInFlight() const { return m_pageRequest || m_submitRequest; }

    int numberOfRowsInSection(UITableView* tableView, int section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) override;
    [[nodiscard]] double widthForRowAtIndexPath(const IndexPath& indexPath) const;
    // The text's height in the system font of size 14 wrapped within width.
    [[nodiscard]] static double textHeight(const QString& text, double width);

private:
    void buildViews();
    void takePage(const HttpProcessor* processor);
    void restart();
    [[nodiscard]] double textWidth() const;

    QPointer<HttpProcessor> m_pageRequest;
    QPointer<HttpProcessor> m_submitRequest;
    QSet<int32_t> m_shown;   // message identifiers on show
    bool m_showsProgress = false;
};
