#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Sharing to social platforms. This implementation shares nothing itself: it records its
// set-up, the addresses handed back to it and each share request, and hands a request's result
// back to its asker. The sheet a person chooses from is ShareSheet (platform/ui). Main thread only.
class ShareService {
public:
    static ShareService& shared();
    virtual ~ShareService() = default;

    virtual void setAppKey(const QString& appKey);
    virtual void setQQData(const QString& appId, const QString& appKey, const QString& url);
    virtual void setWXAppId(const QString& appId, const QString& appSecret, const QString& url);
    // An address handed to the application by another one: true when it belongs to sharing.
    virtual bool handleOpenURL(const QUrl& url);

    // A share request: the stand-in records the content and keeps the completion;
    // completeShare (the sheet, or a test) answers the request still open, on a later turn and
    // only while its context lives. A new request replaces one still open.
    struct ShareContent {
        QString title;
        QString text;
        QString url;
        QString imageName;
        QStringList platforms;
    };
    using ShareCompletion = std::function<void(const QString& platform, bool success)>;
    virtual void presentShareSheet(const ShareContent& content, QObject* context, ShareCompletion completion);
    // Answers the sheet on show (false when none is).
    bool completeShare(const QString& platform, bool success = true);
    QList<ShareContent> presentedSheets;

    QString appKey;
    QString qqAppId, qqAppKey, qqUrl;
    QString wxAppId, wxAppSecret, wxUrl;
    int setUpCount = 0;          // setAppKey calls
    QList<QUrl> openedUrls;
    // Schemes answered with true by handleOpenURL.
    QStringList handledSchemes{QStringLiteral("wx"), QStringLiteral("tencent")};

    void reset();

private:
    QPointer<QObject> m_shareContext;
    ShareCompletion m_shareCompletion;
};
