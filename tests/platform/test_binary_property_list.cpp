#include "platform/BinaryPropertyList.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

void appendBigEndian(QByteArray& out, quint64 value, int size) {
    for (int i = size - 1; i >= 0; --i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A binary property list put together by hand: the objects in order, their offset table and
// the trailer, with the table or the trailer's fields replaced where a case says so.
// Cases name only the fields they change; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
struct Layout {
    QList<QByteArray> objects;
    quint64 root = 0;
    int offsetSize = 1;
    int refSize = 1;
    std::optional<quint64> objectCount;
    std::optional<quint64> tableOffset;
    QList<quint64> offsets;   // replaces the true offsets when not empty
};

QByteArray build(const Layout& l) {
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray& o : l.objects) {
        offsets.append(static_cast<quint64>(out.size()));
        out.append(o);
    }
    if (!l.offsets.isEmpty()) offsets = l.offsets;
    const quint64 table = static_cast<quint64>(out.size());
    for (quint64 at : offsets) appendBigEndian(out, at, l.offsetSize);
    out.append(QByteArray(6, '\0'));
    out.append(static_cast<char>(l.offsetSize));
    out.append(static_cast<char>(l.refSize));
    appendBigEndian(out, l.objectCount.value_or(static_cast<quint64>(offsets.size())), 8);
    appendBigEndian(out, l.root, 8);
    appendBigEndian(out, l.tableOffset.value_or(table), 8);
    return out;
}

QByteArray ascii(const char* text) {
    const QByteArray t(text);
    return QByteArray(1, static_cast<char>(0x50 | t.size())) + t;   // short texts only
}

}  // namespace

// What libplist writes (the program's writer) reads back: texts of every kind and length, long
// arrays, look-ups by key, and "not that kind" for objects of other kinds.
TEST(BinaryPropertyList, ReadsWhatLibplistWrites) {
    QVariantList names;
    for (int i = 0; i < 300; ++i) names.append(u"站%1"_s.arg(i));   // more than 255: a two-byte count
    names.append(u"abcdefghijklmnopqrstuvwxyz"_s);                  // ASCII longer than 14
    names.append(u"西湖文化广场西湖文化广场西湖文化广场"_s);            // UTF-16 longer than 14
    names.append(u""_s);
    names.append(42);
    const QByteArray bytes = *PropertyList::toBinary(
        QVariantMap{{u"version"_s, u"20261201"_s}, {u"stations"_s, names}, {u"count"_s, 7}});
    const auto plist = BinaryPropertyList::open(bytes);
    ASSERT_TRUE(plist);
    EXPECT_TRUE(plist->dictionary(plist->root()));
    EXPECT_EQ(plist->text(*plist->value(plist->root(), "version"_L1)), u"20261201"_s);
    EXPECT_FALSE(plist->value(plist->root(), "missing"_L1));
    const auto count = plist->value(plist->root(), "count"_L1);
    ASSERT_TRUE(count);
    EXPECT_FALSE(plist->text(*count));
    EXPECT_FALSE(plist->array(*count));
    const auto list = plist->array(*plist->value(plist->root(), "stations"_L1));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count, quint64(names.size()));
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        EXPECT_EQ(plist->text(plist->member(*list, quint64(i))), names[i].toString()) << i;
    EXPECT_FALSE(plist->text(plist->member(*list, quint64(names.size() - 1))));   // the number
    EXPECT_FALSE(plist->dictionary(plist->member(*list, 0)));
    EXPECT_FALSE(plist->value(plist->member(*list, 0), "version"_L1));
}

