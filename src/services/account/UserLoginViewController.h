#pragma once
// Sign-in with mobile number and password; entries to registration and password recovery.
// After a registration ("registerSuccess") it signs in by itself with the registration's
// number and password digest. A successful sign-in writes "personal", sets AppDelegate.user,
// posts "loginSuccess" (with {"redirect"} when the registration just before named one) and
// goes back. One sign-in at a time: the progress indicator shows and the button stays disabled
// until its reply. The typed password is cleared once a reply (or failure) has been handled.
// Main thread only.
#include "services/account/AccountFormViewController.h"

#include <QPointer>
#include <QVariantMap>

class UIButton;
class UITextField;

class UserLoginViewController : public AccountFormViewController {
    Q_OBJECT
public:
    explicit UserLoginViewController(QWidget* parent = nullptr);

    QPointer<UITextField> mobileTextField, passwordTextField;
    QPointer<UIButton> loginButton, registerButton, findPwdButton;
    // The "registerSuccess" payload of the sign-in that follows a registration, else empty.
    QVariantMap redirectInfo;

    void viewDidLoad() override;
    void loginAction();
    void registerAction();
    void findPwdAction();
    void commonNotificationAction(const Notification& notification) override;
    void goBackAction() override;
    void requestFinished(JsonHttpClient* request) override;
    void requestFailed(JsonHttpClient* request) override;
    [[nodiscard]] QString failureText() const override { return QStringLiteral("网络异常"); }

private:
    void clearPassword();

    QString m_sentMobile;
    bool m_passwordIsDigest = false;   // the field holds a registration's digest, not a typed password
    QVariantMap m_loginRedirect;       // the registration payload of the sign-in out, else empty
};
