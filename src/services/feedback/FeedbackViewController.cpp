/*
 * Runs the feedback conversation screen: a table of Message rows above a bar holding a text field
 * and a submit button. Pulling the table calls getFeedbackAndReply for currentPage, and the reply
 * reaches HttpRequestSucess, which hands it to takePage. takePage turns the page into rows, puts
 * them above the rows already shown and moves currentPage on. A submit goes through
 * feedbackSubmitAction, and its success calls restart, which empties the rows and pages in from
 * page 0 again. m_pageRequest and m_submitRequest record the one request of each kind in flight;
 * callbacks from any other processor are ignored.
 */
#include "services/feedback/FeedbackViewController.h"

#include "platform/Log.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"
#include "protocol/CommandTypes.h"
#include "protocol/FeedbackObj.h"
#include "protocol/FeedbackReplyVector.h"
#include "protocol/GeneralParam.h"
#include "protocol/HttpProcessor.h"
#include "services/feedback/FeedbackAndReplyViewCell.h"
#include "shell/AppDelegate.h"
#include "shell/UserDictionary.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Point size shared by the height and width measurements, so rows are sized in the font they are
// measured with.
constexpr double kFontSize = 14;
// Added to each row's measured text height, e.g. text 40 high gives a row of 94.
constexpr double kRowExtra = 34 + 20;
// Taken off the window width to get the widest a bubble's text may be.
constexpr double kSideRoom = 100;

QFont messageFont() {
    QFont f;
    f.setPointSizeF(kFontSize);
    return f;
}
}  // namespace

FeedbackViewController::FeedbackViewController(QWidget* parent) : BaseUIViewController(parent) {
    setTitle(QStringLiteral("意见反馈"));
}

FeedbackViewController::~FeedbackViewController() {
    // Cancels whatever is still outstanding, and dismisses the progress indicator only if a submit
    // left it up.
    if (m_pageRequest) m_pageRequest->cancel();
    if (m_submitRequest) m_submitRequest->cancel();
    if (m_showsProgress) ProgressHUD::dismiss();
}

void FeedbackViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    // isFirst makes the first page that arrives scroll to the newest row at the bottom.
    autoKeyboardTop = true;
    isFirst = true;
    buildViews();
    currentPage = 0;
    pageSize = 10;
    feedbacks.clear();
    // Every pull asks for currentPage at that moment, so each pull after a page arrives reaches
    // one page further back.
    pullToRefresh = new PullToRefresh(feedbacksTable, [this] { getFeedbackAndReply(currentPage, pageSize); });
    // Starts the first load at page 0 through the same path a pull takes.
    pullToRefresh->triggerPullToRefresh();
}

void FeedbackViewController::buildViews() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    feedbacksTable = new UITableView(this);
    feedbacksTable->setObjectName(QStringLiteral("feedbacksTable"));
    feedbacksTable->setSeparatorStyle(UITableView::SeparatorStyle::None);
    feedbacksTable->setDataSource(this);
    feedbacksTable->setDelegate(this);
    layout->addWidget(feedbacksTable, 1);

    bottomView = new QWidget(this);
    bottomView->setObjectName(QStringLiteral("bottomView"));
    bottomView->setStyleSheet(QStringLiteral("#bottomView { %1 background: #fafafa; }").arg(ui::hairlineBorder()));
    auto* bar = new QHBoxLayout(bottomView);
    bar->setContentsMargins(8, 6, 8, 6);
    feedbackTextField = new UITextField(bottomView);
    feedbackTextField->setObjectName(QStringLiteral("feedbackTextField"));
    feedbackTextField->setMaxLength(kMaxContentLength);
    feedbackTextField->setStyleSheet(QStringLiteral("%1 padding: 5px; background: white;").arg(ui::hairlineBorder()));
    feedbackSubmitButton = new UIButton(QStringLiteral("提交"), bottomView);
    feedbackSubmitButton->setObjectName(QStringLiteral("feedbackSubmitButton"));
    feedbackSubmitButton->setStyleSheet(ui::filledButtonStyle(ui::palette::warmAccent, 3, QStringLiteral("padding: 6px 12px;"))
                                        + QStringLiteral(" QPushButton:disabled { background: #ccc; }"));
    // The text field keeps its own maxLength, so typing stops at kMaxContentLength characters.
    connect(feedbackSubmitButton, &QPushButton::clicked, this, [this] { feedbackSubmitAction(); });
    bar->addWidget(feedbackTextField, 1);
    bar->addWidget(feedbackSubmitButton);
    layout->addWidget(bottomView);
}

// ---------------------------------------------------------------- requests