TEST(BinaryPropertyList, HandMadeListWithWideReferencesAndUtf8Text) {
    // A dictionary {"k": "é"} with two-byte offsets and references, the text as UTF-8 (0x7).
    Layout l;
    l.offsetSize = 2;
    l.refSize = 2;
    l.objects = {QByteArray::fromHex("d1" "0001" "0002"), ascii("k"), QByteArray::fromHex("72c3a9")};
    const QByteArray bytes = build(l);
    const auto plist = BinaryPropertyList::open(bytes);
    ASSERT_TRUE(plist);
    EXPECT_EQ(plist->text(*plist->value(plist->root(), "k"_L1)), u"é"_s);
    EXPECT_EQ(plist->asciiText(1), "k"_L1);
    EXPECT_FALSE(plist->asciiText(2));   // not ASCII
}

// Files that are not sound are refused as a whole, or the objects that point outside the file
// read as "not that kind": never a read outside the bytes (the ASan build checks that).
TEST(BinaryPropertyList, RefusesWhatPointsOutsideTheFile) {
    const Layout good{{QByteArray::fromHex("a101"), ascii("name")}};
    ASSERT_TRUE(BinaryPropertyList::open(build(good)));

    struct Whole {
        const char* what;
        QByteArray bytes;
    };
    const auto with = [&](auto change) {
        Layout l = good;
        change(l);
        return build(l);
    };
    const Whole refused[] = {
        {"no header", QByteArray(60, 'x')},
        {"too short", build(good).right(20)},
        {"XML", "<?xml version=\"1.0\"?><plist><string>a</string></plist>" + QByteArray(20, ' ')},
        {"offset size 0", with([](Layout& l) { l.offsetSize = 0; })},
        {"reference size 9", with([](Layout& l) { l.refSize = 9; })},
        {"table in the header", with([](Layout& l) { l.tableOffset = 3; })},
        {"table past the end", with([](Layout& l) { l.tableOffset = 1000; })},
        {"more objects than the table holds", with([](Layout& l) { l.objectCount = 3; })},
        {"huge object count", with([](Layout& l) { l.objectCount = ~quint64(0); })},
        {"root not an object", with([](Layout& l) { l.root = 2; })},
    };
    for (const Whole& c : refused) EXPECT_FALSE(BinaryPropertyList::open(c.bytes)) << c.what;

    struct Part {
        const char* what;
        Layout layout;
    };
    const Part unreadable[] = {
        {"member number past the objects", {{QByteArray::fromHex("a109"), ascii("name")}}},
        {"offset into the offset table", {{QByteArray::fromHex("a101"), ascii("name")}, 0, 1, 1, {}, {}, {8, 16}}},
        {"offset into the header", {{QByteArray::fromHex("a101"), ascii("name")}, 0, 1, 1, {}, {}, {8, 2}}},
        {"text longer than the file", {{QByteArray::fromHex("a101"), QByteArray::fromHex("5e414243")}}},
        {"UTF-16 text with an odd end", {{QByteArray::fromHex("a101"), QByteArray::fromHex("62004100")}}},
        {"length without its integer", {{QByteArray::fromHex("a101"), QByteArray::fromHex("5f")}}},
        {"length of a bad integer kind", {{QByteArray::fromHex("a101"), QByteArray::fromHex("5f2001")}}},
        {"length of 16 bytes", {{QByteArray::fromHex("a101"), QByteArray::fromHex("5f1401")}}},
        {"huge length", {{QByteArray::fromHex("a101"), QByteArray::fromHex("5f13ffffffffffffffff")}}},
    };
    for (const Part& c : unreadable) {
        const QByteArray bytes = build(c.layout);
        const auto plist = BinaryPropertyList::open(bytes);
        ASSERT_TRUE(plist) << c.what;
        const auto list = plist->array(plist->root());
        ASSERT_TRUE(list) << c.what;
        EXPECT_FALSE(plist->text(plist->member(*list, 0))) << c.what;
    }
    // An array whose count runs past the file is no array.
    const QByteArray longArray = build({{QByteArray::fromHex("af10ff01"), ascii("name")}});
    const auto plist = BinaryPropertyList::open(longArray);
    ASSERT_TRUE(plist);
    EXPECT_FALSE(plist->array(plist->root()));
}
