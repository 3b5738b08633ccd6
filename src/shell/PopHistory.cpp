/*
 * Keeps the list of pop-up notices already shown, in memory and on disk. Each entry is a map, and
 * the key is newsId, cityCode and mobile together. A search walks the list and stops at the first
 * match, or at the first entry that is not a map or has no integer newsId. The writers (add and
 * set) change the caller's list and then rewrite the whole file from it; the readers only scan.
 * Times are stored as local calendar days, so schedules are counted from midnight of the stored
 * day.
 */
#include "shell/PopHistory.h"

#include "platform/Clock.h"
#include "shell/LocalFiles.h"

#include <QVariantMap>

#include <optional>

namespace PopHistory {

namespace {

// Stores the day only; the time of day is dropped when an entry is written.
constexpr char kTimeFormat[] = "yyyy-MM-dd";

// Malformed means the entry is not a map or its newsId is not an integer; it ends the search at
// once.
enum class Match { No, Yes, Malformed };

// Goes through QVariant::toLongLong, so anything that conversion rejects (an empty or non-numeric
// value, for example) gives nullopt instead of 0.
std::optional<int64_t> integerOf(const QVariant& v) {
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// The map check and newsId come first, so an entry with a bad newsId is Malformed even if its city
// and user differ from the ones asked for.
Match matchEntry(const QVariant& e, int64_t newsId, const QString& cityCode, const QString& mobile) {
    if (e.typeId() != QMetaType::QVariantMap) return Match::Malformed;
    const QVariantMap m = e.toMap();
    const auto id = integerOf(m.value(QStringLiteral("newsId")));
    if (!id) return Match::Malformed;
    if (*id != newsId) return Match::No;
    if (m.value(QStringLiteral("cityCode")).toString() != cityCode) return Match::No;
    if (m.value(QStringLiteral("mobile")).toString() != mobile) return Match::No;
    return Match::Yes;
}

// Index of the first match; -1 for none; -2 when a malformed entry comes first.
qsizetype find(const QVariantList& history, int64_t newsId, const QString& cityCode, const QString& mobile) {
    // A malformed entry ahead of a real match hides it: for [bad, match] the result is -2. Readers
    // then treat it as "none", and setPopTimeForNewsId appends a second entry.
    for (qsizetype i = 0; i < history.size(); ++i) {
        switch (matchEntry(history.at(i), newsId, cityCode, mobile)) {
        case Match::Yes: return i;
        case Match::Malformed: return -2;
        case Match::No: break;
        }
    }
    return -1;
}

// The time is turned into local time before formatting, so a UTC time late in the evening can be
// stored as the next local day.
QVariantMap entry(int64_t newsId, const QDateTime& time, int64_t flag, const QString& cityCode,
                  const QString& mobile) {
    return QVariantMap{{QStringLiteral("newsId"), static_cast<qlonglong>(newsId)},
                       {QStringLiteral("time"), time.toLocalTime().toString(QLatin1String(kTimeFormat))},
                       {QStringLiteral("cityCode"), cityCode},
                       {QStringLiteral("mobile"), mobile},
                       {QStringLiteral("status"), static_cast<qlonglong>(flag)}};
}

// Every change writes the full list, not just the changed entry.
void save(const QVariantList& history) { LocalFiles::saveList(QString::fromLatin1(LocalFiles::kPopHistory), history); }

}  // namespace

void addPopTimeForNewsId(QVariantList& history, int64_t newsId, const QDateTime& time, int64_t flag,
                         const QString& cityCode, const QString& mobile) {
    // There is no lookup, so two calls leave two entries; only the first is ever found.
    history.append(entry(newsId, time, flag, cityCode, mobile));
    save(history);
}

void setPopTimeForNewsId(QVariantList& history, int64_t newsId, const QDateTime& time, int64_t flag,
                         const QString& cityCode, const QString& mobile) {
    const qsizetype i = find(history, newsId, cityCode, mobile);
    if (i >= 0) {
        // Works on a copy of the map and stores it back, keeping newsId, cityCode and mobile as
        // they were.
        QVariantMap m = history.at(i).toMap();
        m.insert(QStringLiteral("time"), time.toLocalTime().toString(QLatin1String(kTimeFormat)));
        m.insert(QStringLiteral("status"), static_cast<qlonglong>(flag));
        history[i] = m;
    } else {
        history.append(entry(newsId, time, flag, cityCode, mobile));
    }
    save(history);
}

int64_t getStatusForNewsId(const QVariantList& history, int64_t newsId, const QString& cityCode,
                           const QString& mobile) {
    const qsizetype i = find(history, newsId, cityCode, mobile);
    if (i < 0) return -1;
    // A status that is not an integer also gives -1, the same as no match.
    return integerOf(history.at(i).toMap().value(QStringLiteral("status"))).value_or(-1);
}

bool checkExistForNewsId(const QVariantList& history, int64_t newsId, const QString& cityCode, const QString& mobile) {
    return find(history, newsId, cityCode, mobile) >= 0;
}

bool checkTimeNeedPopForNewsId(const QVariantList& history, int64_t newsId, int64_t schedule, const QString& cityCode,
                               const QString& mobile) {
    // A schedule below 1 means "show every time", even with no entry recorded.
    if (schedule < 1) return true;
    // The cap keeps schedule * 86400 far from int64 overflow.
    if (schedule > kMaxScheduleDays) return false;
    const qsizetype i = find(history, newsId, cityCode, mobile);
    if (i < 0) return false;
    const QDate day = QDate::fromString(history.at(i).toMap().value(QStringLiteral("time")).toString(),
                                        QLatin1String(kTimeFormat));
    // A stored time that does not parse as yyyy-MM-dd counts as not due.
    if (!day.isValid()) return false;
    // Counts from midnight, not from when the notice was shown: an entry from late on day D with
    // schedule 1 is due at 00:00 of D+1, possibly only minutes later.
    const QDateTime due = QDateTime(day, QTime(0, 0)).addSecs(schedule * 86400);
    return Clock::currentDateTime() >= due;
}

}  // namespace PopHistory
