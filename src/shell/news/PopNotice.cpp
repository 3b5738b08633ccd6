/*
 * Reads a pop-up notice's rules from its click address in two query passes through
 * AppDelegate::parseDictWithURL. It maps a notice kind to the status recorded on showing and
 * shuffles news lists. The shuffle's generator is one function-local static that setShuffleSeed
 * pins and shuffleGenerator hands out.
 */
#include "shell/news/PopNotice.h"

#include "shell/AppDelegate.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
// Returns the text after the first '|', trimmed, and reports through hasBar whether any '|' was
// there, so "a|b|c" gives "b".
QString secondPart(const QString& text, bool* hasBar) {
    const QStringList parts = text.split(QLatin1Char('|'));
    *hasBar = parts.size() >= 2;
    return *hasBar ? parts[1].trimmed() : QString();
}

struct Shuffle {
    bool seeded = false;
    QRandomGenerator generator;
};

Shuffle& shuffleState() {
    static Shuffle s;
    return s;
}
}  // namespace

namespace PopNotice {

QString URLDecodedString(const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

std::optional<Params> parse(const QString& clickurl) {
    const QString popurl = AppDelegate::parseDictWithURL(clickurl).value(QStringLiteral("popurl")).toString().trimmed();
    if (popurl.isEmpty()) return std::nullopt;
    // "popurl" is a query of its own; parseDictWithURL wants the "?" before it.
    const QString decoded = URLDecodedString(popurl);
    const QVariantMap p = AppDelegate::parseDictWithURL(decoded.contains(QLatin1Char('?')) ? decoded : QLatin1Char('?') + decoded);
    Params out;
    out.poptype = p.value(QStringLiteral("poptype")).toString();
    out.needLogin = p.value(QStringLiteral("popneedlogin")).toString() == QLatin1String("1");
    if (p.contains(QStringLiteral("popschedule"))) {
        const QString text = p.value(QStringLiteral("popschedule")).toString().trimmed();
        bool ok = false;
        // A readable count past kMaxScheduleDays becomes kNeverAgain. A digit string that
        // toLongLong still rejects can only be out of range, so it also means never again, while
        // any other text falls back to one day.
        const qint64 days = text.toLongLong(&ok);
        static const QRegularExpression number(QStringLiteral("^[+]?[0-9]+$"));
        if (ok) out.schedule = days > PopHistory::kMaxScheduleDays ? kNeverAgain : days;
        else out.schedule = number.match(text).hasMatch() ? kNeverAgain : 1;   // too large to read: never again
    }
    bool bar = false;
    out.package = secondPart(p.value(QStringLiteral("poppackage")).toString(), &bar);
    const QString install = p.value(QStringLiteral("popinstallpackage")).toString();
    if (!install.trimmed().isEmpty()) {
        QString scheme = secondPart(install, &bar);
        if (bar) {
            out.hasInstallPackage = true;
            if (!scheme.endsWith(QLatin1String("://"))) scheme = QStringLiteral("%1://").arg(scheme);
            out.installScheme = scheme;
        }
    }
    return out;
}

std::optional<int> initialStatus(const QString& poptype) {
    if (poptype == QLatin1String("info")) return 1;
    if (poptype == QLatin1String("confirm") || poptype == QLatin1String("install")) return 0;
    return std::nullopt;
}

bool canOpenScheme(const QString& scheme) {
    const QString s = scheme.toLower();
    return s == QLatin1String("http://") || s == QLatin1String("https://") || s == QLatin1String("tel://");
}

void shuffle(QList<NewsItemObj>& list, QRandomGenerator& random) {
    // Walks from the last index down, swapping each item with one drawn from 0..i inclusive; a
    // list of zero or one item stays as it is.
    for (qsizetype i = list.size() - 1; i > 0; --i) {
        const qsizetype j = static_cast<qsizetype>(random.bounded(static_cast<quint32>(i + 1)));
        if (i != j) list.swapItemsAt(i, j);
    }
}

void setShuffleSeed(quint32 seed) {
    Shuffle& s = shuffleState();
    // Seed 0 clears the pinned seed, so shuffleGenerator returns the global generator again.
    s.seeded = seed != 0;
    if (s.seeded) s.generator.seed(seed);
}

QRandomGenerator& shuffleGenerator() {
    Shuffle& s = shuffleState();
    return s.seeded ? s.generator : *QRandomGenerator::global();
}

}  // namespace PopNotice
