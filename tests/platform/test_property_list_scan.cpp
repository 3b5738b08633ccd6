// Property lists the parser library must never be given: nested deeper than it can free,
// standing for more objects than a file of ours ever holds, or hiding markup from a reading of
// the bytes that differs from the library's. Every file is made here, byte by byte.
#include "platform/PropertyList.h"
#include "platform/PropertyListScan.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QVariant>

namespace {

QByteArray xmlPlist(const QByteArray& body) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">") +
           body + "</plist>\n";
}

// Arrays inside arrays, levels of them, around one true.
QByteArray nestedXml(int levels) {
    return xmlPlist(QByteArray("<array>").repeated(levels) + "<true/>" + QByteArray("</array>").repeated(levels));
}

QByteArray bigEndian(quint64 value, int size) {
    QByteArray bytes(size, '\0');
    for (int i = size - 1; i >= 0; --i, value >>= 8) bytes[i] = char(value & 0xff);
    return bytes;
}

// A binary property list of these objects (each its marker and content), object 0 the root;
// offsets and references are 4 bytes wide.
QByteArray binaryPlist(const QList<QByteArray>& objects) {
    QByteArray bytes = "bplist00";
    QList<qsizetype> offsets;
    for (const QByteArray& o : objects) {
        offsets << bytes.size();
        bytes += o;
    }
    const qsizetype table = bytes.size();
    for (qsizetype at : offsets) bytes += bigEndian(quint64(at), 4);
    return bytes + QByteArray(6, '\0') + char(4) + char(4) + bigEndian(quint64(objects.size()), 8) + bigEndian(0, 8) +
           bigEndian(quint64(table), 8);
}

QByteArray oneElementArray(quint64 ref) { return char(0xA1) + bigEndian(ref, 4); }
const QByteArray binaryTrue(1, char(0x09));

// Arrays inside arrays, levels of them, around one true.
QByteArray nestedBinary(int levels) {
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i) objects << oneElementArray(quint64(i) + 1);
    return binaryPlist(objects << binaryTrue);
}

// levels arrays, each holding the next one twice: 2^(levels+1) - 1 objects once read.
QByteArray doublingBinary(int levels) {
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i) objects << char(0xA2) + bigEndian(quint64(i) + 1, 4) + bigEndian(quint64(i) + 1, 4);
    return binaryPlist(objects << binaryTrue);
}

TEST(PropertyListScan, TooDeepOrTooManyObjectsIsRefusedBeforeTheParserSeesIt) {
    const struct {
        const char* label;
        QByteArray bytes;
    } refused[] = {
        // The library frees (XML) or reads (binary) these one call per level: the stack ends first.
        {"XML nested 200,000 levels", nestedXml(200000)},
        {"binary nested 300,000 levels", nestedBinary(300000)},
        {"XML: a value at depth 513", nestedXml(513)},
        {"binary: a value at depth 513", nestedBinary(513)},
        // 23 objects in 200 bytes that the library would build as 16,777,215 (gigabytes).
        {"binary doubling 23 levels", doublingBinary(23)},
        {"binary doubling 20 levels (2,097,151 objects)", doublingBinary(20)},
        {"binary cycle", binaryPlist({oneElementArray(1), oneElementArray(0)})},
        {"binary array longer than the file", binaryPlist({char(0xAF) + QByteArray::fromHex("13ffffffffffffffff"), binaryTrue})},
        {"binary reference to no object", binaryPlist({oneElementArray(7), binaryTrue})},
    };
    for (const auto& c : refused) {
        QString error;
        EXPECT_FALSE(PropertyListScan::check(c.bytes, &error)) << c.label;
        EXPECT_FALSE(error.isEmpty()) << c.label;
        error.clear();
        EXPECT_FALSE(PropertyList::fromData(c.bytes, &error)) << c.label;
        EXPECT_FALSE(error.isEmpty()) << c.label;
    }
}

TEST(PropertyListScan, FilesWithinTheBoundsAreRead) {
    // A value at depth 512 is the deepest that is read and written.
    for (const QByteArray& bytes : {nestedXml(512), nestedBinary(512)}) {
        const auto value = PropertyList::fromData(bytes);
        ASSERT_TRUE(value.has_value());
        QVariant v = *value;
        int depth = 0;
        for (; v.typeId() == QMetaType::QVariantList; ++depth) v = v.toList().value(0);
        EXPECT_EQ(depth, 512);
        EXPECT_EQ(v, QVariant(true));
        EXPECT_TRUE(PropertyList::toXml(*value).has_value());
    }
    // Sharing that stays small: 15 levels of doubling read back as 65,535 objects.
    const auto shared = PropertyList::fromData(doublingBinary(15));
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(shared->toList().size(), 2);

    // The largest lists of ours (a 15,000-stop city) in both forms pass the scan.
    QVariantList stops;
    for (int i = 0; i < 15000; ++i)
        stops << QVariantMap{{"stationname", QString("站%1").arg(i)}, {"lat", "24.48"}, {"lng", "118.1"}};
    const QVariant list = QVariantMap{{"stations", stops}, {"version", "2026"}};
    for (const auto& bytes : {PropertyList::toXml(list), PropertyList::toBinary(list)}) {
        ASSERT_TRUE(bytes.has_value());
        QString error;
        EXPECT_TRUE(PropertyListScan::check(*bytes, &error)) << error.toStdString();
    }
}

