#include "services/account/AccountFormViewController.h"

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"
#include "services/account/UserCenterApi.h"

#include <QHBoxLayout>

AccountFormViewController::AccountFormViewController(QWidget* parent) : BaseUIViewController(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF2));
    setPalette(pal);
    setAutoFillBackground(true);
}

AccountFormViewController::~AccountFormViewController() {
    for (const QPointer<JsonHttpClient>& r : m_requests)
        if (r) r->cancel();
}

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
    field->setGeometry(30, y, width, 40);
    field->setTextMargins(15, 0, 0, 0);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; border: 0.8px solid rgb(235,235,242); border-radius: 1px; font-size: 15px; }"));
    if (numberPad) field->setInputMethodHints(Qt::ImhDigitsOnly);
    if (secret) {
        field->setEchoMode(QLineEdit::Password);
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
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgb(68,152,255); color: white; border-radius: 3px; "
                                         "font-size: 15px; } QPushButton:pressed { background: rgb(40,120,220); }"));
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    button->show();
    return button;
}

UISegmentedControl* AccountFormViewController::addSexChoice(QWidget* sexSc) {
    auto* control = new UISegmentedControl({QStringLiteral("保密"), QStringLiteral("男"), QStringLiteral("女")}, sexSc);
    control->setObjectName(QStringLiteral("segmentView"));
    control->setTintColor(QColor(68, 152, 255));
    auto* layout = new QHBoxLayout(sexSc);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    sexSc->show();
    return control;
}

void AccountFormViewController::send(const QString& path, const QList<QPair<QString, QString>>& query, int tag) {
    auto* request = new JsonHttpClient(UserCenterApi::address(path, query), tag);
    request->setDelegate(this);
    m_requests.removeAll(nullptr);
    m_requests.append(request);
    request->startAsynchronous();
}

void AccountFormViewController::toast(const QString& text) {
    if (!text.isEmpty()) Toast::show(this, text, Toast::kShort);
}

void AccountFormViewController::requestFailed(JsonHttpClient*) {
    ProgressHUD::dismiss();
    toast(failureText());
}
