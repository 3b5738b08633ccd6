// Byte layout of the streams and the record conventions shared by every wire record.
#include "protocol/CounterParam.h"
#include "protocol/DataInputStream.h"
#include "protocol/DataOutputStream.h"
#include "protocol/GeneralParam.h"
#include "protocol/WireRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Turns hex digits into bytes; an empty string gives an empty array.
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

// Each case writes one value into a fresh stream and compares its hex. Every multi-byte number is
// big-endian: for example, 145 = 0x91 is 00000091, and float 1.5 is the IEEE 754 pattern 3fc00000.
TEST(DataStreams, LayoutOfEveryValueIsBigEndian) {
    struct Case {
        const char* name;
        std::function<void(DataOutputStream&)> write;
        const char* bytes;
    };
    const Case cases[] = {
        {"char -2", [](auto& o) { o.writeChar(-2); }, "fe"},
        {"short 0x1234", [](auto& o) { o.writeShort(0x1234); }, "1234"},
        {"int -1", [](auto& o) { o.writeInt(-1); }, "ffffffff"},
        {"int 145", [](auto& o) { o.writeInt(145); }, "00000091"},
        {"long", [](auto& o) { o.writeLong(0x0102030405060708LL); }, "0102030405060708"},
        {"float 1.5", [](auto& o) { o.writeFloat(1.5f); }, "3fc00000"},
        {"double 1.5", [](auto& o) { o.writeDouble(1.5); }, "3ff8000000000000"},
        {"bool yes", [](auto& o) { o.writeBoolaen(true); }, "01"},
        {"bool no", [](auto& o) { o.writeBoolaen(false); }, "00"},
        {"text", [](auto& o) { o.writeUTF(QStringLiteral("站A")); }, "0004e7ab9941"},
        {"empty text", [](auto& o) { o.writeUTF(QString()); }, "0000"},
        {"block", [](auto& o) { o.writeData(hex("aabb")); }, "00000002aabb"},
        {"raw bytes", [](auto& o) { o.writeBytes(hex("aabb")); }, "aabb"},
        {"bytes2", [](auto& o) { o.writeBytes2(hex("aabb")); }, "0002aabb"},
    };
    // writeUTF counts bytes, not characters: "站A" is three UTF-8 bytes plus one, hence 0004.
    // writeData uses a four-byte count, writeBytes2 a two-byte count, and writeBytes none.
    for (const auto& c : cases) {
        DataOutputStream out;
        c.write(out);
        EXPECT_EQ(out.toByteArray().toHex(), QByteArray(c.bytes)) << c.name;
        // length() must equal the size of the bytes taken out.
        EXPECT_EQ(out.length(), out.toByteArray().size()) << c.name;
    }
}

