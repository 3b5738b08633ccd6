/*
 * Runs the sign-in form and the automatic sign-in that follows a registration. loginAction checks
 * the input, remembers the number sent and posts the password digest through sendForm.
 * requestFinished accepts a reply only when the returned number matches. It stores the user to
 * disk before setting it in memory, then posts "loginSuccess" with any redirect and goes back. A
 * "registerSuccess" notification fills both fields from its payload, whose password is already a
 * digest, and starts a sign-in at once. m_passwordIsDigest and m_loginRedirect carry that state to
 * the one reply it belongs to.
 */
#include "services/account/UserLoginViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextField.h"
#include "services/account/UserCenterApi.h"
#include "services/account/UserFindPWDViewController.h"
#include "services/account/UserRegisterViewController.h"
#include "shell/AppDelegate.h"
#include "shell/LocalFiles.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

UserLoginViewController::UserLoginViewController(QWidget* parent) : AccountFormViewController(parent) {
    setObjectName(QStringLiteral("UserLoginViewController"));
    setTitle(QStringLiteral("请登录"));
}

void UserLoginViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    mobileTextField = addField("mobileTextField", QStringLiteral("请输入手机号码"), 30, true);
    passwordTextField = addField("passwordTextField", QStringLiteral("请输入密码"), 80, false, true);
    // Any edit by the user means the field again holds a typed password that needs hashing.
    connect(passwordTextField, &QLineEdit::textEdited, this, [this] { m_passwordIsDigest = false; });
    loginButton = addButton("loginButton", QStringLiteral("登录"), QRect(30, 140, 315, 44), [this] { loginAction(); });
    registerButton = addButton("registerButton", QStringLiteral("注册"), QRect(30, 200, 150, 40), [this] { registerAction(); });
    findPwdButton = addButton("findPwdButton", QStringLiteral("忘记密码"), QRect(195, 200, 150, 40), [this] { findPwdAction(); });
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("registerSuccess"),
                                                    [this](const Notification& n) { commonNotificationAction(n); });
}

void UserLoginViewController::registerAction() {
    ScreenFactory::open(ScreenName::kUserRegister, navigationController());
}

void UserLoginViewController::findPwdAction() {
    ScreenFactory::open(ScreenName::kUserFindPWD, navigationController());
}

void UserLoginViewController::goBackAction() {
    BaseUIViewController::goBackAction();
    // The registration observer added in viewDidLoad is removed here, after the base class has
    // gone back.
    NotificationCenter::defaultCenter().removeObserver(this, QStringLiteral("registerSuccess"));
}

void UserLoginViewController::commonNotificationAction(const Notification& notification) {
    if (notification.name != QLatin1String("registerSuccess")) {
        AccountFormViewController::commonNotificationAction(notification);
        return;
    }
    redirectInfo.clear();
    const QVariantMap payload = notification.object.toMap();
    // An empty payload leaves the form untouched and starts no sign-in.
    if (payload.isEmpty()) return;
    mobileTextField->setText(payload.value(QStringLiteral("mobile")).toString());
    passwordTextField->setText(payload.value(QStringLiteral("password")).toString());
    // Marks the filled password as a digest, so loginAction sends it without hashing it again.
    m_passwordIsDigest = true;
    // Read before loginAction, which starts a form request. If one was already out, loginAction
    // returns without sending, and the redirect is not tied to that older reply.
    const bool idle = !formRequestRunning();
    // loginAction clears m_loginRedirect before sending, so the payload has to be stored after
    // this call, not before it.
    loginAction();
    redirectInfo = payload;
    if (idle) m_loginRedirect = payload;   // for this sign-in's reply only
}

void UserLoginViewController::loginAction() {
    if (formRequestRunning()) return;
    const QString number = mobileTextField->text().trimmed(), typed = passwordTextField->text().trimmed();
    if (const QString message = UserCenterApi::checkLogin(number, typed); !message.isEmpty()) {
        toast(message);
        return;
    }
    m_sentMobile = number;
    // A registration's redirect belongs to the sign-in that follows it, not to later ones.
    m_loginRedirect.clear();
    // A digest from the registration payload goes out as it is; a typed password is hashed here.
    const QString digest = m_passwordIsDigest ? typed : UserCenterApi::passwordDigest(typed);
    sendForm(QStringLiteral("/user/login"), {{"mobile", number}, {"password", digest}}, UserCenterApi::kLoginTag,
             loginButton, QStringLiteral("登录中，请稍候..."));
}

// The field may already be gone, hence the null check; the digest flag resets along with the text.
void UserLoginViewController::clearPassword() {
    if (passwordTextField) passwordTextField->clear();
    m_passwordIsDigest = false;
}

void UserLoginViewController::requestFailed(JsonHttpClient* request) {
    // The password is cleared on failure too, so a retry needs it typed again.
    clearPassword();
    AccountFormViewController::requestFailed(request);
}

void UserLoginViewController::requestFinished(JsonHttpClient* request) {
    // The password is cleared on every reply, accepted or not, before anything else.
    clearPassword();
    const UserCenterApi::Envelope reply = UserCenterApi::envelope(request->responseObject());
    endRequest(request, reply.ok());
    if (!reply.ok()) {
        toast(reply.returnMsg);
        return;
    }
    // A reply whose number differs from the one sent, or that carries no number, counts as a
    // failed sign-in.
    const auto user = UserCenterApi::userFromLogin(reply.data, m_sentMobile);
    if (!user) {
        toast(QStringLiteral("登录失败"));
        return;
    }
    // Signed in means kept in "personal": a user that cannot be stored (a full disk) is not
    // signed in, and the file keeps what it held.
    if (!LocalFiles::saveUser(*user)) {
        Toast::show(this, QStringLiteral("登录失败：登录信息无法保存到本机，请检查存储空间后重试"), Toast::kLong);
        return;
    }
    if (AppDelegate* app = AppDelegate::app()) app->user = *user;
    // The redirect is read before the state is cleared. A missing or blank redirect posts
    // loginSuccess with no object.
    const QString redirect = m_loginRedirect.value(QStringLiteral("redirect")).toString().trimmed();
    redirectInfo.clear();
    m_loginRedirect.clear();
    // Observers of loginSuccess may remove this screen. The guarded pointer then reads null and
    // goBackAction is skipped.
    QPointer<UserLoginViewController> self(this);
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("loginSuccess"),
        redirect.isEmpty() ? QVariant() : QVariant(QVariantMap{{QStringLiteral("redirect"), redirect}}));
    if (self) self->goBackAction();
}
