/*
 * Maps the dictionary's "sex" value to an index from 0 to 2, and maps that index to an avatar
 * picture name.
 */
#include "shell/UserDictionary.h"

namespace UserDictionary {

int sexIndex(const QVariantMap& user) {
    // Reading through toString and then toInt makes "1" and 1 both give 1, and makes non-numeric
    // text give 0.
    const int sex = user.value(QStringLiteral("sex")).toString().trimmed().toInt();
    return sex >= 0 && sex <= 2 ? sex : 0;
}

QString avatarImage(int sex) {
    switch (sex) {
    case 1: return QStringLiteral("user_detault_avatar2");
    case 2: return QStringLiteral("user_detault_avatar3");
    default: return QStringLiteral("user_detault_avatar0");
    }
}

}  // namespace UserDictionary
