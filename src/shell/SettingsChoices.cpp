/*
 * Describes the three setting choice lists shared by the settings sheet and its tips. buttonTitles
 * gives the options for each tag, markedIndex the current one, and makeSheet builds the sheet from
 * both. apply stores a chosen button into AppDelegate, its configs and the config file, then
 * announces the change. Rate buttons map to seconds through rateChoices; notify and font buttons
 * are stored as their index.
 */
#include "shell/SettingsChoices.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/FontScale.h"
#include "platform/ui/UIActionSheet.h"
#include "shell/AppDelegate.h"
#include "shell/LocalFiles.h"

#include <algorithm>

namespace SettingsChoices {

// Same order as the rate titles: button 1 gives 10 seconds.
QList<qint64> rateChoices() { return {5, 10, 15}; }

QStringList buttonTitles(int tag) {
    switch (tag) {
    case kRateTag: {
        QStringList titles;
        for (const qint64 seconds : rateChoices()) titles << QStringLiteral("%1秒").arg(seconds);
        return titles;
    }
    case kNotifyTag:
        return {QStringLiteral("不提醒"), QStringLiteral("距离1站"), QStringLiteral("距离2站"),
                QStringLiteral("距离3站"), QStringLiteral("距离4站"), QStringLiteral("距离5站")};
    case kFontTag:
        return {QStringLiteral("默认"), QStringLiteral("加大")};
    default:
        return {};
    }
}

int markedIndex(int tag, const AppDelegate& app) {
    qint64 value = -1;
    switch (tag) {
    // The rate is looked up by value, so a stored 20 or 0 gives -1 and no button is marked.
    case kRateTag: return static_cast<int>(rateChoices().indexOf(app.rate));
    case kNotifyTag: value = app.notify; break;
    case kFontTag: value = app.appFontSize; break;
    default: return -1;
    }
    // notify 3 gives index 3 ("距离3站"); 7 or a negative value gives -1.
    return value >= 0 && value < buttonTitles(tag).size() ? static_cast<int>(value) : -1;
}

UIActionSheet* makeSheet(int tag, const AppDelegate& app) {
    auto* sheet = new UIActionSheet();
    for (const QString& title : buttonTitles(tag)) sheet->addButtonWithTitle(title);
    // Cancel is appended after the options, so its index equals the number of options and apply's
    // range check rejects it.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(QString::fromUtf8(kCancelTitle)));
    // The current choice is shown as the destructive button; -1 marks none.
    sheet->setDestructiveButtonIndex(markedIndex(tag, app));
    sheet->setTag(tag);
    return sheet;
}

bool apply(AppDelegate& app, int tag, int buttonIndex) {
    if (buttonIndex < 0 || buttonIndex >= buttonTitles(tag).size()) return false;
    const char* key = nullptr;
    const char* notification = nullptr;
    qint64* mirror = nullptr;
    qint64 value = buttonIndex;
    switch (tag) {
    case kRateTag:
        key = "rate";
        notification = "rateChanged";
        mirror = &app.rate;
        value = rateChoices().at(buttonIndex);
        break;
    case kNotifyTag:
        key = "notify";
        notification = "notifyChanged";
        mirror = &app.notify;
        break;
    case kFontTag:
        key = "appFontSize";
        mirror = &app.appFontSize;
        break;
    default:
        return false;
    }
    // Compared before the overwrite; the file is saved every time, but a notification is posted
    // only on a real change.
    const bool changed = *mirror != value;
    app.configs.insert(QLatin1String(key), value);
    *mirror = value;
    LocalFiles::saveConfigs(app);
    // The font size takes effect at once and posts no notification.
    if (tag == kFontTag) FontScale::setAppFontSize(static_cast<int>(value));
    if (changed && notification)
        NotificationCenter::defaultCenter().postNotificationName(QLatin1String(notification), value);
    return true;
}

std::optional<double> refreshInterval(qint64 rate) {
    // A rate of 0 or below means manual refresh, so there is no interval.
    if (rate <= 0) return std::nullopt;
    return static_cast<double>(rate);
}

QString rateText(qint64 rate) {
    return rate <= 0 ? QStringLiteral("手动刷新") : QStringLiteral("%1秒").arg(rate);
}

QString notifyText(qint64 notify) {
    return notify <= 0 ? QStringLiteral("不提醒") : QStringLiteral("距离%1站").arg(notify);
}

// Only 1 is shown as larger; any other value reads as the default.
QString fontText(qint64 appFontSize) { return appFontSize == 1 ? QStringLiteral("加大") : QStringLiteral("默认"); }

QString cacheSizeText(qint64 bytes) {
    // Negative sizes count as 0; 1572864 bytes gives "1.50MB".
    return QString::asprintf("%.2fMB", static_cast<double>(std::max<qint64>(bytes, 0)) / (1024.0 * 1024.0));
}

}  // namespace SettingsChoices
