#include "services/account/AccountScreens.h"

#include "services/account/UserCenterViewController.h"
#include "services/account/UserFindPWDViewController.h"
#include "services/account/UserLoginViewController.h"
#include "services/account/UserModifyInfoViewController.h"
#include "services/account/UserRegisterViewController.h"
#include "services/traffic/KKMyOrderController.h"
#include "services/traffic/KKMyProductViewController.h"
#include "shell/ScreenFactory.h"

namespace AccountScreens {

void registerScreens() {
    ScreenFactory::registerScreen(QStringLiteral("UserLoginViewController"), [] { return new UserLoginViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("UserCenterViewController"), [] { return new UserCenterViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("UserRegisterViewController"),
                                  [] { return new UserRegisterViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("UserFindPWDViewController"),
                                  [] { return new UserFindPWDViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("UserModifyInfoViewController"),
                                  [] { return new UserModifyInfoViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("KKMyOrderController"), [] { return new KKMyOrderController(); });
    ScreenFactory::registerScreen(QStringLiteral("KKMyProductViewController"),
                                  [] { return new KKMyProductViewController(); });
}

}  // namespace AccountScreens
