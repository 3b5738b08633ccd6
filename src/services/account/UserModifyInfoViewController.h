#pragma once
// Change of nickname and sex of the signed-in user, confirmed with a one-time code. After a
// success AppDelegate.user and "personal" hold the new values and the screen goes back; when
// "personal" cannot be written both keep the old values and the screen stays and says so.
// Main thread only.
#include "services/account/AccountFormViewController.h"

#include <QPointer>

class UIButton;
class UISegmentedControl;
class UITextField;

class UserModifyInfoViewController : public AccountFormViewController {
    Q_OBJECT
public:
    explicit UserModifyInfoViewController(QWidget* parent = nullptr);

    QPointer<UITextField> mobileTextField, nickNameTextField, randCodeTextField;
    QPointer<UIButton> getRandCodeButton, updateInfoButton;
    QPointer<QWidget> sexSc;
    QPointer<UISegmentedControl> segmentView;

    void viewDidLoad() override;
    void getRandCodeAction();
    void updateInfoAction();
    void requestFinished(JsonHttpClient* request) override;

private:
    QString m_sentMobile, m_sentName, m_sentSex;
};
