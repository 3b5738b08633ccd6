/*
 * Checks the edition settings table and how the app picks a row from it. load() reads the shipped
 * settings file, and parse() reads raw JSON. Both give an ordered list of edition names, rows
 * keyed by name, and a list of errors. hasValidForm() judges one key's value by that key's own
 * form. A row with a malformed value is dropped with an error that names only the key. The app
 * delegate then takes the row whose name equals the bundle display name exactly, and the settings
 * path can be swapped and then reset with an empty path.
 */
#include "shell_fixture.h"

#include "shell/EditionTable.h"

#include <QFile>
#include <QSet>
#include <QUrl>

using namespace Qt::StringLiterals;

// Every shipped row must load with no errors and hold exactly 12 entries, each in its key's valid
// form. The rows keep the file's order.
TEST(EditionTable, ShippedSettingsHoldThreeCompleteRowsInTheirForms) {
    const EditionTable::Loaded t = EditionTable::load();
    EXPECT_TRUE(t.errors.isEmpty()) << t.errors.join(u'\n').toStdString();
    ASSERT_EQ(t.order, (QStringList{u"Trovu"_s, u"福建Trovu"_s, u"Lumeo"_s}));
    for (const QString& name : t.order) {
        const QVariantMap row = t.rows.value(name).toMap();
        EXPECT_EQ(row.size(), 12) << name.toStdString();
        for (const QString& key : EditionTable::keys())
            EXPECT_TRUE(EditionTable::hasValidForm(key, row.value(key).toString())) << name.toStdString() << " " << key.toStdString();
    }
    const auto row = [&](const QString& n) { return t.rows.value(n).toMap(); };
    // Only the URL path is compared, so the list file name is pinned while the host is left free.
    const auto path = [&](const QString& n) { return QUrl(row(n).value(u"CITYS_FILE_URL"_s).toString()).path(); };
    EXPECT_EQ(path(u"福建Trovu"_s), u"/dl/iOSCitysFJ.json"_s);
    EXPECT_EQ(path(u"Trovu"_s), u"/dl/iOSCitysNew.json"_s);
    EXPECT_EQ(path(u"Lumeo"_s), u"/dl/iOSCitysNew.json"_s);
    // Lumeo shares the sharing values and the list address with Trovu...
    for (const char* k : {"SHARE_QQ_QZONE_ID", "SHARE_QQ_QZONE_KEY", "SHARE_WECHAT_ID", "SHARE_WECHAT_KEY",
                          "SHARE_WEIBO_ID", "SHARE_WEIBO_KEY", "CITYS_FILE_URL"})
        EXPECT_EQ(row(u"Lumeo"_s).value(QLatin1String(k)), row(u"Trovu"_s).value(QLatin1String(k))) << k;
    // ...but no two editions share a map, analytics, crash, push key or store identifier.
    for (const char* k : {"AMAPKEY", "UMENGKEY", "BUGLY_ID", "JPUSHKEY", "APP_ID"}) {
        // One value per edition goes into a set. A size of 3 means all three editions differ for
        // that key; any shared value shrinks the set.
        QSet<QString> values;
        for (const QString& n : t.order) values.insert(row(n).value(QLatin1String(k)).toString());
        EXPECT_EQ(values.size(), 3) << k;
    }
    // 福建Trovu has its own value for every key.
    for (const QString& k : EditionTable::keys())
        EXPECT_NE(row(u"福建Trovu"_s).value(k), row(u"Trovu"_s).value(k)) << k.toStdString();
}

