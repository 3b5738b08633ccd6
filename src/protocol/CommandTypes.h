#pragma once
// Command types: the first value of every request and reply body. One number per request;
// all distinct, so any receiver can tell its replies apart by number alone.
#include <array>
#include <cstddef>
#include <cstdint>

namespace CommandType {

inline constexpr int32_t kBusLineStations = 26;    // BusLineQueryParam -> BusLineStations(Ver2); city
inline constexpr int32_t kLinesAtStation = 27;     // BusLineQueryParam -> BusLineQueryResultVer2; city
inline constexpr int32_t kStationByTag = 28;       // GeneralParam(str1 stop identifier) -> BusLineQueryResultVer2; city
inline constexpr int32_t kVisit = 32;              // CounterParam(visitType 5) -> empty; city
inline constexpr int32_t kStationVersion = 40;     // VersionParamObj -> OnlineStationObj; city
inline constexpr int32_t kRouteVersion = 41;       // VersionParamObj -> RoutesVersionAndData; city
inline constexpr int32_t kZhanZhanSearch = 120;    // ZhanZhanSearchParamObj -> ZhanZhanSearchResultObj; city
inline constexpr int32_t kNearbySearch = 130;      // SearchPoiParam -> MerchantVector; city
inline constexpr int32_t kStationRealtime = 145;   // BusLineDirectionVector -> RouteRTimeInfoVector; city (stop screen)
inline constexpr int32_t kLineRealtime = 146;      // BusLineDirectionVector -> RouteRTimeInfoVector; city (line, favourites, plans)
inline constexpr int32_t kBusNumber = 147;         // BusSearchParamObj -> RouteRTimeInfoVector; city
inline constexpr int32_t kFeedbackSubmit = 150;    // FeedbackObj -> empty; nationwide
inline constexpr int32_t kFeedbackPages = 151;     // GeneralParam(int1 page, int2 size) -> FeedbackReplyVector; nationwide
inline constexpr int32_t kNewsList = 153;          // news list query -> NewsItemObjs; city or nationwide
inline constexpr int32_t kBannerList = 154;        // banner query -> GuangGaoItems; city or nationwide
inline constexpr int32_t kNewsClick = 156;         // GeneralParam(int1 item ID, int2 slot) -> not read; city or nationwide
inline constexpr int32_t kDataflowOrders = 171;    // GeneralParam(str1 mobile, str2 citycode) -> GeneralParam; city
inline constexpr int32_t kDataflowUsage = 172;     // GeneralParam(str1 mobile, str2 citycode) -> GeneralParam; city
inline constexpr int32_t kCardInfo = 180;          // GeneralParam(str1 card number) -> CardInfo; city
inline constexpr int32_t kSpendingRecords = 181;   // GeneralParam(str1 card number, int1, int2) -> SpendingRecords; city

inline constexpr std::array kAll = {
    kBusLineStations, kLinesAtStation, kStationByTag, kVisit,        kStationVersion, kRouteVersion, kZhanZhanSearch,
    kNearbySearch,    kStationRealtime, kLineRealtime, kBusNumber,   kFeedbackSubmit, kFeedbackPages, kNewsList,
    kBannerList,      kNewsClick,       kDataflowOrders, kDataflowUsage, kCardInfo,   kSpendingRecords,
};

consteval bool allDistinct() {
    for (std::size_t i = 0; i < kAll.size(); ++i)
        for (std::size_t j = i + 1; j < kAll.size(); ++j)
            if (kAll[i] == kAll[j]) return false;
    return true;
}
static_assert(allDistinct(), "command types must be distinct");

}  // namespace CommandType