void FeedbackViewController::getFeedbackAndReply(qint64 page, qint64 size) {
    // A pull while a page is still loading is dropped, not queued.
    if (m_pageRequest) return;   // one page at a time
    GeneralParam param;
    param.int1 = page;
    param.int2 = size;
    auto* processor = new HttpProcessor(param.serialize(), CommandType::kFeedbackPages, this);
    processor->setIsQuanGuo(true);
    processor->expectReply<FeedbackReplyVector>();
    // Tags the request with its page so that takePage can refuse a reply that is not for
    // currentPage.
    processor->setRequestParam(page);
    m_pageRequest = processor;
    processor->beginRequest();
}

void FeedbackViewController::feedbackSubmitAction() {
    // Text is trimmed first, so a field holding only spaces counts as empty.
    const QString text = feedbackTextField ? feedbackTextField->text().trimmed() : QString();
    if (text.isEmpty()) {
        Toast::show(this, QStringLiteral("请先输入内容"), Toast::kShort);
        return;
    }
    // This check comes after the empty check: a second tap while a message is being sent does
    // nothing and shows no toast.
    if (m_submitRequest) return;
    endEditing();
    FeedbackObj message;
    message.fromType = kFromType;
    message.adviceType = QLatin1String(kAdviceType);
    // Bounds the content to kMaxContentLength characters even when the field holds more.
    message.content = text.left(kMaxContentLength);
    ProgressHUD::showWithStatus(QStringLiteral("留言提交中,请稍候..."));
    m_showsProgress = true;
    // Stays disabled until HttpRequestSucess or HttpRequestFaild sees this same processor.
    feedbackSubmitButton->setEnabled(false);
    auto* processor = new HttpProcessor(message.serialize(), CommandType::kFeedbackSubmit, this);
    processor->setIsQuanGuo(true);
    m_submitRequest = processor;
    processor->beginRequest();
}

void FeedbackViewController::HttpRequestSucess(const HttpReply&, const QByteArray&, int32_t commandType,
                                               HttpProcessor* processor) {
    // Both the command and the stored processor must match, so a reply from a processor that is no
    // longer recorded has no effect.
    if (commandType == CommandType::kFeedbackSubmit && processor == m_submitRequest) {
        m_submitRequest = nullptr;
        if (m_showsProgress) ProgressHUD::dismiss();
        m_showsProgress = false;
        feedbackSubmitButton->setEnabled(true);
        feedbackTextField->clear();
        Toast::show(this, QStringLiteral("留言提交成功"), Toast::kShort);
        // The field has just been cleared, and the list is loaded again from page 0.
        restart();
        return;
    }
    if (commandType == CommandType::kFeedbackPages && processor == m_pageRequest) {
        m_pageRequest = nullptr;
        takePage(processor);
    }
}

void FeedbackViewController::HttpRequestFaild(const HttpReply& reply, HttpProcessor* processor) {
    // Logs every failure, including those from processors that are no longer recorded.
    Log::line(QStringLiteral("feedback %1: %2").arg(processor->cmdType()).arg(QString::fromLatin1(toString(reply.failure))));
    if (processor == m_submitRequest) {
        m_submitRequest = nullptr;
        if (m_showsProgress) ProgressHUD::dismiss();
        m_showsProgress = false;
        // The field is not cleared on failure, so the same text can be sent again.
        feedbackSubmitButton->setEnabled(true);
        Toast::show(this, QStringLiteral("留言提交失败"), Toast::kLong);
        return;
    }
    if (processor == m_pageRequest) {
        m_pageRequest = nullptr;
        // currentPage is left as it was, so the next pull asks for the same page again.
        if (pullToRefresh) pullToRefresh->stopAnimating();
        Toast::show(this, QStringLiteral("获取数据失败"), Toast::kLong);
    }
}

// The conversation again from its newest page (after a message was taken).
void FeedbackViewController::restart() {
    // Cancels a page in flight so its reply cannot land in the emptied list.
    if (m_pageRequest) m_pageRequest->cancel();
    m_pageRequest = nullptr;
    feedbacks.clear();
    // Emptied together with the rows; otherwise every message already seen would be skipped when
    // the pages come back.
    m_shown.clear();
    currentPage = 0;
    totalRecord = 0;
    isFirst = true;
    feedbacksTable->reloadData();
    if (pullToRefresh) {
        pullToRefresh->stopAnimating();
        pullToRefresh->triggerPullToRefresh();
    }
}

