/*
 * Formats kilobyte amounts as rounded whole megabytes, and row indexes as package labels.
 */
#include "shell/menus/KKMyOrderUtil.h"

#include <QStringList>

namespace KKMyOrderUtil {

QString trafficConvert(int64_t kilobytes) {
    if (kilobytes <= 0) return QStringLiteral("0");
    // Integer division, plus one when the remainder is at least 512. For example, 1536 gives 1 +
    // 1, shown as "2", and 1535 gives "1".
    return QString::number(kilobytes / 1024 + (kilobytes % 1024 >= 512 ? 1 : 0));
}

QString orderLabel(int row) {
    static const QStringList labels = {
        QStringLiteral("套餐一"),   QStringLiteral("套餐二"),   QStringLiteral("套餐三"),   QStringLiteral("套餐四"),
        QStringLiteral("套餐五"),   QStringLiteral("套餐六"),   QStringLiteral("套餐七"),   QStringLiteral("套餐八"),
        QStringLiteral("套餐九"),   QStringLiteral("套餐十"),   QStringLiteral("套餐十一"), QStringLiteral("套餐十二"),
        QStringLiteral("套餐十三"), QStringLiteral("套餐十四"), QStringLiteral("套餐十五"), QStringLiteral("套餐十六"),
        QStringLiteral("套餐十七"), QStringLiteral("套餐十八"), QStringLiteral("套餐十九"), QStringLiteral("套餐二十")};
    if (row >= 0 && row < labels.size()) return labels[row];
    // Rows past the table, and negative rows, fall back to row + 1. For example, 20 gives "套餐21"
    // and -1 gives "套餐0".
    return QStringLiteral("套餐%1").arg(row + 1);
}

}  // namespace KKMyOrderUtil
