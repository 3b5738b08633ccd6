#pragma once
// Registers the map screen with the shell's screen factory: "RealtimeMapViewController" (the
// line screen's map button and the plan screens) and "nearbyMap" (the nearby tab), and adds
// the tour step "line-map" (a line on the map with its buses). Main thread only.
namespace RealtimeScreens {

void registerScreens();

}  // namespace RealtimeScreens
