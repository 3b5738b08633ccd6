/*
 * Registers with ScreenFactory a builder for each realtime screen name, each returning a new
 * screen.
 */
#include "realtime/RealtimeScreens.h"

#include "realtime/OfflineDetailViewController.h"
#include "realtime/FavViewController.h"
#include "realtime/RealtimeMapViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/ScreenFactory.h"
#include "shell/ScreenNames.h"

namespace RealtimeScreens {

void registerScreens() {
    ScreenFactory::registerScreen(ScreenName::kRealtimeMap, [] { return new RealtimeMapViewController(); });
    ScreenFactory::registerScreen(ScreenName::kOfflineDetail, [] { return new OfflineDetailViewController(); });
    // The nearby tab is a map screen whose map type is set both on the member and in its intent.
    ScreenFactory::registerScreen(ScreenName::kNearbyMapTab, [] {
        auto* map = new RealtimeMapViewController();
        map->mapType = RealtimeMapViewController::kMapTypeNearby;
        map->intent.insert(MapIntent::kMapType, RealtimeMapViewController::kMapTypeNearby);
        return map;
    });
    // The favourites tab.
    ScreenFactory::registerScreen(ScreenName::kFavoritesTab, [] { return new FavViewController(); });
    // kFav and kFavoritesTab both build a FavViewController.
    ScreenFactory::registerScreen(ScreenName::kFav, [] { return new FavViewController(); });
}

}  // namespace RealtimeScreens
