#pragma once
// The settings the three sheets change ("rate", "notify", "appFontSize" of the settings
// dictionary), their choices, the marked choice, how a choice is stored, and the value texts
// of the settings screen. Main thread only.
//
// Defaults when "config" is missing: rate 10 s, notify 0 ("不提醒"), appFontSize 0 ("默认").
// A rate of 0 means "手动刷新": the real-time screens refresh only when asked.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppDelegate;
class UIActionSheet;

namespace SettingsChoices {

inline constexpr int kRateTag = 1;
inline constexpr int kNotifyTag = 2;
inline constexpr int kFontTag = 3;
inline constexpr char kCancelTitle[] = "返回";

// The refresh intervals offered, in seconds, in button order.
[[nodiscard]] QList<qint64> rateChoices();
// The buttons of a sheet before the cancel button, in index order (empty for an unknown tag).
[[nodiscard]] QStringList buttonTitles(int tag);
// The index of the current choice (-1 when the value is none of the choices).
[[nodiscard]] int markedIndex(int tag, const AppDelegate& app);
// A sheet with no title, the choices, the cancel button "返回" last, the current choice as its
// destructive button, and the tag.
[[nodiscard]] UIActionSheet* makeSheet(int tag, const AppDelegate& app);

// Stores the choice at buttonIndex of the sheet with that tag: the settings dictionary and
// its mirror, "config" rewritten, the font size applied to the labels, and "rateChanged" or
// "notifyChanged" posted when the value changed. An index that is no choice (cancel) changes
// nothing; returns whether a choice was stored.
bool apply(AppDelegate& app, int tag, int buttonIndex);

// The interval of a real-time refresh timer for a rate; nullopt for a rate of 0 or less
// (manual refresh: no timer).
[[nodiscard]] std::optional<double> refreshInterval(qint64 rate);

// Value texts of the settings screen.
[[nodiscard]] QString rateText(qint64 rate);            // "%d秒", or "手动刷新" for 0
[[nodiscard]] QString notifyText(qint64 notify);        // "距离%d站", or "不提醒" for 0
[[nodiscard]] QString fontText(qint64 appFontSize);     // "默认" or "加大"
[[nodiscard]] QString cacheSizeText(qint64 bytes);      // "%.2fMB"

}  // namespace SettingsChoices
