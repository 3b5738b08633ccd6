#pragma once
// The common part of the account screens that talk to the user centre: form fields and
// buttons styled alike, a sex choice, sending a request with this screen as delegate (held
// weakly, so a reply never reaches a screen that is gone; requests still out are cancelled
// when the screen goes), and the network-failure toast. A form request shows the progress
// indicator and keeps its button disabled until its reply; the code button counts down
// kCodeCountdownSeconds after a code request (sooner back when the request fails or is
// refused). Main thread only.
#include "platform/JsonHttpClient.h"
#include "platform/Timer.h"
#include "shell/BaseUIViewController.h"

#include <QList>
#include <QPointer>

class UIButton;
class UISegmentedControl;
class UITextField;

class AccountFormViewController : public BaseUIViewController, public JsonHttpDelegate {
    Q_OBJECT
public:
    static constexpr int kCodeCountdownSeconds = 60;

    explicit AccountFormViewController(QWidget* parent = nullptr);
    ~AccountFormViewController() override;

    // Network failure: dismisses the progress indicator, shows failureText() for 1 second.
    void requestFailed(JsonHttpClient* request) override;
    [[nodiscard]] virtual QString failureText() const { return QStringLiteral("网络异常,请稍后再试"); }

    [[nodiscard]] bool formRequestRunning() const { return !m_formRequest.isNull(); }
    // Requests of this screen still waiting for their reply.
    [[nodiscard]] int pendingRequests() const;

protected:
    // A styled field at row y (points from the top): bordered, 15-point blank at the left;
    // number pad and echo as dots on demand.
    UITextField* addField(const char* name, const QString& placeholder, int y, bool numberPad = false,
                          bool secret = false, int width = 315);
    UIButton* addButton(const char* name, const QString& title, const QRect& frame, std::function<void()> action);
    // The three-choice sex control filling container sexSc (nothing selected).
    UISegmentedControl* addSexChoice(QWidget* sexSc);
    // A request with no progress shown.
    JsonHttpClient* send(const QString& path, const QList<QPair<QString, QString>>& query, int tag);
    // A form request: progress indicator with status, button disabled until the reply.
    void sendForm(const QString& path, const QList<QPair<QString, QString>>& query, int tag, UIButton* button,
                  const QString& status);
    // An SMS code request: the button counts down before it can be pressed again.
    void sendCode(const QString& path, const QList<QPair<QString, QString>>& query, int tag, UIButton* button);
    // Every reply handler calls this first: ends what the request started on screen.
    void endRequest(JsonHttpClient* request, bool accepted);
    // A short centred toast (1 second).
    void toast(const QString& text);

private:
    void countDown();
    void stopCountdown();

    QList<QPointer<JsonHttpClient>> m_requests;
    QPointer<JsonHttpClient> m_formRequest;
    QPointer<UIButton> m_formButton;
    QPointer<JsonHttpClient> m_codeRequest;
    QPointer<UIButton> m_codeButton;
    QString m_codeTitle;
    int m_secondsLeft = 0;
    QPointer<Timer> m_countdown;
};
