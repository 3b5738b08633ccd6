#pragma once
// Following and unfollowing a journey: the current city's favourite journeys
// (AppDelegate::tranFav, entries {"from": point, "to": point}) and their file "%@-fav-tran",
// rewritten whole after each change. The device's own position is kept without the
// coordinates of the moment (JourneyRows::storedPoint), so following "我的位置" to a place
// twice finds the first entry. Without a current city with a safe code nothing changes.
// Main thread only.
#include <QVariantList>
#include <QVariantMap>

class AppDelegate;

namespace JourneyFavourites {

[[nodiscard]] QVariantMap entry(const QVariantMap& start, const QVariantMap& end);
// Index of the journey in tranFav, -1 when it is not followed.
[[nodiscard]] qint64 indexOf(const AppDelegate& app, const QVariantMap& start, const QVariantMap& end);
// Appends it unless followed already, and writes the file. False when nothing changed.
bool follow(AppDelegate& app, const QVariantMap& start, const QVariantMap& end);
// Removes it and writes the file. False when it was not followed.
bool unfollow(AppDelegate& app, const QVariantMap& start, const QVariantMap& end);

// Moves the entry at from to to, the entries between shifting by one ([A,B,C] 0 -> 2 gives
// [B,C,A]). False for an index outside the list.
bool moveEntry(QVariantList& list, qsizetype from, qsizetype to);

}  // namespace JourneyFavourites
