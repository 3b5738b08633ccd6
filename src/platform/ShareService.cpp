/*
 * Keeps the set-up values, the addresses and share requests it is handed, and at most one open
 * completion with its context. completeShare takes that completion out, so a second call returns
 * false, and posts it through RunLoop only while the context still exists.
 */
#include "platform/ShareService.h"

#include "platform/RunLoop.h"

#include <utility>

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
    // Matching is a case-insensitive prefix, so a scheme such as wx123 counts for wx.
    for (const QString& s : handledSchemes)
        if (scheme.startsWith(s, Qt::CaseInsensitive)) return true;
    return false;
}

void ShareService::presentShareSheet(const ShareContent& content, QObject* context, ShareCompletion completion) {
    presentedSheets.append(content);
    m_shareContext = context;
    m_shareCompletion = std::move(completion);
}

bool ShareService::completeShare(const QString& platform, bool success) {
    if (!m_shareCompletion) return false;
    auto completion = std::exchange(m_shareCompletion, nullptr);
    if (QObject* context = m_shareContext)
        RunLoop::post(context, [completion, platform, success] { completion(platform, success); });
    m_shareContext = nullptr;
    return true;
}

// Replacing the whole object also restores the default handled schemes.
void ShareService::reset() { *this = ShareService(); }
