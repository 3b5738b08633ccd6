#pragma once
// The text-message composer: a screen showing the recipients and the body with "发送" (send)
// and "取消" (cancel). No message leaves the machine: a tap on send ends with the outcome the
// device is set to give (sent unless a test chose otherwise). Every composer records what it
// was given (lastRequest()). Presented modally by its caller, who dismisses it in the
// delegate call. Main thread only; the delegate (a QObject) is held weakly.
#include "platform/ui/UIViewController.h"

#include <QPointer>
#include <QStringList>

class MFMessageComposeViewController;
class QLabel;

enum class MessageComposeResult { Cancelled, Sent, Failed };

class MFMessageComposeViewControllerDelegate {
public:
    virtual void messageComposeViewController(MFMessageComposeViewController* controller,
                                              MessageComposeResult result) = 0;

protected:
    virtual ~MFMessageComposeViewControllerDelegate() = default;
};

class MFMessageComposeViewController : public UIViewController {
    Q_OBJECT
public:
    struct Request {
        QStringList recipients;
        QString body;
        QString title;
    };

    explicit MFMessageComposeViewController(QWidget* parent = nullptr);

    // Whether this device can send text messages (a device setting; true by default).
    [[nodiscard]] static bool canSendText();
    static void setCanSendText(bool can);
    // What a tap on "发送" ends with (tests; Sent by default).
    static void setSendOutcome(MessageComposeResult result);
    // What the last composer that was shown was given; empty when none was.
    [[nodiscard]] static Request lastRequest();
    [[nodiscard]] static int shownCount();
    static void resetRecord();

    QStringList recipients;
    QString body;

    template <typename D> void setMessageComposeDelegate(D* delegate) {
        m_delegateObject = delegate;
        m_delegate = delegate;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Ends the composer with that outcome (the buttons call it; tests may too). Once only.
    void finishWithResult(MessageComposeResult result);

private:
    QPointer<QObject> m_delegateObject;
    MFMessageComposeViewControllerDelegate* m_delegate = nullptr;
    QPointer<QLabel> m_recipientsLabel, m_bodyLabel;
    bool m_finished = false;
};