TEST(DataStreams, EveryValueReadsBackUnchanged) {
    DataOutputStream out;
    // Each value is an extreme or an awkward case of its type, and the values are read back in the
    // same order they were written.
    out.writeChar(-128);
    out.writeShort(-32768);
    out.writeInt(std::numeric_limits<int32_t>::min());
    out.writeLong(std::numeric_limits<int64_t>::max());
    out.writeFloat(-0.25f);
    out.writeDouble(116.397128);
    out.writeDouble(std::numeric_limits<double>::quiet_NaN());
    out.writeBoolaen(true);
    out.writeUTF(QStringLiteral("天安门东 / Tian'anmen"));
    out.writeData(QByteArray(3, '\0'));

    DataInputStream in(out.toByteArray());
    EXPECT_EQ(in.readChar(), -128);
    EXPECT_EQ(in.readShort(), -32768);
    EXPECT_EQ(in.readInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(in.readLong(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(in.readFloat(), -0.25f);
    EXPECT_EQ(in.readDouble(), 116.397128);
    // NaN never compares equal to itself, so it is checked with isnan instead.
    EXPECT_TRUE(std::isnan(in.readDouble()));
    EXPECT_TRUE(in.readBoolean());
    EXPECT_EQ(in.readUTF(), QStringLiteral("天安门东 / Tian'anmen"));
    EXPECT_EQ(in.readData(), QByteArray(3, '\0'));
    // Nothing is left over, so every reader consumed exactly what its writer produced.
    EXPECT_EQ(in.remaining(), 0);
}

TEST(DataStreams, BooleanIsAnyNonZeroByte) {
    // Any byte other than 00 reads as true, not only 01.
    const std::pair<const char*, bool> cases[] = {{"00", false}, {"01", true}, {"02", true}, {"ff", true}};
    for (const auto& [bytes, expected] : cases) {
        DataInputStream in(hex(bytes));
        EXPECT_EQ(in.readBoolean(), expected) << bytes;
    }
    DataInputStream in(hex("ff"));
    // readChar is signed: ff is -1, not 255.
    EXPECT_EQ(in.readChar(), -1);
}

TEST(DataStreams, ReadsPastTheEndThrowWithoutMoving) {
    struct Case {
        const char* name;
        const char* bytes;
        std::function<void(DataInputStream&)> read;
    };
    const Case cases[] = {
        {"read on nothing", "", [](auto& i) { i.read(); }},
        {"int from 3 bytes", "000000", [](auto& i) { i.readInt(); }},
        {"double from 7 bytes", "00000000000000", [](auto& i) { i.readDouble(); }},
        {"text longer than the rest", "0005414243", [](auto& i) { i.readUTF(); }},
        {"text count cut", "00", [](auto& i) { i.readUTF(); }},
        {"block longer than the rest", "00000004aabb", [](auto& i) { i.readData(); }},
        {"negative block length", "ffffffff00", [](auto& i) { i.readData(); }},
        {"huge block length", "7fffffff00", [](auto& i) { i.readData(); }},
    };
    // Each input is too short for its read, which must throw while length() stays 0. ffffffff is a
    // negative block length, and 7fffffff asks for 2,147,483,647 bytes with one present; both must
    // be refused.
    for (const auto& c : cases) {
        DataInputStream in(hex(c.bytes));
        EXPECT_THROW(c.read(in), DataStreamException) << c.name;
        EXPECT_EQ(in.length(), 0) << c.name;
    }
}

// Texts from a server on Java data streams come in modified UTF-8: NUL as C0 80 and a
// character outside the basic plane as two three-byte surrogates (Java's writeUTF of "🚌" is
// 00 06 ED A0 BD ED BA 8C). Both that and plain UTF-8 read as the same text; anything
// malformed gives one U+FFFD per maximal ill-formed part (the Unicode Standard, section 3.9,
// "U+FFFD Substitution of Maximal Subparts") and reading goes on.
TEST(DataStreams, TextsReadModifiedAndMalformedUtf8) {
    struct Case {
        const char* name;
        const char* bytes;   // the text's bytes, without the count
        std::u16string text;
    };
    // c1bf gives two U+FFFD because C1 can never start a sequence. e08080 gives three because E0
    // needs a second byte of at least A0. f4908080 gives four because F4 90 would pass U+10FFFF.
    // In 41e7ab, the cut e7ab is one maximal part and gives a single U+FFFD.
    const Case cases[] = {
        {"plain UTF-8", "e7ab9941", u"站A"},
        {"emoji in four bytes", "f09f9a8c", u"\U0001F68C"},
        {"emoji as Java's surrogate pair", "eda0bdedba8c", u"\U0001F68C"},
        {"NUL in two bytes", "61c08062", std::u16string(u"a\0b", 3)},
        {"NUL in one byte", "610062", std::u16string(u"a\0b", 3)},
        {"lone high surrogate", "eda0bd41", u"\uFFFDA"},
        {"lone low surrogate", "edba8c", u"\uFFFD"},
        {"high surrogate then a plain character", "eda0bde7ab99", u"\uFFFD站"},
        {"Unicode 3.9 table 3-8", "61f18080e180c262806380bf64", u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"overlong two-byte form", "c1bf", u"\uFFFD\uFFFD"},
        {"overlong three-byte form", "e08080", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "f4908080", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut at the end", "41e7ab", u"A\uFFFD"},
        {"byte order mark kept", "efbbbf41", u"\uFEFFA"},
    };
    for (const auto& c : cases) {
        const QByteArray text = hex(c.bytes);
        // The count is two big-endian bytes taken from the text's length (for example, eda0bd41
        // gives 0004). A short 7 follows the text and is read after it.
        QByteArray bytes = QByteArray(1, char(text.size() >> 8)) + QByteArray(1, char(text.size() & 0xFF)) + text + hex("0007");
        DataInputStream in(bytes);
        // Not fromStdU16String: it would drop the byte order mark that the case keeps.
        const QString expected(reinterpret_cast<const QChar*>(c.text.data()), static_cast<qsizetype>(c.text.size()));
        EXPECT_EQ(in.readUTF(), expected) << c.name;
        EXPECT_EQ(in.readShort(), 7) << c.name << ": the next value reads from the right place";
    }
}

// Long texts go the quick way while the bytes are well-formed standard UTF-8 and the careful
// way for the rest: every case of the table above, between CJK and ASCII runs, reads as its
// own text; and a text read again (short texts are kept and shared) reads the same, also when
// another of the same length and the same ends came between.
TEST(DataStreams, TextsMixingWellFormedAndOtherFormsReadAsTheirParts) {
    struct Part {
        const char* bytes;
        std::u16string text;
    };
    const Part parts[] = {
        {"e7ab99e5908d", u"站名"},      {"41", u"A"},
        {"eda0bdedba8c", u"\U0001F68C"}, {"c380", u"\u00C0"},
        {"c080", std::u16string(1, u'\0')}, {"eda0bd", u"\uFFFD"},
        {"e08080", u"\uFFFD\uFFFD\uFFFD"}, {"f09f9a8c", u"\U0001F68C"},
        {"ed9fbf", u"\uD7FF"},         {"e0a080", u"\u0800"},
        {"61f18080e180c262806380bf64", u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"efbbbf", u"\uFEFF"},
    };
    const auto read = [](const QByteArray& text) {
        QByteArray bytes = QByteArray(1, char(text.size() >> 8)) + QByteArray(1, char(text.size() & 0xFF)) + text;
        DataInputStream in(bytes);
        return in.readUTF();
    };
    // The 12 parts, 49 bytes together, repeat 40 times for 1,960 bytes. Each round starts round ×
    // shift parts further on, so the parts that meet across round joins differ with each shift;
    // with shift 0, every round is the same.
    for (int shift = 0; shift < 3; ++shift) {
        QByteArray bytes;
        std::u16string text;
        for (int round = 0; round < 40; ++round)
            for (size_t k = 0; k < std::size(parts); ++k) {
                const Part& part = parts[(k + round * shift) % std::size(parts)];
                bytes += hex(part.bytes);
                text += part.text;
            }
        const QString expected(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
        EXPECT_EQ(read(bytes), expected) << "shift " << shift;
    }
    for (const Part& part : parts) {
        const QString expected(reinterpret_cast<const QChar*>(part.text.data()), static_cast<qsizetype>(part.text.size()));
        EXPECT_EQ(read(hex(part.bytes)), expected) << part.bytes;
        EXPECT_EQ(read(hex(part.bytes)), expected) << part.bytes << " read again";
    }
    // Same length, same first and last eight bytes, another middle.
    const QByteArray a = hex("e6ada6e69e97e5b9bfe59cbae4b880e58fb7e585ace4baa4e7ab99"),
                     b = hex("e6ada6e69e97e5b9bfe59cbae4ba8ce58fb7e585ace4baa4e7ab99");
    EXPECT_EQ(read(a), QStringLiteral("武林广场一号公交站"));
    EXPECT_EQ(read(b), QStringLiteral("武林广场二号公交站"));
    EXPECT_EQ(read(a), QStringLiteral("武林广场一号公交站"));
}

TEST(DataStreams, TextOverSixteenBitCountIsRefusedNotCut) {
    DataOutputStream out;
    // 65,535 one-byte characters fill the two-byte count exactly.
    out.writeUTF(QString(65535, QChar('a')));
    const auto before = out.toByteArray();
    // 65,536 bytes is one past the largest count two bytes can hold.
    EXPECT_THROW(out.writeUTF(QString(65536, QChar('a'))), DataEncodeException);
    // Three-byte characters: 21,846 of them pass the limit although the character count does not.
    EXPECT_THROW(out.writeUTF(QString(21846, QChar(0x7AD9))), DataEncodeException);
    // 21,846 × 3 = 65,538 bytes, three over the limit. Neither refused write may leave a partial
    // count or text behind.
    EXPECT_EQ(out.toByteArray(), before);
}

TEST(DataStreams, ToByteArrayReturnsIndependentCopies) {
    DataOutputStream out;
    out.writeInt(1);
    const auto first = out.toByteArray();
    out.writeInt(2);
    const auto second = out.toByteArray();
    // first keeps its four bytes after the stream grows, and it matches the start of the later
    // copy.
    EXPECT_EQ(first.size(), 4);
    EXPECT_EQ(second.size(), 8);
    EXPECT_EQ(first, second.left(4));
}

// A record of one int, which is enough to drive the list and block helpers.
struct Inner : ISerializeObject {
    int32_t v = 0;
    QByteArray serialize() const override {
        DataOutputStream o;
        o.writeInt(v);
        return o.toByteArray();
    }
    static Inner deserialize(const QByteArray& b) {
        DataInputStream i(b);
        Inner r;
        r.v = i.readInt();
        return r;
    }
};

TEST(WireConventions, ListCountsOfZeroOrLessReadNoBlocks) {
    // Counts of 0, -1 and INT32_MIN all give an empty list and take only the four count bytes, so
    // the text after them still reads as ABC.
    for (const char* count : {"00000000", "ffffffff", "80000000"}) {
        DataInputStream in(hex(count) + hex("0003414243"));
        EXPECT_TRUE(wire::readList<Inner>(in).isEmpty()) << count;
        EXPECT_EQ(in.readUTF(), QStringLiteral("ABC")) << count;
    }
}

TEST(WireConventions, ListCountBeyondTheBytesFailsBeforeAllocating) {
    // A count of 2,147,483,647 with only eight bytes behind it must throw before reserving room
    // for that many records, and must leave length() at 0.
    DataInputStream in(hex("7fffffff0000000400000001"));
    EXPECT_THROW(wire::readList<Inner>(in), DataStreamException);
    EXPECT_EQ(in.length(), 0);
}

TEST(WireConventions, NestedBlockWithSurplusBytesDoesNotShiftTheNextField) {
    DataOutputStream out;
    out.writeData(hex("00000007" "deadbeef"));  // Inner reads 4 bytes of 8
    out.writeUTF(QStringLiteral("next"));
    DataInputStream in(out.toByteArray());
    // readRecord takes the whole eight-byte block even though Inner reads only four of those
    // bytes, so the text after it still reads as next.
    EXPECT_EQ(wire::readRecord<Inner>(in).v, 7);
    EXPECT_EQ(in.readUTF(), QStringLiteral("next"));
}

TEST(WireConventions, ListRoundTripKeepsOrder) {
    QList<Inner> list;
    for (int i : {3, 1, 2}) {
        Inner e;
        e.v = i;
        list.append(e);
    }
    DataOutputStream out;
    wire::writeList(out, list);
    // The count is 3, then each element comes as a block: the length 00000004 and its int, in list
    // order.
    EXPECT_EQ(out.toByteArray().toHex(),
              QByteArray("00000003" "0000000400000003" "0000000400000001" "0000000400000002"));
    DataInputStream in(out.toByteArray());
    const auto back = wire::readList<Inner>(in);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].v, 3);
    EXPECT_EQ(back[2].v, 2);
}

TEST(WireConventions, GuardSwallowsOnlyEndOfData) {
    int reached = 0;
    // guarded runs the callable and returns false when it throws DataStreamException, after the
    // code before the throw has run.
    EXPECT_FALSE(wire::guarded([&] {
        reached = 1;
        throw DataStreamException("end");
    }));
    EXPECT_EQ(reached, 1);
    // Any other exception passes through unchanged.
    EXPECT_THROW(wire::guarded([] { throw std::logic_error("other"); }), std::logic_error);
    QString logged;
    // The optional second argument receives the exception's message.
    EXPECT_FALSE(wire::guarded([] { throw DataStreamException("cut"); }, [&](const QString& m) { logged = m; }));
    EXPECT_EQ(logged, QStringLiteral("cut"));
}

TEST(GeneralParam, WritesSixFieldsAndReadsBackFour) {
    GeneralParam p;
    p.int1 = 0;
    p.int2 = 20;
    const auto bytes = p.serialize();
    // The feedback page request: two empty texts, two ints, two empty texts.
    EXPECT_EQ(bytes.toHex(), QByteArray("0000" "0000" "00000000" "00000014" "0000" "0000"));
    EXPECT_EQ(bytes.size(), 16);

    GeneralParam q;
    q.str1 = QStringLiteral("13800000000");
    q.str2 = QStringLiteral("0571");
    q.int1 = -7;
    q.int2 = 9;
    q.str3 = QStringLiteral("x");
    // Only str1, str2, int1 and int2 are read. str3's "x" is written but comes back empty, and the
    // trailing ffff bytes are left unread without an error.
    const auto back = GeneralParam::deserialize(q.serialize() + hex("ffff"));
    EXPECT_EQ(back.str1, q.str1);
    EXPECT_EQ(back.str2, q.str2);
    EXPECT_EQ(back.int1, -7);
    EXPECT_EQ(back.int2, 9);
    EXPECT_TRUE(back.str3.isEmpty());
    EXPECT_TRUE(back.str4.isEmpty());
}

TEST(GeneralParam, IntegersOutsideThirtyTwoBitsSaturateInsteadOfWrapping) {
    // If cut to 32 bits, 4,294,967,297 would wrap to 1 and -4,294,967,297 to -1. Instead they
    // clamp to the int32 limits, while values already in range pass unchanged.
    const std::pair<int64_t, int32_t> cases[] = {
        {4'294'967'297LL, std::numeric_limits<int32_t>::max()},
        {-4'294'967'297LL, std::numeric_limits<int32_t>::min()},
        {2'147'483'647LL, 2'147'483'647},
        {-1, -1},
    };
    for (const auto& [in, out] : cases) {
        GeneralParam p;
        p.int1 = in;
        EXPECT_EQ(GeneralParam::deserialize(p.serialize()).int1, out) << in;
    }
}

TEST(GeneralParam, CounterParamIsOneInt) {
    CounterParam c;
    c.visitType = 5;
    // visitType is written as a single big-endian int and nothing else.
    EXPECT_EQ(c.serialize().toHex(), QByteArray("00000005"));
}

TEST(GeneralParam, TruncatedReplyFailsWithoutPartialRecord) {
    // The two empty texts and int1 are present but int2 is missing, so decoding throws instead of
    // returning a record with int2 unset.
    EXPECT_THROW(GeneralParam::deserialize(hex("0000000000000001")), DataStreamException);
}

}  // namespace
