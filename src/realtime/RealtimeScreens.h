#pragma once
// Registers the map screen with the shell's screen factory: "RealtimeMapViewController" (the
// line screen's map button and the plan screens), "nearbyMap" (the nearby tab), the offline-map
// manager and the favourites tab ("favorites"). Main thread only.
namespace RealtimeScreens {

void registerScreens();

}  // namespace RealtimeScreens
