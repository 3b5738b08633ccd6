/*
 * Registration screen. viewDidLoad lays out the number, code, nickname, two password fields and a
 * sex choice. getRandCodeAction asks for a code of type "reg". registerAction checks the input and
 * sends it. requestFinished passes a success to the screen below by notification. The mobile and
 * password members keep what the request carried, and password only ever holds the digest, so the
 * notification repeats the sent values and never the typed text.
 */
#include "services/account/UserRegisterViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"
#include "services/account/UserCenterApi.h"
#include "shell/AppDelegate.h"

#include <QLabel>

UserRegisterViewController::UserRegisterViewController(QWidget* parent) : AccountFormViewController(parent) {
    setObjectName(QStringLiteral("UserRegisterViewController"));
    setTitle(QStringLiteral("注册"));
}

void UserRegisterViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    mobileTextField = addField("mobileTextField", QStringLiteral("请输入手机号码"), 20, true, false, 200);
    getRandCodeButton = addButton("getRandCodeButton", QStringLiteral("获取验证码"), QRect(240, 20, 105, 40),
                                  [this] { getRandCodeAction(); });
    randCodeField = addField("randCodeField", QStringLiteral("请输入验证码"), 70, true);
    nickNameField = addField("nickNameField", QStringLiteral("请输入昵称"), 120);
    passwordField = addField("passwordField", QStringLiteral("请输入6-20位密码"), 170, false, true);
    repasswordField = addField("repasswordField", QStringLiteral("请再次输入密码"), 220, false, true);
    auto* sexLabel = new QLabel(QStringLiteral("性别"), this);
    sexLabel->setGeometry(30, 270, 50, 34);
    sexLabel->show();
    sexSc = new QWidget(this);
    sexSc->setObjectName(QStringLiteral("sexSc"));
    sexSc->setGeometry(85, 270, 260, 34);
    segmentView = addSexChoice(sexSc);
    submitButton = addButton("submitButton", QStringLiteral("注册"), QRect(30, 330, 315, 44), [this] { registerAction(); });
}

void UserRegisterViewController::getRandCodeAction() {
    const QString number = mobileTextField->text().trimmed();
    // An empty message means the number may be sent; otherwise the message is shown and no code is
    // requested.
    if (const QString message = UserCenterApi::checkCodeRequest(number); !message.isEmpty()) {
        toast(message);
        return;
    }
    sendCode(QStringLiteral("/sms/rand"), {{"mobile", number}, {"type", "reg"}}, UserCenterApi::kCodeTag, getRandCodeButton);
}

void UserRegisterViewController::registerAction() {
    // While a form request runs, a further tap is ignored, so mobile and password always belong to
    // the one request that is out.
    if (formRequestRunning()) return;
    const QString number = mobileTextField->text().trimmed(), code = randCodeField->text().trimmed(),
                  nickname = nickNameField->text().trimmed(), typed = passwordField->text().trimmed(),
                  repeat = repasswordField->text().trimmed();
    // checkRegistration gets all five trimmed entries and returns an empty string when they are
    // accepted, else the message to show.
    if (const QString message = UserCenterApi::checkRegistration(number, code, nickname, typed, repeat);
        !message.isEmpty()) {
        toast(message);
        return;
    }
    // No choice made counts as "保密": the service never sees -1.
    const int sex = std::max(0, segmentView->selectedSegmentIndex());
    const AppDelegate* app = AppDelegate::app();
    // The citycode is empty when there is no app instance or the current city has no "citycode".
    const QString citycode = app ? app->currentCity.value(QStringLiteral("citycode")).toString() : QString();
    mobile = number;
    // Only the digest is kept in the member and sent; the typed password stays local to this call.
    password = UserCenterApi::passwordDigest(typed);
    sendForm(QStringLiteral("/user/register"),
             {{"mobile", mobile}, {"randcode", code}, {"password", password}, {"cnname", nickname},
              {"sex", QString::number(sex)}, {"citycode", citycode}},
             UserCenterApi::kRegisterTag, submitButton, QStringLiteral("注册中，请稍候..."));
}

void UserRegisterViewController::requestFinished(JsonHttpClient* request) {
    const UserCenterApi::Envelope reply = UserCenterApi::envelope(request->responseObject());
    // endRequest comes first, so the form's running state ends for every reply, a failed one too.
    endRequest(request, reply.ok());
    // The service's message is shown for every reply, code replies included, before the tag and
    // the result are checked.
    toast(reply.returnMsg);
    if (request->tag() != UserCenterApi::kRegisterTag || !reply.ok()) return;
    QVariantMap payload{{QStringLiteral("mobile"), mobile}, {QStringLiteral("password"), password}};
    // Only non-empty string values are copied. A missing, non-string or empty "redirect" leaves
    // that key out, so {"redirect": ""} gives a payload with just "mobile" and "password".
    for (const char* key : {"citycode", "redirect"}) {
        const QJsonValue v = reply.data.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty()) payload.insert(QLatin1String(key), v.toString());
    }
    // The screen is popped before the notification is posted, so whoever reacts to it acts with
    // this screen already off the stack.
    if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("registerSuccess"), payload);
}
