#pragma once
// The signed-in user's profile: avatar by sex, nickname and mobile number, an edit button in
// the navigation bar and the logout button. Filled each time it is shown. Main thread only.
#include "shell/BaseUIViewController.h"

#include <QPointer>

class QLabel;
class UIButton;

class UserCenterViewController : public BaseUIViewController {
    Q_OBJECT
public:
    explicit UserCenterViewController(QWidget* parent = nullptr);

    QPointer<QLabel> cnNameLabel, mobileLabel;
    QPointer<UIButton> logoutButton, headImageButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void editButtonAction();
    void modifyHeadImageAction() {}
    // Clears AppDelegate.user, returns to the root screen, deletes "personal", posts "logoutSuccess".
    void logoutAction();
};
