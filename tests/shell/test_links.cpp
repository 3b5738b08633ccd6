/*
 * Table-driven checks of two static AppDelegate helpers: which texts isURL accepts as a link, and
 * the map that parseDictWithURL builds from a link's query part.
 */
#include "shell/AppDelegate.h"

#include <gtest/gtest.h>

// Only a lower-case http or https scheme at the very start counts. A bare scheme with nothing
// after it still passes, while leading words or an embedded line break fail.
TEST(Links, IsURLTable) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"https://example.org/a", true},
        {"http://127.0.0.1:8080/page?x=1", true},
        {"https://", true},
        {"HTTPS://example.org", false},
        {"ftp://example.org", false},
        {"see https://example.org", false},
        {"https://example.org/a\nb", false},
        {"stationid=12", false},
        {"", false},
    };
    // The streamed text names the failing row, since EXPECT_EQ inside a loop otherwise reports
    // only the two values.
    for (const auto& c : cases) EXPECT_EQ(AppDelegate::isURL(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Values stay percent-encoded. Only the first '=' splits a pair, so a nested link keeps its own
// query. A pair with an empty key is dropped, a key without '=' maps to an empty string, the
// fragment is cut off, and a repeated key keeps its last value.
TEST(Links, ParseDictWithURLTable) {
    using Map = QVariantMap;
    const struct {
        const char* url;
        Map expected;
    } cases[] = {
        {"http://h/p?stationid=123&type=1", Map{{"stationid", "123"}, {"type", "1"}}},
        {"http://h/p", Map{}},
        {"http://h/p?", Map{}},
        {"http://h/a?clickUrl=http%3A%2F%2Fx%2Fy%3Fa%3Db", Map{{"clickUrl", "http%3A%2F%2Fx%2Fy%3Fa%3Db"}}},
        {"http://h/a?u=http://x/y?a=b", Map{{"u", "http://x/y?a=b"}}},
        {"http://h/a?flag&=v&k=&x=1#frag", Map{{"flag", ""}, {"k", ""}, {"x", "1"}}},
        {"http://h/a?k=1&k=2", Map{{"k", "2"}}},
        {"http://h/?name=城&sign=", Map{{"name", QString::fromUtf8("城")}, {"sign", ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(AppDelegate::parseDictWithURL(QString::fromUtf8(c.url)), c.expected) << c.url;
}
