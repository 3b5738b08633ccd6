#include "realtime/RealtimeScreens.h"

#include "realtime/OfflineDetailViewController.h"
#include "realtime/FavViewController.h"
#include "realtime/RealtimeMapViewController.h"
#include "realtime/RealtimeViewController.h"
#include "shell/ScreenFactory.h"

namespace RealtimeScreens {

void registerScreens() {
    ScreenFactory::registerScreen(QStringLiteral("RealtimeMapViewController"), [] { return new RealtimeMapViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("OfflineDetailViewController"), [] { return new OfflineDetailViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("nearbyMap"), [] {
        auto* map = new RealtimeMapViewController();
        map->mapType = RealtimeMapViewController::kMapTypeNearby;
        map->intent.insert(QStringLiteral("mapType"), RealtimeMapViewController::kMapTypeNearby);
        return map;
    });
    // The favourites tab.
    ScreenFactory::registerScreen(QStringLiteral("favorites"), [] { return new FavViewController(); });
    ScreenFactory::registerScreen(QStringLiteral("FavViewController"), [] { return new FavViewController(); });
}

}  // namespace RealtimeScreens
