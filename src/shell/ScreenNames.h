#pragma once
// The names screens are registered under in ScreenFactory and the intent keys each screen reads,
// shared by the screen that opens and the screen that reads. Here in shell because openers sit in
// every folder (the scanner opens a stop screen of query, the More tab the services screens).
#include <QLatin1String>

namespace ScreenName {
// The tabs.
inline constexpr QLatin1String kFavoritesTab("favorites");
inline constexpr QLatin1String kQueryTab("query");
inline constexpr QLatin1String kNearbyMapTab("nearbyMap");
inline constexpr QLatin1String kMoreTab("more");
// The four tabs' screens, in tab order.
inline constexpr QLatin1String kTabs[] = {kFavoritesTab, kQueryTab, kNearbyMapTab, kMoreTab};
// shell
inline constexpr QLatin1String kMore("MoreViewController");
inline constexpr QLatin1String kSetting("SettingViewController");
inline constexpr QLatin1String kCitySelector("CitySelectorViewController");
inline constexpr QLatin1String kWeb("WebViewController");
inline constexpr QLatin1String kAboutUS("AboutUSViewController");
inline constexpr QLatin1String kLawService("LawServiceViewController");
inline constexpr QLatin1String kDebug("DebugViewController");
// realtime
inline constexpr QLatin1String kFav("FavViewController");
inline constexpr QLatin1String kRealtimeMap("RealtimeMapViewController");
inline constexpr QLatin1String kOfflineDetail("OfflineDetailViewController");
// query
inline constexpr QLatin1String kQuery("QueryViewController");
inline constexpr QLatin1String kRealtime("RealtimeViewController");
inline constexpr QLatin1String kStationResult("StationResultViewController");
inline constexpr QLatin1String kZhanZhanResult("ZhanZhanResultViewController");
inline constexpr QLatin1String kZhanZhanResultDetail("ZhanZhanResultDetailViewController");
inline constexpr QLatin1String kTransferDetail("TransferDetailViewController");
inline constexpr QLatin1String kCommonQuery("CommonQueryViewController");
inline constexpr QLatin1String kQueryBusNumber("QueryBusNumberViewController");
// services
inline constexpr QLatin1String kUserLogin("UserLoginViewController");
inline constexpr QLatin1String kUserCenter("UserCenterViewController");
inline constexpr QLatin1String kUserRegister("UserRegisterViewController");
inline constexpr QLatin1String kUserFindPWD("UserFindPWDViewController");
inline constexpr QLatin1String kUserModifyInfo("UserModifyInfoViewController");
inline constexpr QLatin1String kMyOrder("KKMyOrderController");
inline constexpr QLatin1String kMyProduct("KKMyProductViewController");
inline constexpr QLatin1String kECard("ECardViewController");
inline constexpr QLatin1String kLaKaLa("LaKaLaViewController");
inline constexpr QLatin1String kLaKaLaRecords("LaKaLaRecordsViewController");
inline constexpr QLatin1String kNewsList("NewsListViewController");
inline constexpr QLatin1String kNewsDetail("NewsDetailViewController");
inline constexpr QLatin1String kScan("ScanViewController");
inline constexpr QLatin1String kFeedback("FeedbackViewController");
}  // namespace ScreenName

// WebViewController
namespace WebIntent {
inline constexpr QLatin1String kIndexUrl("indexUrl");
inline constexpr QLatin1String kIsPopWindow("isPopWindow");
inline constexpr QLatin1String kPopNewsItemObj("popNewsItemObj");
}  // namespace WebIntent

// NewsDetailViewController
namespace NewsIntent {
inline constexpr QLatin1String kNewsItem("newsItem");
}  // namespace NewsIntent

// KKMyOrderController and KKMyProductViewController
namespace OrderIntent {
inline constexpr QLatin1String kMyOrderItems("myOrderItems");
inline constexpr QLatin1String kAllFlow("allFlow");
inline constexpr QLatin1String kDelegate("delegate");
inline constexpr QLatin1String kYdProductItems("ydProductItems");
}  // namespace OrderIntent

// StationResultViewController
namespace StationIntent {
inline constexpr QLatin1String kBusLineQueryParam("busLineQueryParam");
inline constexpr QLatin1String kNFCTagID("NFCTagID");
inline constexpr QLatin1String kShowType("showType");
inline constexpr QLatin1String kCanQueryRealtime("canQueryRealtime");
}  // namespace StationIntent

// RealtimeViewController
namespace LineIntent {
inline constexpr QLatin1String kBusLineDirectionObj("busLineDirectionObj");   // BusLineDirectionObj: line, direction, stop
inline constexpr QLatin1String kSelectedStationName("selectedStationName");   // the stop to select, when not that one
inline constexpr QLatin1String kShowType("showType");                         // 1: the line of one vehicle
inline constexpr QLatin1String kBusSearchParamObj("busSearchParamObj");       // BusSearchParamObj of showType 1
}  // namespace LineIntent

// TransferDetailViewController
namespace TransferIntent {
inline constexpr QLatin1String kCurrentTransfer("currentTransfer");   // Transfer
}  // namespace TransferIntent

// LaKaLaRecordsViewController
namespace CardIntent {
inline constexpr QLatin1String kConsumes("consumes");   // QList<ECardRecord>
}  // namespace CardIntent

// CommonQueryViewController
namespace SearchIntent {
inline constexpr QLatin1String kSearchType("searchType");
inline constexpr QLatin1String kGoToType("goToType");
}  // namespace SearchIntent

// ZhanZhanResultViewController and ZhanZhanResultDetailViewController
namespace PlanIntent {
inline constexpr QLatin1String kStartPoint("startPoint");
inline constexpr QLatin1String kEndPoint("endPoint");
inline constexpr QLatin1String kNeedSaveHistory("needSaveHistory");
}  // namespace PlanIntent

// RealtimeMapViewController
namespace MapIntent {
inline constexpr QLatin1String kMapType("mapType");
inline constexpr QLatin1String kRTimeBus("rTimeBus");
inline constexpr QLatin1String kRouteNumber("routeNumber");
inline constexpr QLatin1String kUpperOrDown("upperOrDown");
inline constexpr QLatin1String kStationNames("stationNames");
inline constexpr QLatin1String kStationLats("stationLats");
inline constexpr QLatin1String kStationLngs("stationLngs");
inline constexpr QLatin1String kNihePoints("nihePoints");
inline constexpr QLatin1String kFocusPointLat("focusPointLat");
inline constexpr QLatin1String kFocusPointLng("focusPointLng");
inline constexpr QLatin1String kSelectedStationIndex("selectedStationIndex");
inline constexpr QLatin1String kDataList("dataList");
inline constexpr QLatin1String kDetailTransferIndex("detail_Transfer_Index");
inline constexpr QLatin1String kPoiDict("poiDict");
}  // namespace MapIntent
