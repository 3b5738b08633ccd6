#pragma once
// Registration with a one-time code, nickname, password (twice) and sex. A successful
// registration closes the screen and posts "registerSuccess" with "mobile", "password" (the
// digest that was sent, never the typed password) and, when the reply has them, "citycode"
// and "redirect"; the sign-in screen below then signs in with them. Main thread only.
#include "services/account/AccountFormViewController.h"

#include <QPointer>

class UIButton;
class UISegmentedControl;
class UITextField;

class UserRegisterViewController : public AccountFormViewController {
    Q_OBJECT
public:
    explicit UserRegisterViewController(QWidget* parent = nullptr);

    QPointer<UITextField> mobileTextField, randCodeField, nickNameField, passwordField, repasswordField;
    QPointer<UIButton> getRandCodeButton, submitButton;
    QPointer<QWidget> sexSc;
    QPointer<UISegmentedControl> segmentView;
    QString mobile;     // of the registration request
    QString password;   // the password text the registration request carried (a digest)

    void viewDidLoad() override;
    void getRandCodeAction();
    void registerAction();
    void requestFinished(JsonHttpClient* request) override;
};
