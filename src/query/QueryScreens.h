#pragma once
// Registers the query screens with the shell's screen factory: "query" and
// "QueryViewController" (the query home, the query tab), "CommonQueryViewController" (the
// search), "QueryBusNumberViewController" (the bus-number query the More tab opens),
// "StationResultViewController", "RealtimeViewController" and the journey screens. Call
// before the application starts. Main thread only.
namespace QueryScreens {

void registerScreens();

}  // namespace QueryScreens
