#pragma once
// The rules of a pop-up notice, read from its news item's click address: the address's query
// holds "popurl", which percent-decoded is itself a query with "poptype" ("info", "confirm",
// "install"), "popschedule" (days, default 1), "poppackage" ("x|bundle id"), "popneedlogin"
// ("1") and "popinstallpackage" ("x|scheme"). Pure functions; main thread only.
#include "protocol/NewsItemObj.h"
#include "shell/PopHistory.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class QRandomGenerator;

namespace PopNotice {

// A schedule past PopHistory::kMaxScheduleDays (or too large to read) means never again.
inline constexpr int64_t kNeverAgain = INT64_MAX;

struct Params {
    QString poptype;         // as given ("" when absent)
    int64_t schedule = 1;    // days; below 1: at every opportunity; kNeverAgain past kMaxScheduleDays
    QString package;         // the second "|" part of "poppackage" ("" : any application)
    bool needLogin = false;
    bool hasInstallPackage = false;   // "popinstallpackage" present, not blank, with a "|"
    QString installScheme;   // its second "|" part, ending in "://"
};

// nullopt when the address has no usable "popurl".
[[nodiscard]] std::optional<Params> parse(const QString& clickurl);
// Every percent escape replaced, read as UTF-8.
[[nodiscard]] QString URLDecodedString(const QString& text);
// The status recorded when a notice of this kind is shown (1 info, 0 confirm and install),
// nullopt for a kind that is never shown.
[[nodiscard]] std::optional<int> initialStatus(const QString& poptype);
// Whether the platform has an application for an address scheme ("tel://" and the like).
[[nodiscard]] bool canOpenScheme(const QString& scheme);

// Reorders the list in place (Fisher-Yates) with the given generator.
void shuffle(QList<NewsItemObj>& list, QRandomGenerator& random);
// Tests: a fixed seed for the shuffle popWindow uses (0: the system's randomness again).
void setShuffleSeed(quint32 seed);
[[nodiscard]] QRandomGenerator& shuffleGenerator();

}  // namespace PopNotice
