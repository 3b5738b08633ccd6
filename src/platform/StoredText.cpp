/*
 * Filters text one UTF-16 unit at a time through take, which copies a surrogate pair whole, drops
 * an unpaired surrogate and asks a predicate about every other unit. clean drops only what XML
 * forbids. singleLine also folds line breaks into single spaces and drops control and bidi
 * characters. cleanValue walks lists and maps, applying clean to every string and key.
 */
#include "platform/StoredText.h"

namespace {

// Tab, line feed and carriage return are the only units below 0x20 that pass.
bool forbiddenInXml(char16_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// Tab counts as a line break here, so singleLine turns it into a space instead of dropping it as a
// control character.
bool isLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\t' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028
           || c == 0x2029;
}

bool isBidiControl(char16_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Appends the character at i (a whole surrogate pair) unless drop says no; unpaired
// surrogates never pass. Returns the index of the last unit used.
template <typename Drop> qsizetype take(const QString& text, qsizetype i, QString& out, Drop drop) {
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c)) {
        if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(i + 1);
            return i + 1;
        }
        // A high surrogate with no low one after it is skipped without being appended, and the
        // caller's ++i moves on to the very next unit, so the character that follows is kept.
        return i;
    }
    if (QChar::isLowSurrogate(c) || drop(c)) return i;
    out += text.at(i);
    return i;
}

}  // namespace

namespace StoredText {

QString clean(const QString& text) {
    QString out;
    out.reserve(text.size());
    // take returns the last unit it used, so the loop's ++i steps past a whole pair.
    for (qsizetype i = 0; i < text.size(); ++i) i = take(text, i, out, forbiddenInXml);
    return out;
}

QString singleLine(const QString& text) {
    QString out;
    out.reserve(qMin(text.size(), kMaxSingleLine + 2));
    bool pendingSpace = false;
    // The loop stops only once out is longer than kMaxSingleLine, so one extra character (two
    // units for a pair) may be gathered before the cut below.
    for (qsizetype i = 0; i < text.size() && out.size() <= kMaxSingleLine; ++i) {
        const char16_t c = text.at(i).unicode();
        if (isLineBreak(c)) {
            pendingSpace = true;
            continue;
        }
        // A space is written only before a later character and never at the start, so "a\r\n\tb"
        // gives "a b" and trailing breaks add nothing.
        if (pendingSpace && !out.isEmpty()) out += u' ';
        pendingSpace = false;
        i = take(text, i, out, [](char16_t u) { return forbiddenInXml(u) || isControl(u) || isBidiControl(u); });
    }
    // When unit 255 is a high surrogate, cutting at 256 would split its pair, so the cut moves
    // back one unit and the pair is dropped whole.
    if (out.size() > kMaxSingleLine) out.truncate(out.at(kMaxSingleLine - 1).isHighSurrogate() ? kMaxSingleLine - 1 : kMaxSingleLine);
    return out.trimmed();
}

QVariant cleanValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return clean(value.toString());
    // A string list comes back as a QVariantList of cleaned strings, not as a QStringList.
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant& item : list) item = cleanValue(item);
        return list;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QVariantMap out;
        // Keys that differ only in dropped characters become one key, and the value of the key
        // that comes later in map order wins.
        for (auto it = map.cbegin(); it != map.cend(); ++it) out.insert(clean(it.key()), cleanValue(it.value()));
        return out;
    }
    default:
        return value;
    }
}

}  // namespace StoredText
