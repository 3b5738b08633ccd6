#include "platform/ui/ShareSheet.h"

#include "platform/ui/Toast.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/URLOpener.h"

#include <QPointer>
#include <QUrl>

namespace ShareSheet {

namespace {
QPointer<UIActionSheet>& shown() {
    static QPointer<UIActionSheet> sheet;
    return sheet;
}

QString titleOf(const QString& platform) {
    if (platform == QLatin1String(kCopyLink)) return QStringLiteral("复制链接");
    if (platform == QLatin1String(kEmail)) return QStringLiteral("邮件");
    return {};
}

// What is copied and mailed: the text, followed by the address unless the text holds it.
QString message(const ShareService::ShareContent& content) {
    const QString text = content.text.trimmed(), url = content.url.trimmed();
    if (url.isEmpty() || text.contains(url)) return text;
    return text.isEmpty() ? url : text + QLatin1Char(' ') + url;
}

// mailto: without a recipient, subject and body each percent-encoded as one value.
QUrl mailAddress(const ShareService::ShareContent& content) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    url.setQuery(QStringLiteral("subject=%1&body=%2").arg(encoded(content.title.trimmed()), encoded(message(content))));
    return url;
}

// Runs the platform's step; whether it was shared.
bool share(const QString& platform, const ShareService::ShareContent& content, QWidget* toastView) {
    if (platform == QLatin1String(kCopyLink)) {
        UIPasteboard::generalPasteboard().setString(message(content));
        Toast::show(toastView, QStringLiteral("已复制到剪贴板"));
        return true;
    }
    if (platform == QLatin1String(kEmail)) {
        if (URLOpener::openURL(mailAddress(content))) return true;
        Toast::show(toastView, QStringLiteral("无法打开邮件程序"));
    }
    return false;
}
}  // namespace

void present(const ShareService::ShareContent& content, QWidget* view, ShareService::ShareCompletion completion) {
    // The sheet on show is answered first, so its asker hears "not shared" before the next request replaces it.
    if (UIActionSheet* earlier = shown()) earlier->clickButtonAtIndex(earlier->cancelButtonIndex());
    ShareService::shared().presentShareSheet(content, view, std::move(completion));

    auto* sheet = new UIActionSheet();
    QStringList platforms;
    for (const QString& platform : content.platforms) {
        const QString title = titleOf(platform);
        if (title.isEmpty() || platforms.contains(platform)) continue;
        platforms << platform;
        sheet->addButtonWithTitle(title);
    }
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(QStringLiteral("取消")));
    QPointer<QWidget> toastView(view);
    sheet->setHandler(sheet, [sheet, platforms, content, toastView](int index) {
        if (shown() == sheet) shown() = nullptr;
        const QString platform = platforms.value(index);
        const bool shared = !platform.isEmpty() && share(platform, content, toastView);
        ShareService::shared().completeShare(shared ? platform : QString(), shared);
    });
    shown() = sheet;
    sheet->showInView(view);
}

}  // namespace ShareSheet
