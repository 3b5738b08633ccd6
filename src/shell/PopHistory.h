#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <cstdint>

// The record of pop-up notices already shown (file "pop-history"), one entry per notice, city
// and user: "newsId" (number), "time" ("yyyy-MM-dd", local), "cityCode", "mobile", "status"
// (number 0 unanswered, 1 accepted, 2 declined). An entry is found by newsId, cityCode and
// mobile; the first match counts. Each change rewrites "pop-history" from the list.
// Main thread only.
namespace PopHistory {

// Appends a new entry (does not look for an existing one) and writes the file.
void addPopTimeForNewsId(QVariantList& history, int64_t newsId, const QDateTime& time, int64_t flag,
                         const QString& cityCode, const QString& mobile);
// Sets "time" and "status" of the matching entry (appending one when none matches) and
// writes the file.
void setPopTimeForNewsId(QVariantList& history, int64_t newsId, const QDateTime& time, int64_t flag,
                         const QString& cityCode, const QString& mobile);
// "status" of the first match; -1 when none matches or a malformed entry is met first.
[[nodiscard]] int64_t getStatusForNewsId(const QVariantList& history, int64_t newsId, const QString& cityCode,
                                         const QString& mobile);
[[nodiscard]] bool checkExistForNewsId(const QVariantList& history, int64_t newsId, const QString& cityCode,
                                       const QString& mobile);
// The longest schedule in days (100 years); a longer one is never due again.
inline constexpr int64_t kMaxScheduleDays = 36500;

// Due again: schedule below 1 -> yes; past kMaxScheduleDays or no match -> no; else whether
// now (Clock) is not earlier than midnight of the entry's day plus schedule days. A malformed
// entry met first -> no.
[[nodiscard]] bool checkTimeNeedPopForNewsId(const QVariantList& history, int64_t newsId, int64_t schedule,
                                             const QString& cityCode, const QString& mobile);

}  // namespace PopHistory
