#pragma once
// Registers the live-arrival screens with the shell's screen factory: "RealtimeViewController",
// "StationResultViewController" and, while no query home is registered, "query" (the query
// tab) as LiveArrivalsEntryViewController. Also adds the tour steps that open a line screen
// and a stop screen from that entry. Call before the application starts. Main thread only.
namespace QueryScreens {

void registerScreens();

}  // namespace QueryScreens
