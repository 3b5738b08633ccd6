/*
 * Sorts a news item into its list by its trimmed type first and then by a two-character imgtype,
 * and turns a banner item into a news item so small banners can share news handling.
 */
#include "shell/news/NewsRouting.h"

namespace NewsRouting {

Destination destinationOf(const NewsItemObj& item) {
    const QString type = item.type.trimmed();
    if (type == QLatin1String("launch")) return Destination::Launch;
    if (type == QLatin1String("exception")) return Destination::Exception;
    const QString& code = item.imgtype;
    // Only a digit from 1 to 9 in second place counts, so "10", "1a" or any other length falls
    // through to text news.
    if (code.size() == 2 && code[1].isDigit() && code[1] != u'0') {
        if (code[0] == u'1') return Destination::BigBanner;
        if (code[0] == u'9') return Destination::PopWindow;
    }
    return Destination::TextNews;
}

NewsItemObj fromBanner(const GuangGaoItem& banner) {
    NewsItemObj item;
    item.ID = static_cast<int32_t>(banner.ID);
    item.title = banner.title;
    item.content = banner.content;
    item.imgdata = banner.imgurl;
    item.clickurl = banner.clickurl;
    item.imgtype = banner.imgtype;
    item.loginflag = banner.loginflag;
    return item;
}

}  // namespace NewsRouting
