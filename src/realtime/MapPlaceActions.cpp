/*
 * Text helpers behind the map screen's place sheet, and the notification that hands a chosen place
 * on. sheetButtons relies on dialable to decide whether a call button appears, and postPlace sends
 * the place before asking for the timer to stop.
 */
#include "realtime/MapPlaceActions.h"

#include "platform/NotificationCenter.h"

#include <QVariantMap>

namespace MapPlaceActions {

QString firstTelephone(const QString& telphone) {
    const QString text = telphone.trimmed();
    if (text.isEmpty()) return {};
    // Only the text before the first ';' is kept: "a; b" gives "a".
    return text.section(QLatin1Char(';'), 0, 0).trimmed();
}

QString dialable(const QString& number) {
    QString out;
    for (const QChar ch : number) {
        // A '+' is kept only before any other kept character: "+86 571-123" gives "+86571123", and
        // "12转8" stops at "转", giving "12".
        if (ch.unicode() >= u'0' && ch.unicode() <= u'9') out += ch;
        else if ((ch == u'+' && out.isEmpty()) || ch == u'*' || ch == u'#') out += ch;
        else if (ch == u' ' || ch == u'-' || ch == u'(' || ch == u')' || ch == u'.') continue;
        else break;
    }
    return out;
}

QString placeName(const QString& title) {
    const qsizetype colon = title.indexOf(QLatin1Char(':'));
    // Only the first colon splits: "1:a:b" gives "a:b"; a title without a colon comes back whole.
    return colon >= 0 ? title.mid(colon + 1) : title;
}

QStringList sheetButtons(const QString& telephone) {
    QStringList buttons{QStringLiteral("搜索周边"), QStringLiteral("设为出发地"), QStringLiteral("设为目的地")};
    // The button shows the telephone text as given, not its dialable form.
    if (!dialable(telephone).isEmpty()) buttons << QStringLiteral("拨打电话(%1)").arg(telephone);
    return buttons;
}

void postPlace(const QString& name, const CLLocationCoordinate2D& c, const QString& tag) {
    // "%f" writes six decimals, so the receiver gets coordinates rounded to that precision.
    const QVariantMap point{{QStringLiteral("name"), name},
                            {QStringLiteral("lat"), QString::asprintf("%f", c.latitude)},
                            {QStringLiteral("lng"), QString::asprintf("%f", c.longitude)},
                            {QStringLiteral("tag"), tag}};
    auto& center = NotificationCenter::defaultCenter();
    center.postNotificationName(QStringLiteral("receviceText"), point);
    center.postNotificationName(QStringLiteral("stopTimer"));
}

}  // namespace MapPlaceActions
