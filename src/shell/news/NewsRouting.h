#pragma once
// Which list a news item goes to. The news reply (153) carries every kind of item; the
// banner reply (154) carries the small banners. The rule, shared with the simulator:
//   type "launch"      -> the launch advertisement (posted with "loadLaunchImage")
//   type "exception"   -> AppDelegate::exceptionItem
//   imgtype "11".."19" -> newsOfBigBanner
//   imgtype "91".."99" -> newsOfPopWindow
//   anything else      -> newsOfTextNews
//   every banner item  -> newsOfSmallBanner
#include "protocol/GuangGaoItem.h"
#include "protocol/NewsItemObj.h"

namespace NewsRouting {

enum class Destination { TextNews, BigBanner, PopWindow, Launch, Exception };

[[nodiscard]] Destination destinationOf(const NewsItemObj& item);
// A banner item as a news item (picture address in imgdata), for the small banners.
[[nodiscard]] NewsItemObj fromBanner(const GuangGaoItem& banner);

}  // namespace NewsRouting
