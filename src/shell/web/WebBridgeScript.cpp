/*
 * Builds the page side of the bridge. bridgeValues gathers the getter values, and documentScript
 * wraps them with the expected origin and the message cap into the per-document script.
 * refreshScript swaps new values in through the non-writable __trovuSetValues hook, and the
 * callback and finishing scripts call into a loaded page. Each value from the application reaches
 * script text through jsonLiteral.
 */
#include "shell/web/WebBridgeScript.h"

#include "platform/BundleInfo.h"
#include "platform/DeviceInfo.h"
#include "shell/AppDelegate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Serialising through QJsonDocument escapes quotes, backslashes and control characters, so a
// string a"b comes out as the literal "a\"b".
QString jsonLiteral(const QJsonValue& value) {
    // A one-element array keeps any value a valid document; strip the brackets.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    QString s = QString::fromUtf8(text.mid(1, text.size() - 2));
    // Line and paragraph separators are escaped for older script parsers.
    s.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
    return s;
}
}  // namespace

namespace WebBridgeScript {

QJsonObject bridgeValues(bool trusted) {
    QJsonObject v;
    v.insert(QStringLiteral("trusted"), trusted);
    v.insert(QStringLiteral("schemes"), QJsonArray{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("tel")});
    // Without the flag only the flag and the scheme list go out. The script's mine() is then
    // false, so every getter answers "" and isAppInstalled answers false.
    if (!trusted) return v;
    const AppDelegate* app = AppDelegate::app();
    // With no application object the user facts are empty strings and the location reads
    // 0.000000,0.000000.
    const QVariantMap user = app ? app->user : QVariantMap{};
    const auto userText = [&user](const char* key) { return user.value(QLatin1String(key)).toString(); };
    const BundleInfo& bundle = BundleInfo::mainBundle();
    v.insert(QStringLiteral("getUserPhone"), userText("mobile"));
    v.insert(QStringLiteral("getLocation"),
             QString::asprintf("%f,%f", app ? app->currentLat : 0.0, app ? app->currentLng : 0.0));
    v.insert(QStringLiteral("getDeviceImei"), DeviceInfo::currentDevice().advertisingIdentifier());
    v.insert(QStringLiteral("getUserImsi"), QString());
    v.insert(QStringLiteral("getUserName"), userText("cnname"));
    const QString sex = userText("sex");
    v.insert(QStringLiteral("getUserSex"), sex.isEmpty() ? QStringLiteral("0") : sex);
    v.insert(QStringLiteral("getUserRegTime"), userText("regtime"));
    v.insert(QStringLiteral("getAppName"), bundle.displayName);
    v.insert(QStringLiteral("getAppVersion"), bundle.shortVersion);
    v.insert(QStringLiteral("getAppVersionCode"), bundle.buildVersion);
    v.insert(QStringLiteral("getAppType"), QStringLiteral("iOS"));
    return v;
}

QString documentScript(const QJsonObject& values, const QString& origin) {
    // The body ends at "})(" with the call left open for the three arguments. mine() is checked on
    // every getter call, so values swapped in by __trovuSetValues take effect at once. text() cuts
    // strings to cap and turns null or undefined into "", while numbers go to actions unchanged.
    static const QString body = QStringLiteral(R"JS(
(function (v, expected, cap) {
  function mine() { return v.trusted === true && (expected === '*' || location.origin === expected); }
  function get(name) { return mine() && typeof v[name] === 'string' ? v[name] : ''; }
  function text(t) { t = (t === undefined || t === null) ? '' : String(t); return t.length > cap ? t.substring(0, cap) : t; }
  Object.defineProperty(window, '__trovuSetValues', { value: function (n) { if (n && typeof n === 'object') v = n; },
                                                      writable: false, configurable: false });
  window.log = function (t) { __trovuCall('log', [text(t)]); };
  window.alert = function (t) { __trovuCall('alert', [text(t)]); };
  var T = {};
  ['getUserPhone', 'getLocation', 'getDeviceImei', 'getUserImsi', 'getUserName', 'getUserSex', 'getUserRegTime',
   'getAppName', 'getAppVersion', 'getAppVersionCode', 'getAppType'].forEach(function (n) {
    T[n] = function () { return get(n); };
  });
  T.isAppInstalled = function (a) {
    if (!mine()) return false;
    var m = /^([A-Za-z][A-Za-z0-9+.-]*):/.exec(text(a));
    return !!m && v.schemes.indexOf(m[1].toLowerCase()) >= 0;
  };
  ['login', 'share', 'goHome', 'popOKButton', 'popNOButton', 'popCancelButton'].forEach(function (n) {
    T[n] = function () {
      var args = [];
      for (var i = 0; i < arguments.length; ++i) args.push(typeof arguments[i] === 'number' ? arguments[i] : text(arguments[i]));
      __trovuCall(n, args);
    };
  });
  window.Trovu = T;
})()JS");
    // With origin "*" the appended tail reads as the values object, then "*", then 2000, closing
    // the call.
    return body + QStringLiteral("%1, %2, %3);")
                      .arg(jsonLiteral(values), jsonLiteral(origin))
                      .arg(kMaxMessageLength);
}

QString refreshScript(const QJsonObject& values) {
    // In a document where the bridge script never ran, the hook is absent and the script does
    // nothing.
    return QStringLiteral("if (window.__trovuSetValues) window.__trovuSetValues(%1);").arg(jsonLiteral(values));
}

QString stateCallbackScript(bool login) {
    // A page without Trovu.stateCallback, or a callback that throws, ends in the catch and is
    // reported through log.
    return login ? QStringLiteral("try {Trovu.stateCallback('login');}catch(e){log(e.name + \":\" + e.message)};")
                 : QStringLiteral("try {Trovu.stateCallback('logout');}catch(e){log(e.name + \":\" + e.message)};");
}

QString shareCallbackScript(const QString& result) {
    // jsonLiteral quotes the result, so a result like it's "ok" arrives as one string argument.
    return QStringLiteral("try {Trovu.shareCallback(%1);}catch(e){log(e.name + \":\" + e.message)};")
        .arg(jsonLiteral(result));
}

QString finishScript(int screenWidth) {
    // Turns off the touch callout and sets or adds a viewport meta that fixes the width to
    // screenWidth with zoom off. It then reads offsetHeight to force a layout pass.
    return QStringLiteral(
               "document.documentElement.style.webkitTouchCallout='none';"
               "(function(){var m=document.querySelector('meta[name=viewport]');"
               "if(!m){m=document.createElement('meta');m.name='viewport';(document.head||document.documentElement).appendChild(m);}"
               "m.content='width=%1, initial-scale=1.0, maximum-scale=1.0, user-scalable=no';})();"
               "document.documentElement.offsetHeight;")
        .arg(screenWidth);
}

}  // namespace WebBridgeScript
