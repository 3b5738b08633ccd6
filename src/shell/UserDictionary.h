#pragma once
// Readings of the user dictionary ("mobile", "cnname", "sex", "regtime") shared by screens.
#include <QString>
#include <QVariantMap>

namespace UserDictionary {
// The integer value of "sex": 0 "保密", 1 "男", 2 "女"; missing or anything else 0.
[[nodiscard]] int sexIndex(const QVariantMap& user);
// The avatar picture for a sex index.
[[nodiscard]] QString avatarImage(int sex);
}  // namespace UserDictionary
