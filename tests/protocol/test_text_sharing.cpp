// Decoded texts are kept and shared across replies (short ones in a table and in lasting
// storage, long ones in a few slots): what a reader gets is always the text of its own bytes,
// also once the lasting storage is full and after the slots have been reused.
#include "protocol/Utf8Text.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace {

QString decoded(const QByteArray& bytes) { return Utf8Text::decode(bytes.constData(), bytes.size()); }

// A distinct well-formed text of about `size` bytes: CJK characters and a serial number.
QByteArray distinct(int serial, int size) {
    QByteArray b = QStringLiteral("软件园站").toUtf8() + QByteArray::number(serial);
    while (b.size() < size) b += 'x';
    return b;
}

// More distinct short texts than the lasting storage holds (a million UTF-16 units): each reads
// as its own text, read once and again, and the first ones still read right at the end.
TEST(TextSharing, ShortTextsReadRightPastTheLastingStorage) {
    constexpr int kTexts = 40000;   // 40 units and a terminator each: 1.6 million units
    QList<QString> first;
    for (int i = 0; i < kTexts; ++i) {
        const QByteArray bytes = distinct(i, 40);
        const QString text = decoded(bytes);
        ASSERT_EQ(text, QString::fromUtf8(bytes)) << i;
        ASSERT_EQ(decoded(bytes), text) << i;
        if (i < 100) first << text;
    }
    for (int i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], QString::fromUtf8(distinct(i, 40))) << i;
    EXPECT_EQ(decoded(distinct(7, 40)), first[7]);
}

// A text kept from a slot that later texts took over stays its own, and its bytes being reused
// for another text changes nothing read before.
TEST(TextSharing, TextsStayTheirOwnAfterTheirSlotsAreReused) {
    for (const int size : {20, 2000, 60000}) {
        QByteArray bytes = distinct(1, size);
        const QString kept = decoded(bytes);
        for (int i = 2; i < (size < 48 ? 3000 : 20); ++i) ASSERT_EQ(decoded(distinct(i, size)), QString::fromUtf8(distinct(i, size))) << size;
        bytes[bytes.size() - 1] = 'y';
        EXPECT_EQ(decoded(bytes), QString::fromUtf8(bytes)) << size;
        EXPECT_EQ(kept, QString::fromUtf8(distinct(1, size))) << size;
        EXPECT_EQ(decoded(distinct(1, size)), kept) << size;
    }
}

}  // namespace
