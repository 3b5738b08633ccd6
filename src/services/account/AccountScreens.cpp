/*
 * Registers a factory for each account and traffic screen under its screen name; each factory
 * builds a new controller with no parent on each call. registerScreens has to run before any of
 * these names is opened. The user centre and login screens open the edit, registration and reset
 * screens by name through ScreenFactory::open.
 */
#include "services/account/AccountScreens.h"

#include "services/account/UserCenterViewController.h"
#include "services/account/UserFindPWDViewController.h"
#include "services/account/UserLoginViewController.h"
#include "services/account/UserModifyInfoViewController.h"
#include "services/account/UserRegisterViewController.h"
#include "services/traffic/KKMyOrderController.h"
#include "services/traffic/KKMyProductViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace AccountScreens {

void registerScreens() {
    ScreenFactory::registerScreen(ScreenName::kUserLogin, [] { return new UserLoginViewController(); });
    ScreenFactory::registerScreen(ScreenName::kUserCenter, [] { return new UserCenterViewController(); });
    ScreenFactory::registerScreen(ScreenName::kUserRegister,
                                  [] { return new UserRegisterViewController(); });
    ScreenFactory::registerScreen(ScreenName::kUserFindPWD,
                                  [] { return new UserFindPWDViewController(); });
    ScreenFactory::registerScreen(ScreenName::kUserModifyInfo,
                                  [] { return new UserModifyInfoViewController(); });
    ScreenFactory::registerScreen(ScreenName::kMyOrder, [] { return new KKMyOrderController(); });
    ScreenFactory::registerScreen(ScreenName::kMyProduct,
                                  [] { return new KKMyProductViewController(); });
}

}  // namespace AccountScreens
