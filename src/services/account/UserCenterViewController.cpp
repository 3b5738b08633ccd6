/*
 * Shows the signed-in user's profile. viewDidLoad builds the avatar button, the nickname and
 * mobile labels and the logout button once. viewWillAppear refills them from AppDelegate's user
 * map on every appearance, so changes made on the edit screen show when it returns. Logout clears
 * the user in memory and on disk, then tells observers through a notification.
 */
#include "services/account/UserCenterViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "services/account/UserCenterApi.h"
#include "services/account/UserModifyInfoViewController.h"
#include "shell/AppDelegate.h"
#include "shell/LocalFiles.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"
#include "shell/UserDictionary.h"

#include <QLabel>

UserCenterViewController::UserCenterViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("UserCenterViewController"));
    setTitle(QStringLiteral("个人资料"));
}

void UserCenterViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    ui::palette::fillBackground(this, ui::palette::groupedBackground);
    // The edit button opens the modify-info screen by its registered name.
    UIBarButtonItem edit = UIBarButtonItem::withImage(QStringLiteral("icon_edit"), {}, [this] { editButtonAction(); });
    edit.size = QSize(30, 30);
    edit.objectName = QStringLiteral("editButton");
    navigationItem()->setRightBarButtonItem(edit);

    headImageButton = new UIButton(this);
    headImageButton->setObjectName(QStringLiteral("headImageButton"));
    // An 80-point square at x 147; the 40-point radius in the style sheet makes it round.
    headImageButton->setGeometry(147, 30, 80, 80);
    headImageButton->setIconSize(QSize(80, 80));
    headImageButton->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 40px; }"));
    connect(headImageButton, &QPushButton::clicked, this, [this] { modifyHeadImageAction(); });
    cnNameLabel = ui::makeLabel(this, "cnNameLabel", 16, ui::palette::primaryText);
    cnNameLabel->setGeometry(20, 125, 335, 26);
    cnNameLabel->setAlignment(Qt::AlignCenter);
    // Plain-text format keeps a nickname or number supplied by the server from being read as
    // markup.
    cnNameLabel->setTextFormat(Qt::PlainText);
    mobileLabel = ui::makeLabel(this, "mobileLabel", 13, ui::palette::tertiaryText);
    mobileLabel->setGeometry(20, 155, 335, 22);
    mobileLabel->setAlignment(Qt::AlignCenter);
    mobileLabel->setTextFormat(Qt::PlainText);
    logoutButton = new UIButton(QStringLiteral("退出登录"), this);
    logoutButton->setObjectName(QStringLiteral("logoutButton"));
    logoutButton->setGeometry(30, 220, 315, 44);
    logoutButton->setStyleSheet(
        ui::filledButtonStyle(ui::palette::destructive, 3, QStringLiteral("font-size: %1px;").arg(ui::fonts::formPixels)));
    connect(logoutButton, &QPushButton::clicked, this, [this] { logoutAction(); });
    // Each widget is shown explicitly, as Qt does not show a child added to a parent that is
    // already visible.
    for (QWidget* w : {static_cast<QWidget*>(headImageButton), static_cast<QWidget*>(cnNameLabel),
                       static_cast<QWidget*>(mobileLabel), static_cast<QWidget*>(logoutButton)})
        w->show();
}

void UserCenterViewController::viewWillAppear(bool animated) {
    BaseUIViewController::viewWillAppear(animated);
    const AppDelegate* app = AppDelegate::app();
    // With no app delegate the map is empty and both labels come out blank.
    const QVariantMap user = app ? app->user : QVariantMap();
    headImageButton->setImageNamed(UserDictionary::avatarImage(UserDictionary::sexIndex(user)));
    cnNameLabel->setText(user.value(QStringLiteral("cnname")).toString());
    mobileLabel->setText(user.value(QStringLiteral("mobile")).toString());
}

void UserCenterViewController::editButtonAction() {
    ScreenFactory::open(ScreenName::kUserModifyInfo, navigationController());
}

void UserCenterViewController::logoutAction() {
    // The steps run in a fixed order: the in-memory user is cleared, the stack returns to its
    // root, and the stored file is removed. Only then do observers hear of the logout, so they
    // find no user in memory or on disk.
    if (AppDelegate* app = AppDelegate::app()) app->user.clear();
    if (UINavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    LocalFiles::removeUser();   // a missing file is fine
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("logoutSuccess"));
}
