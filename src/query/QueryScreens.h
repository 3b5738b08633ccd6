#pragma once
// Registers the query screens with the shell's screen factory: "query" and
// "QueryViewController" (the query home, the query tab), "CommonQueryViewController" (the
// search), "QueryBusNumberViewController" (the bus-number query the More tab opens),
// "StationResultViewController" and "RealtimeViewController". Also adds the tour steps of the
// query home, the search (Chinese and pinyin initials), a line, a stop and the bus-number
// query. Call before the application starts. Main thread only.
namespace QueryScreens {

void registerScreens();

}  // namespace QueryScreens
