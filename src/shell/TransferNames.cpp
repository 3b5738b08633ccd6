/*
 * Picks the names of a journey leg from a Transfer. Each getter prefers the newer optional field
 * and falls back to the older one. The older line-name text is cut down to its line number at the
 * earliest of four kinds of bracket.
 */
#include "shell/TransferNames.h"

#include <algorithm>

namespace TransferNames {

namespace {
QString newerOr(const std::optional<QString>& newer, const QString& older) {
    return newer && !newer->isEmpty() ? *newer : older;
}
}  // namespace

QString getStartChangeStationName(const Transfer& t) { return newerOr(t.startChangeStationName, t.changeStationName); }

QString getEndChangeStationName(const Transfer& t) { return newerOr(t.endChangeStationName, t.changeStationName); }

QString getStartRouteNumber(const Transfer& t) {
    return newerOr(t.startRouteNumberNew, getRouteNumberFrmOldRoute(t.startRouteNumber));
}

QString getEndRouteNumber(const Transfer& t) {
    return newerOr(t.endRouteNumberNew, getRouteNumberFrmOldRoute(t.endRouteNumber));
}

QString getRouteNumberFrmOldRoute(const QString& oldRoute) {
    // cut starts at the full length, so a text with no bracket keeps all of it. The smallest
    // bracket index wins: for "10路[夜](A-B)", "[" is at 3 and "(" at 6, so cut is 3 and the result
    // is "10路".
    qsizetype cut = oldRoute.size();
    for (const QChar bracket : {QChar(u'('), QChar(u'（'), QChar(u'['), QChar(u'【')}) {
        const qsizetype at = oldRoute.indexOf(bracket);
        if (at >= 0) cut = std::min(cut, at);
    }
    const QString number = oldRoute.left(cut).trimmed();
    return number.isEmpty() ? oldRoute.trimmed() : number;
}

}  // namespace TransferNames
