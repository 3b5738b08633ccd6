/*
 * Checks MD5::md5 hex digests against fixed vectors for text and for byte arrays: the text form
 * stops at the first zero character, so a leading zero gives the empty-text digest, while the byte
 * form digests every byte.
 */
#include "protocol/MD5.h"

#include <gtest/gtest.h>

TEST(Md5, TextVectors) {
    struct Case {
        QString text;
        const char* hex;
    };
    const Case cases[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {QStringLiteral("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
        // digests stop at the first zero character
        {QString::fromUtf8("ab\0cd", 5), "187ef4436122d1cc2f40dc2b92f0eba0"},
        {QString::fromUtf8("\0abc", 4), "d41d8cd98f00b204e9800998ecf8427e"},
    };
    for (const Case& c : cases) EXPECT_EQ(MD5::md5(c.text), QLatin1String(c.hex)) << c.text.toStdString();
    // A plain C string literal must give the same digest as the QString holding the same text.
    EXPECT_EQ(MD5::md5("abc"), QLatin1String("900150983cd24fb0d6963f7d28e17f72"));
}

TEST(Md5, BytesDigestEveryByte) {
    EXPECT_EQ(MD5::md5(QByteArray()), QLatin1String("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(MD5::md5(QByteArray("ab\0cd", 5)), QLatin1String("5d622b3d4d8cc07754fd386e7f29326e"));
}
