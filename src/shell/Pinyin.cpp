/*
 * Turns text into pinyin initials for matching. initials() walks the text by code point: at each
 * non-ASCII position it first tries the whole-word overrides, then asks the shared Engine for one
 * character's initial. The Engine holds an ICU transliterator built once with a
 * Han-to-Latin-to-ASCII chain, and it caches each non-ASCII code point's initial, seeded with the
 * single-character overrides. If the transliterator cannot be created, non-ASCII characters
 * outside the overrides give nothing.
 */
#include "shell/Pinyin.h"

#include <QHash>

#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace Pinyin {

namespace {

// Words whose characters read differently in place names than on their own.
struct WordOverride {
    const char16_t* word;
    const char* initials;
};
constexpr WordOverride kWords[] = {
    {u"厦门", "xm"}, {u"重庆", "cq"}, {u"长沙", "cs"}, {u"长春", "cc"}, {u"长安", "ca"}, {u"长江", "cj"},
    {u"蚌埠", "bb"}, {u"六安", "la"}, {u"六合", "lh"}, {u"乐清", "yq"}, {u"乐亭", "lt"}, {u"银行", "yh"},
    {u"大厦", "ds"}, {u"广厦", "gs"}, {u"重阳", "cy"}, {u"长乐", "cl"}, {u"番禺", "py"}, {u"东莞", "dg"},
    {u"洪洞", "hd"}, {u"铅山", "ys"}, {u"丽水", "ls"}, {u"台州", "tz"}, {u"天台", "tt"},
};

// Single characters whose usual reading in names differs from ICU's choice.
constexpr std::pair<char16_t, char> kChars[] = {
    {u'厦', 'x'}, {u'莞', 'g'}, {u'蚌', 'b'}, {u'亳', 'b'}, {u'泌', 'b'}, {u'邕', 'y'}, {u'闽', 'm'},
};

class Engine {
public:
    Engine() {
        UErrorCode status = U_ZERO_ERROR;
        m_translit.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        // After a failed creation no transliterator is kept; ASCII and the seeded characters still
        // work.
        if (U_FAILURE(status)) m_translit.reset();
        // initialOf looks in the cache before asking ICU, so these seeded letters always win.
        for (const auto& [c, letter] : kChars) m_cache.insert(c, QLatin1Char(letter));
    }

    // The initial of one character, or a null QChar when it has none.
    QChar initialOf(char32_t ucs) {
        // For ASCII, 'K' becomes 'k' and '1' stays '1', while a space or punctuation mark gives a
        // null QChar and is dropped.
        if (ucs < 0x80) {
            const QChar c(static_cast<char16_t>(ucs));
            if (c.isDigit()) return c;
            if (c.isLetter()) return c.toLower();
            return {};
        }
        auto it = m_cache.constFind(ucs);
        if (it != m_cache.constEnd()) return *it;
        QChar out;
        if (m_translit) {
            icu::UnicodeString s(static_cast<UChar32>(ucs));
            m_translit->transliterate(s);
            // Takes the first ASCII letter of the transliterated text. A result with no letter
            // caches a null QChar, so that character is dropped each time without another ICU
            // call.
            for (int32_t i = 0; i < s.length(); ++i) {
                const char16_t u = s.charAt(i);
                if (u < 0x80 && QChar(u).isLetter()) {
                    out = QChar(u).toLower();
                    break;
                }
            }
        }
        m_cache.insert(ucs, out);
        return out;
    }

private:
    std::unique_ptr<icu::Transliterator> m_translit;
    QHash<char32_t, QChar> m_cache;
};

Engine& engine() {
    static Engine e;
    return e;
}

}  // namespace

QString initials(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Built once, on first use, from the word table.
    static const QList<std::pair<QString, QLatin1String>> words = [] {
        QList<std::pair<QString, QLatin1String>> list;
        for (const WordOverride& w : kWords) list.append({QString::fromUtf16(w.word), QLatin1String(w.initials)});
        return list;
    }();
    const QList<uint> code = text.toUcs4();
    qsizetype i = 0;
    while (i < code.size()) {
        bool matched = false;
        // Words are tried only at non-ASCII positions, in table order, and the first match is
        // used.
        if (code[i] >= 0x80) {
            for (const auto& [word, letters] : words) {
                if (i + word.size() > code.size() || code[i] != word[0].unicode()) continue;
                bool eq = true;
                for (qsizetype k = 1; k < word.size() && eq; ++k) eq = code[i + k] == word[k].unicode();
                if (eq) {
                    out += letters;
                    i += word.size();
                    matched = true;
                    break;
                }
            }
        }
        if (matched) continue;
        const QChar c = engine().initialOf(code[i]);
        if (!c.isNull()) out += c;
        ++i;
    }
    return out;
}

}  // namespace Pinyin
