#pragma once
// Password reset with a one-time code: new password twice. Goes back after a success.
// Main thread only.
#include "services/account/AccountFormViewController.h"

#include <QPointer>

class UIButton;
class UITextField;

class UserFindPWDViewController : public AccountFormViewController {
    Q_OBJECT
public:
    explicit UserFindPWDViewController(QWidget* parent = nullptr);

    QPointer<UITextField> mobileTextField, randcodeTextField, passwordTextField, repasswordTextField;
    QPointer<UIButton> getRandcodeButton, confirmSubmitButton;

    void viewDidLoad() override;
    void getRandCodeAction();
    void updatePasswordAction();
    void requestFinished(JsonHttpClient* request) override;
};
