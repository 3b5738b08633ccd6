#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Sharing to social platforms. This implementation shares nothing: it records its set-up and
// the addresses handed back to it. Main thread only.
class ShareService {
public:
    static ShareService& shared();
    virtual ~ShareService() = default;

    virtual void setAppKey(const QString& appKey);
    virtual void setQQData(const QString& appId, const QString& appKey, const QString& url);
    virtual void setWXAppId(const QString& appId, const QString& appSecret, const QString& url);
    // An address handed to the application by another one: true when it belongs to sharing.
    virtual bool handleOpenURL(const QUrl& url);

    QString appKey;
    QString qqAppId, qqAppKey, qqUrl;
    QString wxAppId, wxAppSecret, wxUrl;
    int setUpCount = 0;          // setAppKey calls
    QList<QUrl> openedUrls;
    // Schemes answered with true by handleOpenURL.
    QStringList handledSchemes{QStringLiteral("wx"), QStringLiteral("tencent")};

    void reset();
};
