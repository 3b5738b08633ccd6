/*
 * Checks that the protocol settings file shipped with the program loads with the expected values.
 * It also checks that load refuses malformed or out-of-range files by returning no value together
 * with a non-empty error text.
 */
#include "protocol/ProtocolSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HttpSettings, ShippedFileLoads) {
    // Found from the program's folder upwards (the build tree sits inside the source tree).
    const QString path = ProtocolSettings::defaultPath();
    ASSERT_FALSE(path.isEmpty());
    QString error;
    const auto s = ProtocolSettings::load(path, &error);
    ASSERT_TRUE(s.has_value()) << error.toStdString();
    EXPECT_FALSE(s->signText.isEmpty());
    EXPECT_EQ(s->nationwidePort, 8081);
    // The result ends with "id" followed by the nine-digit id, while an id containing a non-digit
    // yields an empty string.
    EXPECT_EQ(s->storeAddressFor("123456789").right(11), "id123456789");
    EXPECT_TRUE(s->storeAddressFor("12x").isEmpty());
}

TEST(HttpSettings, RefusesBadFiles) {
    QTemporaryDir dir;
    const QString good = R"("signText":"s","nationwideHost":"n.example","nationwidePort":8081,"storeAddress":"https://a.example/id{APP_ID}")";
    struct Case {
        const char* name;
        QString text;
        bool ok;
    };
    // Each case names what should make load fail; only the first, which wraps the shared good
    // fields in braces, must succeed.
    const Case cases[] = {
        {"good", "{" + good + "}", true},
        {"not JSON", "signText=s", false},
        {"no signature text", R"({"nationwideHost":"n.example","nationwidePort":8081})", false},
        {"unsafe host", R"({"signText":"s","nationwideHost":"n.example/x","nationwidePort":8081})", false},
        {"port out of range", R"({"signText":"s","nationwideHost":"n.example","nationwidePort":70000})", false},
        {"store address not an address", R"({"signText":"s","nationwideHost":"n.example","nationwidePort":1,"storeAddress":"no spaces allowed"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(dir.filePath("p.json"));
        // Truncate matters because every case reuses the same file: without it, a shorter case
        // would keep the tail of a longer earlier one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text.toUtf8());
        f.close();
        QString error;
        EXPECT_EQ(ProtocolSettings::load(f.fileName(), &error).has_value(), c.ok) << error.toStdString();
        // Success must leave error empty and failure must fill it, so error is a second check
        // beside has_value.
        EXPECT_EQ(error.isEmpty(), c.ok);
    }
    // Without an error pointer, a missing file still gives no value.
    EXPECT_FALSE(ProtocolSettings::load(dir.filePath("missing.json")).has_value());
}
