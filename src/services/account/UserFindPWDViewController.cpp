/*
 * Drives the password-reset form: a mobile field beside the code button, then code and two
 * new-password fields, then the submit button. The code button goes through sendCode with type
 * "reset". Submit checks the input with checkReset and sends the digest through sendForm. Every
 * reply goes through endRequest before its message is shown, and only an accepted reset closes the
 * screen.
 */
#include "services/account/UserFindPWDViewController.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"
#include "services/account/UserCenterApi.h"

UserFindPWDViewController::UserFindPWDViewController(QWidget* parent) : AccountFormViewController(parent) {
    setObjectName(QStringLiteral("UserFindPWDViewController"));
    setTitle(QStringLiteral("找回密码"));
}

void UserFindPWDViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    // 200 wide, so the field ends at x 230 and leaves room for the 105-wide code button at x 240.
    mobileTextField = addField("mobileTextField", QStringLiteral("请输入手机号码"), 20, true, false, 200);
    getRandcodeButton = addButton("getRandcodeButton", QStringLiteral("获取验证码"), QRect(240, 20, 105, 40),
                                  [this] { getRandCodeAction(); });
    randcodeTextField = addField("randcodeTextField", QStringLiteral("请输入验证码"), 70, true);
    passwordTextField = addField("passwordTextField", QStringLiteral("请输入6-20位新密码"), 120, false, true);
    repasswordTextField = addField("repasswordTextField", QStringLiteral("请再次输入新密码"), 170, false, true);
    confirmSubmitButton = addButton("confirmSubmitButton", QStringLiteral("确认提交"), QRect(30, 235, 315, 44),
                                    [this] { updatePasswordAction(); });
}

void UserFindPWDViewController::getRandCodeAction() {
    // Trimmed, so spaces around a pasted number do not fail the eleven-digit check.
    const QString number = mobileTextField->text().trimmed();
    if (const QString message = UserCenterApi::checkCodeRequest(number); !message.isEmpty()) {
        toast(message);
        return;
    }
    sendCode(QStringLiteral("/sms/rand"), {{"mobile", number}, {"type", "reset"}}, UserCenterApi::kCodeTag, getRandcodeButton);
}

void UserFindPWDViewController::updatePasswordAction() {
    // Returns while a reset is out, before any check or toast, so repeated presses do nothing.
    if (formRequestRunning()) return;
    const QString number = mobileTextField->text().trimmed(), code = randcodeTextField->text().trimmed(),
                  typed = passwordTextField->text().trimmed(), repeat = repasswordTextField->text().trimmed();
    if (const QString message = UserCenterApi::checkReset(number, code, typed, repeat); !message.isEmpty()) {
        toast(message);
        return;
    }
    const QString digest = UserCenterApi::passwordDigest(typed);
    sendForm(QStringLiteral("/user/resetPwd"),
             {{"mobile", number}, {"randcode", code}, {"password", digest}, {"password2", digest}},
             UserCenterApi::kResetTag, confirmSubmitButton, QStringLiteral("提交中，请稍候..."));
}

void UserFindPWDViewController::requestFinished(JsonHttpClient* request) {
    const UserCenterApi::Envelope reply = UserCenterApi::envelope(request->responseObject());
    // Called first, so the indicator goes and the button returns. A refused code request also ends
    // its countdown at once.
    endRequest(request, reply.ok());
    toast(reply.returnMsg);
    // The tag tells the reset reply apart from the code reply; a successful code request only
    // shows its message.
    if (request->tag() == UserCenterApi::kResetTag && reply.ok()) goBackAction();
}
