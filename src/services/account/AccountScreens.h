#pragma once
// Registers the account and data-traffic screens with the screen factory under their class
// names: "UserLoginViewController", "UserCenterViewController", "UserRegisterViewController",
// "UserFindPWDViewController", "UserModifyInfoViewController", "KKMyOrderController" and
// "KKMyProductViewController". The last two take their data through intent, see their headers.
namespace AccountScreens {
void registerScreens();
}