void FeedbackViewController::takePage(const HttpProcessor* processor) {
    if (pullToRefresh) pullToRefresh->stopAnimating();
    const FeedbackReplyVector* page = processor->reply<FeedbackReplyVector>();
    // The request is refused when the reply is missing, when countsMatch() is false, or when its
    // tagged page differs from currentPage. The rows and currentPage then stay as they were.
    if (!page || !page->countsMatch() || processor->requestParam().toLongLong() != currentPage) {
        Toast::show(this, QStringLiteral("获取数据失败"), Toast::kLong);
        return;
    }
    totalRecord = page->total_count;
    // The page lists the newest first; shown oldest first, above what is already there.
    QList<Message> older;
    // Walks the page from its oldest item. Example: a page [r3, r2, r1] where only r1 has a reply
    // gives older = [r1, r1's reply, r2, r3].
    for (auto it = page->replyItems.crbegin(); it != page->replyItems.crend(); ++it) {
        // An rid already shown adds no row, even when a later page repeats it.
        if (m_shown.contains(it->rid)) continue;
        m_shown.insert(it->rid);
        older.append(Message{Message::Mine, it->advice_time, it->advice_content});
        if (!it->advice_reply.isEmpty()) older.append(Message{Message::Reply, it->reply_time, it->advice_reply});
    }
    // An empty page leaves currentPage unchanged, so the next pull asks for that page again.
    if (!page->replyItems.isEmpty()) ++currentPage;
    // Inserting from the last entry down to index 0 puts older above the existing rows in its own
    // order. Example: older [a, b] over [c] gives [a, b, c].
    for (qsizetype i = older.size() - 1; i >= 0; --i) feedbacks.insert(0, older[i]);
    feedbacksTable->reloadData();
    if (feedbacks.isEmpty()) return;
    if (isFirst) {
        isFirst = false;
        // On the first page, scrolls to the last row so the newest message is in view.
        feedbacksTable->scrollToRowAtIndexPath(IndexPath{0, static_cast<int>(feedbacks.size()) - 1},
                                               UITableView::ScrollPosition::Bottom, false);
    } else if (!older.isEmpty()) {
        // On a later page, scrolls so the last of the new rows sits at the top. Example: 4 new
        // rows puts row 3 at the top, with the rows that were there before just below it.
        feedbacksTable->scrollToRowAtIndexPath(IndexPath{0, static_cast<int>(older.size()) - 1},
                                               UITableView::ScrollPosition::Top, false);
    }
}

// ---------------------------------------------------------------- table

int FeedbackViewController::numberOfRowsInSection(UITableView*, int) { return static_cast<int>(feedbacks.size()); }

double FeedbackViewController::textWidth() const {
    const QWidget* w = window();
    // The window width less kSideRoom, with 375 used when there is no window. Example: 375 gives
    // 275.
    return (w ? w->width() : 375) - kSideRoom;
}

double FeedbackViewController::textHeight(const QString& text, double width) {
    const QFontMetrics metrics(messageFont());
    // The height of 100000 leaves room for the whole text when it wraps.
    return metrics.boundingRect(QRect(0, 0, static_cast<int>(width), 100000), Qt::TextWordWrap, text).height();
}

double FeedbackViewController::heightForRowAtIndexPath(UITableView*, const IndexPath& indexPath) {
    // value() gives a default Message for an index out of range, so such a row is measured as
    // empty text.
    return textHeight(feedbacks.value(indexPath.row).content, textWidth()) + kRowExtra;
}

double FeedbackViewController::widthForRowAtIndexPath(const IndexPath& indexPath) const {
    const QFontMetrics metrics(messageFont());
    const double width = metrics.boundingRect(QRect(0, 0, static_cast<int>(textWidth()), 100000), Qt::TextWordWrap,
                                              feedbacks.value(indexPath.row).content).width();
    // The bounding width plus 1, capped at textWidth(). Example: short text 40 wide gives 41, and
    // a line that wraps gives 275 on a 375 window.
    return qMin(width + 1, textWidth());
}

UITableViewCell* FeedbackViewController::cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<FeedbackAndReplyViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QLatin1String(FeedbackAndReplyViewCell::kReuseIdentifier)));
    // A new cell is made only when the table has none to reuse.
    if (!cell) cell = new FeedbackAndReplyViewCell();
    const AppDelegate* app = AppDelegate::app();
    // Sex index 0 is used when no AppDelegate exists.
    const int sex = app ? UserDictionary::sexIndex(app->user) : 0;
    // The bubble is only as wide as its text needs, as measured by widthForRowAtIndexPath.
    cell->setMessage(feedbacks.value(indexPath.row), static_cast<int>(widthForRowAtIndexPath(indexPath)), sex);
    return cell;
}
