#include "platform/ShareService.h"

ShareService& ShareService::shared() {
    static ShareService instance;
    return instance;
}

void ShareService::setAppKey(const QString& key) {
    appKey = key;
    ++setUpCount;
}

void ShareService::setQQData(const QString& id, const QString& key, const QString& url) {
    qqAppId = id;
    qqAppKey = key;
    qqUrl = url;
}

void ShareService::setWXAppId(const QString& id, const QString& secret, const QString& url) {
    wxAppId = id;
    wxAppSecret = secret;
    wxUrl = url;
}

bool ShareService::handleOpenURL(const QUrl& url) {
    openedUrls.append(url);
    const QString scheme = url.scheme();
    for (const QString& s : handledSchemes)
        if (scheme.startsWith(s, Qt::CaseInsensitive)) return true;
    return false;
}

void ShareService::reset() { *this = ShareService(); }
