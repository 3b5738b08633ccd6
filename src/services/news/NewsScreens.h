#pragma once
// Registers "NewsListViewController" and "NewsDetailViewController" with the screen factory.
namespace NewsScreens {
void registerScreens();
}
