// Server texts made fit to store and to show in one row.
#include "platform/StoredText.h"

#include <gtest/gtest.h>

namespace {

// The table gives, for each input, what clean keeps and what singleLine keeps. clean removes NUL,
// BEL, ESC, U+FFFE, U+FFFF and unpaired surrogates, and keeps line breaks, tabs and direction
// marks. singleLine goes further. Each run of breaks (CR LF, LF, U+2028, U+0085) becomes one
// space. Tabs at the ends are trimmed. Override and isolate marks such as U+202E, U+2066 and
// U+2069 are dropped.
TEST(StoredText, DropsWhatXmlForbidsAndOneLineFieldsLoseBreaksAndDirectionOverrides) {
    // A well-formed surrogate pair, which both functions keep whole. In the last case the plain
    // U+200F mark beside it also survives singleLine, unlike the override marks.
    const QString pair = QString::fromUtf8("🚌");
    const struct {
        QString in;
        QString clean;
        QString singleLine;
    } cases[] = {
        {QStringLiteral("张三"), QStringLiteral("张三"), QStringLiteral("张三")},
        {QString("a") + QChar(0) + "b" + QChar(7) + "c", "abc", "abc"},
        {"line\r\nnext\n\nend", "line\r\nnext\n\nend", "line next end"},
        {"\ttab\t", "\ttab\t", "tab"},
        {QString("x") + QChar(0x202E) + "gpj.exe" + QChar(0x2066) + "y" + QChar(0x2069), QString("x") + QChar(0x202E) + "gpj.exe" + QChar(0x2066) + "y" + QChar(0x2069), "xgpj.exey"},
        {QString("a") + QChar(0x2028) + "b" + QChar(0x85) + "c", QString("a") + QChar(0x2028) + "b" + QChar(0x85) + "c", "a b c"},
        {QString("a") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0x1B) + "b", "ab", "ab"},
        {QString("a") + QChar(0xD83D) + "b" + QChar(0xDE8C), "ab", "ab"},   // unpaired surrogates
        {pair + QChar(0x200F) + "x", pair + QChar(0x200F) + "x", pair + QChar(0x200F) + "x"},
    };
    // Both functions run on every input, and a failure prints the input to show which row broke.
    for (const auto& c : cases) {
        EXPECT_EQ(StoredText::clean(c.in), c.clean) << c.in.toStdString();
        EXPECT_EQ(StoredText::singleLine(c.in), c.singleLine) << c.in.toStdString();
    }
}

// A one-line field is cut at 256 UTF-16 units, never inside a surrogate pair; what comes
// before the cut is cleaned as usual.
TEST(StoredText, OneLineFieldsAreCutToAStorableLength) {
    const QString bus = QString::fromUtf8("🚌");   // two UTF-16 units
    const struct {
        const char* label;
        QString in;
        QString out;
    } cases[] = {
        {"100,000 characters", QString(100000, u'名'), QString(256, u'名')},
        {"exactly 256", QString(256, u'a'), QString(256, u'a')},
        {"control characters do not count", QString(300, QChar(7)) + QString(256, u'a') + "b", QString(256, u'a')},
        {"a pair across the cut", QString(255, u'a') + bus + "b", QString(255, u'a')},
        {"a pair before the cut", QString(254, u'a') + bus + "b", QString(254, u'a') + bus},
        {"a break before the cut", QString(255, u'a') + "\n\n\nbcd", QString(255, u'a')},
    };
    // Worked cuts. With 300 BEL characters in front, the BELs are dropped first, leaving 257
    // units, which are cut to 256. With 255 'a' and a pair, the pair would take units 256 and 257,
    // so cutting at 256 would split it and the whole pair goes. With 254 'a' the pair ends exactly
    // at 256 and stays. The three breaks after 255 'a' become one space, and no trailing space is
    // kept.
    for (const auto& c : cases) EXPECT_EQ(StoredText::singleLine(c.in), c.out) << c.label;
}

}  // namespace