// The nesting is counted as the library reads XML: what it skips (comments, processing
// instructions, CDATA sections, double-quoted attribute values) is skipped here, so markup
// hidden there neither deepens nor, as hidden end tags, lowers the count. Forms whose reading
// is not certain are refused.
TEST(PropertyListScan, XmlMarkupIsSkippedAsTheParserSkipsIt) {
    const QByteArray open = QByteArray("<array>").repeated(600), close = QByteArray("</array>").repeated(600);
    // 300 levels, end tags for them where the library does not see them, 300 more levels:
    // 600 deep for the library, 300 for a reading that takes the hidden end tags.
    const QByteArray half = QByteArray("<array>").repeated(300), halfClose = QByteArray("</array>").repeated(300);
    const auto hidden = [&](const QByteArray& before, const QByteArray& after) {
        return xmlPlist(half + before + halfClose + after + half + "<true/>" + close);
    };
    const struct {
        const char* label;
        QByteArray bytes;
        bool accepted;
    } cases[] = {
        {"nesting inside a comment", xmlPlist("<!-- " + open + " --><array/>"), true},
        {"nesting inside a processing instruction", xmlPlist("<?x " + open + " ?><array/>"), true},
        {"nesting inside CDATA", xmlPlist("<string><![CDATA[" + open + "]]></string>"), true},
        {"nesting inside an attribute", xmlPlist("<array a=\"" + open + "\"><true/></array>"), true},
        {"end tags inside a comment", hidden("<!-- ", " -->"), false},
        {"end tags inside a processing instruction", hidden("<?x ", " ?>"), false},
        {"end tags inside CDATA", hidden("<string><![CDATA[", "]]></string>"), false},
        {"end tags inside an attribute", hidden("<true a=\"", "\"/>"), false},
        {"a comment that looks closed early", hidden("<!--> ", " -->"), false},
        {"an internal DTD subset", "<!DOCTYPE plist [ <!ENTITY a \"b\"> ]><plist><true/></plist>", false},
        {"a single-quoted attribute", xmlPlist("<array a='>'><true/></array>"), false},
        {"other markup", xmlPlist("<!ELEMENT x ANY><true/>"), false},
        {"an unterminated comment", xmlPlist("<array/><!-- "), false},
    };
    for (const auto& c : cases) EXPECT_EQ(PropertyListScan::check(c.bytes), c.accepted) << c.label;
    // What the scan takes, the library reads as a value.
    EXPECT_EQ(PropertyList::fromData(cases[0].bytes), QVariant(QVariantList{}));
    EXPECT_EQ(PropertyList::fromData(cases[2].bytes), QVariant(QString::fromLatin1(open)));
}

// The members of the top-level array, or the entries of a top-level dictionary (its keys not
// counted), against a bound; what they hold does not count. The file is refused before it is
// parsed, whatever its form.
TEST(PropertyListScan, TopLevelEntriesAreCountedAgainstTheBound) {
    const QVariantList three{QVariantList{"1", "2", "3", "4", "5"}, QVariantMap{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, "x"};
    const QVariantMap threePairs{{"a", QVariantList{"1", "2", "3", "4"}}, {"b", "2"}, {"c", "3"}};
    const struct {
        const char* label;
        QVariant value;
    } values[] = {{"array of three", three}, {"dictionary of three", threePairs}};
    for (const auto& v : values) {
        for (const auto& bytes : {PropertyList::toXml(v.value), PropertyList::toBinary(v.value)}) {
            SCOPED_TRACE(v.label);
            ASSERT_TRUE(bytes.has_value());
            SCOPED_TRACE(bytes->startsWith("bplist") ? "binary" : "XML");
            QString error;
            EXPECT_TRUE(PropertyListScan::check(*bytes, &error, 3)) << error.toStdString();
            EXPECT_TRUE(PropertyListScan::check(*bytes));
            EXPECT_FALSE(PropertyListScan::check(*bytes, &error, 2));
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(PropertyList::fromData(*bytes, nullptr, 3), v.value);
            EXPECT_FALSE(PropertyList::fromData(*bytes, nullptr, 2).has_value());
        }
    }
    // A binary array whose members are all one object counts each reference.
    const QByteArray shared = binaryPlist({char(0xA4) + bigEndian(1, 4).repeated(4), binaryTrue});
    EXPECT_TRUE(PropertyListScan::check(shared, nullptr, 4));
    EXPECT_FALSE(PropertyListScan::check(shared, nullptr, 3));
}

}  // namespace
