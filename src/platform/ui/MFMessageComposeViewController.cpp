/*
 * A composer screen that only records what it is given. A process-wide Device holds whether
 * sending is possible, the outcome a send tap gives, the last request and how many composers were
 * shown. viewDidLoad builds the labels, the send button and the cancel bar item, and
 * viewWillAppear fills them from recipients and body. Both buttons end through finishWithResult,
 * which reports to the delegate at most once.
 */
#include "platform/ui/MFMessageComposeViewController.h"

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationItem.h"

#include <QLabel>
#include <QPushButton>

namespace {
// resetRecord() restores these defaults: canSend true, outcome Sent, an empty request and a count
// of 0.
struct Device {
    bool canSend = true;
    MessageComposeResult sendOutcome = MessageComposeResult::Sent;
    MFMessageComposeViewController::Request last;
    int shown = 0;
};
Device& device() {
    static Device d;
    return d;
}
}  // namespace

MFMessageComposeViewController::MFMessageComposeViewController(QWidget* parent) : UIViewController(parent) {
    setObjectName(QStringLiteral("MFMessageComposeViewController"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

bool MFMessageComposeViewController::canSendText() { return device().canSend; }
void MFMessageComposeViewController::setCanSendText(bool can) { device().canSend = can; }
void MFMessageComposeViewController::setSendOutcome(MessageComposeResult result) { device().sendOutcome = result; }
MFMessageComposeViewController::Request MFMessageComposeViewController::lastRequest() { return device().last; }
int MFMessageComposeViewController::shownCount() { return device().shown; }
void MFMessageComposeViewController::resetRecord() {
    device() = Device{};
}

void MFMessageComposeViewController::viewDidLoad() {
    auto makeLabel = [this](const char* name, const QRect& frame) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setGeometry(frame);
        label->show();
        return label;
    };
    // viewWillAppear writes to these labels, so viewDidLoad must have run before it.
    m_recipientsLabel = makeLabel("composeRecipients", QRect(15, 15, 345, 30));
    m_bodyLabel = makeLabel("composeBody", QRect(15, 55, 345, 120));
    m_bodyLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_bodyLabel->setStyleSheet(QStringLiteral("QLabel { background: rgb(235,245,235); border-radius: 6px; padding: 8px; }"));
    auto* send = new QPushButton(QStringLiteral("发送"), this);
    send->setObjectName(QStringLiteral("composeSend"));
    send->setGeometry(15, 190, 345, 44);
    // The outcome is read at tap time, so a setSendOutcome made after the composer is shown still
    // applies.
    connect(send, &QPushButton::clicked, this, [this] { finishWithResult(device().sendOutcome); });
    send->show();
    navigationItem()->setLeftBarButtonItem(
        UIBarButtonItem::withTitle(QStringLiteral("取消"), [this] { finishWithResult(MessageComposeResult::Cancelled); }));
}

void MFMessageComposeViewController::viewWillAppear(bool) {
    // For example, ["a", "b"] shows as "收件人：a、b".
    m_recipientsLabel->setText(QStringLiteral("收件人：") + recipients.join(QStringLiteral("、")));
    m_bodyLabel->setText(body);
    // Recorded on every appearance, so a composer that appears twice counts twice.
    device().last = Request{recipients, body, title()};
    ++device().shown;
}

void MFMessageComposeViewController::finishWithResult(MessageComposeResult result) {
    // Later calls are no-ops, so a second tap reports nothing.
    if (m_finished) return;
    m_finished = true;
    // m_delegateObject is a QPointer to the same object, so the call is skipped once the delegate
    // has been destroyed.
    if (m_delegateObject && m_delegate) m_delegate->messageComposeViewController(this, result);
}
