/*
 * Supplies what the account forms share: builders for fields, buttons and the sex control, and
 * request sending that keeps every request in a weak list so the destructor can cancel those still
 * out. sendForm and sendCode add screen state on top of send. sendForm tracks the form request,
 * its button and the progress indicator. sendCode tracks the code button and its once-a-second
 * countdown timer. Subclasses call endRequest from each reply handler; it matches the request by
 * pointer against the form and code slots and undoes what that request started.
 */
#include "services/account/AccountFormViewController.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Palette.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"
#include "services/account/UserCenterApi.h"

#include <QHBoxLayout>

AccountFormViewController::AccountFormViewController(QWidget* parent) : BaseUIViewController(parent) {
    ui::palette::fillBackground(this, ui::palette::groupedBackground);
}

// Stops the countdown timer and dismisses the progress indicator if a form request is still out.
// It then cancels each request object that still exists, so no reply reaches a destroyed screen.
AccountFormViewController::~AccountFormViewController() {
    if (m_countdown) m_countdown->invalidate();
    if (m_formRequest) ProgressHUD::dismiss();
    for (const QPointer<JsonHttpClient>& r : m_requests)
        if (r) r->cancel();
}

// Counts only entries whose request object still exists; a deleted request reads as null and drops
// out of the count.
int AccountFormViewController::pendingRequests() const {
    int n = 0;
    for (const QPointer<JsonHttpClient>& r : m_requests) n += r ? 1 : 0;
    return n;
}

UITextField* AccountFormViewController::addField(const char* name, const QString& placeholder, int y, bool numberPad,
                                                 bool secret, int width) {
    auto* field = new UITextField(this);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(placeholder);
    // The frame is 40 points high at x 30. The default width of 315 lines up with the 315-wide
    // buttons placed at the same x.
    field->setGeometry(30, y, width, 40);
    field->setTextMargins(15, 0, 0, 0);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; %1 font-size: %2px; }").arg(ui::hairlineBorder()).arg(ui::fonts::formPixels));
    if (numberPad) field->setInputMethodHints(Qt::ImhDigitsOnly);
    if (secret) {
        field->setEchoMode(QLineEdit::Password);
        // Secret fields add the hidden-text and no-prediction hints on top of any digits hint
        // already set, so the typed password is not offered as a suggestion.
        field->setInputMethodHints(field->inputMethodHints() | Qt::ImhHiddenText | Qt::ImhNoPredictiveText);
    }
    field->setDelegate(this);
    field->show();
    return field;
}

UIButton* AccountFormViewController::addButton(const char* name, const QString& title, const QRect& frame,
                                               std::function<void()> action) {
    auto* button = new UIButton(title, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(frame);
    button->setStyleSheet(ui::filledButtonStyle(ui::palette::accent, 3, QStringLiteral("font-size: %1px;").arg(ui::fonts::formPixels))
                          + QStringLiteral(" QPushButton:pressed { background: rgb(40,120,220); }"
                                           " QPushButton:disabled { background: rgb(170,200,240); }"));
    // The action is moved into the lambda, which owns it for as long as the connection lives.
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    button->show();
    return button;
}

UISegmentedControl* AccountFormViewController::addSexChoice(QWidget* sexSc) {
    auto* control = new UISegmentedControl({QStringLiteral("保密"), QStringLiteral("男"), QStringLiteral("女")}, sexSc);
    control->setObjectName(QStringLiteral("segmentView"));
    control->setTintColor(ui::palette::accent);
    auto* layout = new QHBoxLayout(sexSc);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    sexSc->show();
    return control;
}

JsonHttpClient* AccountFormViewController::send(const QString& path, const QList<QPair<QString, QString>>& query, int tag) {
    auto* request = new JsonHttpClient(UserCenterApi::address(path, query), tag);
    request->setDelegate(this);
    // Entries for requests that no longer exist are dropped before appending, so the list does not
    // grow with every request sent.
    m_requests.removeAll(nullptr);
    m_requests.append(request);
    request->startAsynchronous();
    return request;
}

void AccountFormViewController::sendForm(const QString& path, const QList<QPair<QString, QString>>& query, int tag,
                                         UIButton* button, const QString& status) {
    // The form slot holds one request, so a second press while one is out does nothing.
    if (m_formRequest) return;   // one at a time
    endEditing();
    ProgressHUD::showWithStatus(status);
    m_formButton = button;
    if (button) button->setEnabled(false);
    m_formRequest = send(path, query, tag);
}

void AccountFormViewController::sendCode(const QString& path, const QList<QPair<QString, QString>>& query, int tag,
                                         UIButton* button) {
    if (m_countdown || !button) return;
    m_codeButton = button;
    m_codeTitle = button->text();
    // The count starts one above the limit because countDown decrements before it shows the
    // number. With 60 it starts at 61 and the immediate call shows 60. Each tick shows one less,
    // down to 1, and the 60th tick reaches 0 and restores the button.
    m_secondsLeft = kCodeCountdownSeconds + 1;
    countDown();
    m_countdown = Timer::scheduledTimer(this, 1.0, true, [this] { countDown(); });
    m_codeRequest = send(path, query, tag);
}

void AccountFormViewController::countDown() {
    // The countdown stops when the count reaches 0 or the button is gone. Otherwise the button is
    // disabled again on every tick.
    if (--m_secondsLeft <= 0 || !m_codeButton) return stopCountdown();
    m_codeButton->setEnabled(false);
    m_codeButton->setText(QStringLiteral("%1秒后重发").arg(m_secondsLeft));
}

// Puts back the title saved in sendCode and re-enables the button. The timer pointer and count are
// reset so that sendCode can start again.
void AccountFormViewController::stopCountdown() {
    if (m_countdown) m_countdown->invalidate();
    m_countdown = nullptr;
    m_secondsLeft = 0;
    if (!m_codeButton) return;
    m_codeButton->setText(m_codeTitle);
    m_codeButton->setEnabled(true);
}

void AccountFormViewController::endRequest(JsonHttpClient* request, bool accepted) {
    // Requests are matched by pointer, so replies to plain send calls pass through without
    // touching the form or code state.
    if (request && request == m_formRequest) {
        m_formRequest = nullptr;
        ProgressHUD::dismiss();
        if (m_formButton) m_formButton->setEnabled(true);
    }
    if (request && request == m_codeRequest) {
        m_codeRequest = nullptr;
        if (!accepted) stopCountdown();   // no code was sent: asking again is allowed at once
    }
}

void AccountFormViewController::toast(const QString& text) {
    // Empty text shows nothing, so handlers can pass a reply message without checking it.
    if (!text.isEmpty()) Toast::show(this, text, Toast::kShort);
}

void AccountFormViewController::requestFailed(JsonHttpClient* request) {
    // The indicator is dismissed even when the failed request was not the form request.
    ProgressHUD::dismiss();
    endRequest(request, false);
    toast(failureText());
}
