// AppDelegate's address helpers: the web-address test and the query-parameter split.
#include "shell/AppDelegate.h"

bool AppDelegate::isURL(const QString& text) {
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://"))) return false;
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QChar(0x2028)) && !text.contains(QChar(0x2029));
}

// Example: "a?x=1=2&&y&=5#f" gives x "1=2" and y empty. The empty piece and the nameless "=5" are
// dropped, and a name given twice keeps its last value.
QVariantMap AppDelegate::parseDictWithURL(const QString& url) {
    QVariantMap params;
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    if (question < 0) return params;
    QString query = url.mid(question + 1);
    const qsizetype hash = query.indexOf(QLatin1Char('#'));
    if (hash >= 0) query.truncate(hash);
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? pair : pair.left(equals);
        if (name.isEmpty()) continue;
        params.insert(name, equals < 0 ? QString() : pair.mid(equals + 1));
    }
    return params;
}
