#pragma once
// What the map screen's marker sheet offers for a place: its telephone number and what of it
// can be dialled, and handing the place to the query screen as start or end. Stateless.
#include "platform/CoreLocationTypes.h"

#include <QString>
#include <QStringList>

namespace MapPlaceActions {

// The first number of a telephone text ("a;b"), trimmed; empty when there is none.
[[nodiscard]] QString firstTelephone(const QString& telphone);
// What can be dialled of a number: digits, a leading "+", "*" and "#"; spaces, dashes, dots
// and brackets are dropped, and the number ends at anything else (an extension "转8", a note,
// a scheme), so nothing but a number reaches the dialler.
[[nodiscard]] QString dialable(const QString& number);
// A marker title without its "label:" prefix ("1:武林广场" -> "武林广场").
[[nodiscard]] QString placeName(const QString& title);
// The sheet's buttons: "搜索周边", "设为出发地", "设为目的地", and "拨打电话(%@)" when the
// number has something to dial.
[[nodiscard]] QStringList sheetButtons(const QString& telephone);
// Posts "receviceText" {"name", "lat", "lng" ("%f"), "tag"} (tag "1" start, "2" end), then
// "stopTimer" (the line screen stops refreshing).
void postPlace(const QString& name, const CLLocationCoordinate2D& coordinate, const QString& tag);

}  // namespace MapPlaceActions