// Each key has its own form. Fixed-length lowercase hex fails with an uppercase digit or one
// character short. Some keys allow digits only, others letters and digits, and one needs a prefix.
// The list address must be plain http with no user part, so https and file URLs fail. An unknown
// key always fails, and APP_ID rejects a ten-digit number.
TEST(EditionTable, FormsOfTheKeys) {
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    } cases[] = {
        {"AMAPKEY", "0123456789abcdef0123456789abcdef", true},
        {"AMAPKEY", "0123456789ABCDEF0123456789abcdef", false},
        {"AMAPKEY", "0123456789abcdef0123456789abcde", false},
        {"UMENGKEY", "0123456789abcdef01234567", true},
        {"BUGLY_ID", "123456789", true},
        {"BUGLY_ID", "12345678a", false},
        {"SHARE_QQ_QZONE_ID", "1234567890", true},
        {"SHARE_QQ_QZONE_KEY", "Ab3dEf7hIj1lMn0p", true},
        {"SHARE_QQ_QZONE_KEY", "Ab3dEf7hIj1lMn0!", false},
        {"SHARE_WECHAT_ID", "wx0123456789abcdef", true},
        {"SHARE_WECHAT_ID", "w0123456789abcdef0", false},
        {"APP_ID", "1234567890", false},
        {"CITYS_FILE_URL", "http://dl.example.com/dl/iOSCitysNew.json", true},
        {"CITYS_FILE_URL", "https://dl.example.com/dl/iOSCitysNew.json", false},
        {"CITYS_FILE_URL", "http://user@dl.example.com/dl/x.json", false},
        {"CITYS_FILE_URL", "file:///etc/passwd", false},
        {"NOT_A_KEY", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditionTable::hasValidForm(QString::fromLatin1(c.key), QString::fromLatin1(c.value)), c.ok)
            << c.key << " " << c.value;
}

// Replacing the third edition's push key in the raw JSON with an invalid value drops just that
// row. The other two stay in order, and the single error names the key but does not echo the bad
// value. JSON that cannot be parsed also gives an error.
TEST(EditionTable, MalformedRowsAreDroppedWithAnErrorThatNamesNoValue) {
    QFile f(EditionTable::settingsFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray json = f.readAll();
    const EditionTable::Loaded good = EditionTable::parse(json);
    const QString secret = good.rows.value(u"Lumeo"_s).toMap().value(u"JPUSHKEY"_s).toString();
    json.replace(secret.toUtf8(), "not-a-key");
    const EditionTable::Loaded t = EditionTable::parse(json);
    EXPECT_EQ(t.order, (QStringList{u"Trovu"_s, u"福建Trovu"_s}));
    ASSERT_EQ(t.errors.size(), 1);
    EXPECT_TRUE(t.errors[0].contains(u"JPUSHKEY"_s));
    EXPECT_FALSE(t.errors[0].contains(u"not-a-key"_s));
    EXPECT_FALSE(EditionTable::parse("not json").errors.isEmpty());
}

class EditionLookup : public ShellTest {};

// The display name must equal an edition name exactly. A trailing space, a different case or an
// empty name leaves the edition unknown, and then every lookup is empty. Whether APP_ID is empty
// follows whether the edition is known, and an unknown key is empty even for a known edition.
TEST_F(EditionLookup, DisplayNameSelectsTheRowAndOtherNamesGiveNothing) {
    struct Case {
        QString name;
        bool known;
        QString path;
    } cases[] = {
        {u"Trovu"_s, true, u"/dl/iOSCitysNew.json"_s},
        {u"福建Trovu"_s, true, u"/dl/iOSCitysFJ.json"_s},
        {u"Lumeo"_s, true, u"/dl/iOSCitysNew.json"_s},
        {u"Trovu "_s, false, {}},
        {u"trovu"_s, false, {}},
        {u""_s, false, {}},
    };
    for (const Case& c : cases) {
        BundleInfo::mainBundle().displayName = c.name;
        AppDelegate& a = makeApp();
        a.initConfigsOfDefine();
        EXPECT_EQ(a.editionKnown(), c.known) << c.name.toStdString();
        EXPECT_EQ(QUrl(AppDelegate::getConfigOfDefine(u"CITYS_FILE_URL"_s)).path(), c.path);
        EXPECT_EQ(AppDelegate::getConfigOfDefine(u"APP_ID"_s).isEmpty(), !c.known);
        EXPECT_TRUE(AppDelegate::getConfigOfDefine(u"NO_SUCH_KEY"_s).isEmpty());
    }
}

// A file whose editions array is empty gives no configs and an unknown edition. The path is reset
// right after use and before any check, so no failing check leaves the override in place for later
// tests.
TEST_F(EditionLookup, SettingsFileCanBeReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"editions.json"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"editions": []})");
    f.close();
    EditionTable::setSettingsFile(path);
    AppDelegate& a = makeApp();
    a.initConfigsOfDefine();
    EditionTable::setSettingsFile({});
    EXPECT_TRUE(a.configsOfDefine.isEmpty());
    EXPECT_FALSE(a.editionKnown());
}
