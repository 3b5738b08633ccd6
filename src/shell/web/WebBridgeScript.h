#pragma once
// The page side of the script bridge "Trovu": the script installed in every new document
// before the page's own scripts (globals "Trovu", "log" and "alert"), and the scripts the
// application runs in a page. Values reach the page only as JSON literals, never pasted into
// script source. Getters answer synchronously from the injected values; actions go to the
// application through "__trovuCall" (the web view's channel). A page whose origin is not the
// one the values were made for, or values made for a page outside the operator hosts, gets
// "" from every getter and false from isAppInstalled.
#include <QJsonObject>
#include <QString>

namespace WebBridgeScript {

inline constexpr int kMaxMessageLength = 2000;   // log and alert texts are cut to this

// The getters' values for a page: personal and device facts only when trusted.
[[nodiscard]] QJsonObject bridgeValues(bool trusted);
// The document script; origin: the page's origin ("scheme://host[:port]"), "*" for bundled pages.
[[nodiscard]] QString documentScript(const QJsonObject& values, const QString& origin);
// Replaces the values in the current document.
[[nodiscard]] QString refreshScript(const QJsonObject& values);
// "try {Trovu.stateCallback('login');}catch(e){log(e.name + ":" + e.message)};" and 'logout'.
[[nodiscard]] QString stateCallbackScript(bool login);
// Trovu.shareCallback with the result passed as a string value.
[[nodiscard]] QString shareCallbackScript(const QString& result);
// The finishing scripts run when a page has loaded.
[[nodiscard]] QString finishScript(int screenWidth);

}  // namespace WebBridgeScript
