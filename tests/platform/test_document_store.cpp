/*
 * Exercises the store that keeps named files in one documents directory. It writes property lists
 * that a standard XML reader takes, reads back both XML and binary lists, and handles raw byte
 * files. It also covers bad names, corrupt or non-regular files, refused values, full disks and
 * permissions. Every test runs in DocumentStoreTest, which gives each test a fresh TestEnvironment
 * and sends all log lines into logLines from SetUp until TearDown. Reads report Ok, Missing or
 * Corrupt along with an error text. A refused or failed write returns false, fills the error, logs
 * once and keeps the earlier file.
 */
#include "platform/DocumentStore.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include "support/FullDisk.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QTimeZone>

#include <limits>
#include <optional>
#include <stdexcept>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Permission bits of a path as the file system has them.
int unixMode(const QString& path) {
    struct stat info {};
    // stat follows symbolic links, and the file-type bits are masked off, so results compare
    // directly with modes such as 0600 and 0700. A result of -1 means stat failed.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Owner read and write only, the mode the store's files are expected to have. Tests add group or
// other bits to this to plant a file the store must replace.
constexpr QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

class DocumentStoreTest : public ::testing::Test {
protected:
    // A fresh environment per test keeps files from leaking between tests. store is the shared
    // instance, and the tests expect it to use env's documents directory.
    TestEnvironment env;
    DocumentStore& store = DocumentStore::instance();
    QStringList logLines;

    void SetUp() override {
        // The lambda captures this, so TearDown must clear the hook before the fixture is
        // destroyed, or later log lines would go into a dead list.
        Log::setCaptureHook([this](const QString& line) { logLines << line; });
    }
    void TearDown() override { Log::setCaptureHook({}); }

    // Writes bytes straight into the documents directory, bypassing the store, to plant content
    // the store would never write. A failed ASSERT here returns from this helper only, not from
    // the test.
    void writeRaw(const QString& name, const QByteArray& bytes) {
        QFile file(env.documentsDirectory() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// A binary property list holding one dictionary {key: value}: the key object's bytes, the
// offset table (one byte per object: dictionary, key, value) and the value object's bytes
// (default: true). tableOffset overrides where the trailer says the table starts.
QByteArray binaryDict(const char* keyHex, const char* offsetsHex, const char* valueHex = "09",
                      const char* tableOffsetHex = nullptr) {
    // The key object follows the dictionary object and comes before the value, so the key's length
    // decides where the value starts, and the caller's offsets must agree with it.
    const QByteArray objects = QByteArray::fromHex("d10102") + QByteArray::fromHex(keyHex) + QByteArray::fromHex(valueHex);
    const QByteArray table = QByteArray::fromHex(offsetsHex);
    // By default the last trailer field is seven zero bytes and one byte of 8 + objects.size(),
    // which puts the table right after the 8-byte header and the objects. For example, a two-byte
    // key and the one-byte default value give 3 + 2 + 1 = 6 bytes, so the table starts at 14. That
    // single byte limits this to objects shorter than 248 bytes.
    const QByteArray tableOffset = tableOffsetHex ? QByteArray::fromHex(tableOffsetHex)
                                                  : QByteArray::fromHex("00000000000000") + char(8 + objects.size());
    // The fixed trailer fields sit between the table and the table offset. An override must supply
    // all eight bytes of that offset, as the case pointing the table outside the file does.
    return "bplist00" + objects + table + QByteArray::fromHex("000000000000 01 01 0000000000000003 0000000000000000") +
           tableOffset;
}

// One map that reaches every kind of value the store must round-trip. It holds non-ASCII and
// XML-special texts, an empty text, integers down to the 64-bit minimum, doubles, both booleans,
// bytes including NUL and 0xff, a zoned date, empty containers, and lists nested in maps nested in
// a list.
QVariantMap nestedSample() {
    return QVariantMap{
        {"cityname", "上海"},
        {"escaped", "a < b & c > d \"q\" 'x'"},
        {"empty", ""},
        {"count", 3},
        {"negative", -42},
        {"large", qlonglong(1) << 40},
        {"smallest", std::numeric_limits<qlonglong>::min()},
        {"rate", 2.5},
        {"tiny", -1.0e-7},
        {"notify", true},
        {"off", false},
        {"raw", QByteArray("\x00\x01\xff\n", 4)},
        {"saved", QDateTime(QDate(2026, 12, 13), QTime(8, 30, 15), QTimeZone("Asia/Shanghai"))},
        {"noMap", QVariantMap{}},
        {"noList", QVariantList{}},
        {"cities", QVariantList{
                       QVariantMap{{"citycode", "021"}, {"lines", QVariantList{1, 2, QVariantList{"x"}}}},
                       QVariantMap{{"citycode", "0571_1"}, {"lat", 30.27}},
                   }},
    };
}

TEST_F(DocumentStoreTest, NestedValuesSurviveARoundTrip) {
    const QVariantMap value = nestedSample();
    QString error;
    ASSERT_TRUE(store.writePropertyList("config", value, &error)) << error.toStdString();

    const auto result = store.readPropertyList("config");
    ASSERT_EQ(result.status, DocumentStore::ReadStatus::Ok) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    const QVariantMap back = result.value.toMap();
    EXPECT_EQ(back, value);
    // Integers must come back as LongLong whatever width they were written with, so 3 written as
    // an int reads back as a qlonglong.
    for (const char* key : {"count", "negative", "large", "smallest"})
        EXPECT_EQ(back.value(key).typeId(), QMetaType::LongLong) << key;
    EXPECT_EQ(back.value("rate").typeId(), QMetaType::Double);
    EXPECT_EQ(back.value("cityname").typeId(), QMetaType::QString);
    EXPECT_EQ(back.value("raw").typeId(), QMetaType::QByteArray);
    // The 64-bit minimum is checked by value as well as by type, so it must come back exact, not
    // rounded or clipped.
    EXPECT_EQ(back.value("smallest").toLongLong(), std::numeric_limits<qlonglong>::min());
}

TEST_F(DocumentStoreTest, StringListsComeBackAsListsOfTexts) {
    // A QStringList is written as a plain list and comes back as a QVariantList of texts, not as a
    // QStringList.
    ASSERT_TRUE(store.writePropertyList("history", QStringList{"1路", "2路"}));
    EXPECT_EQ(store.readPropertyList("history").value, QVariant(QVariantList{"1路", "2路"}));
}

TEST_F(DocumentStoreTest, ReadsABinaryPropertyList) {
    // The binary form comes from PropertyList::toBinary rather than from the store, so the same
    // content is read in both formats.
    const auto binary = PropertyList::toBinary(nestedSample());
    ASSERT_TRUE(binary);
    ASSERT_TRUE(binary->startsWith("bplist00"));
    ASSERT_TRUE(store.writeFile("cities", *binary));

    const auto result = store.readPropertyList("cities");
    ASSERT_EQ(result.status, DocumentStore::ReadStatus::Ok) << result.error.toStdString();
    EXPECT_EQ(result.value.toMap(), nestedSample());
}

TEST_F(DocumentStoreTest, MissingAndCorruptAreToldApart) {
    // A name never written reads as Missing, which must stay apart from every Corrupt case below.
    EXPECT_EQ(store.readPropertyList("personal").status, DocumentStore::ReadStatus::Missing);

    const QList<QPair<const char*, QByteArray>> corrupt = {
        {"garbage", "not a property list at all"},
        {"empty", ""},
        {"truncated XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer>"},
        {"broken binary", "bplist00" + QByteArray(40, '\x7f')},
        {"binary key with NUL", binaryDict("5261" "00", "08 0b 0e")},
        {"binary UTF-16 key with NUL", binaryDict("6257ce0000", "08 0b 10")},
        {"binary text value with NUL", binaryDict("5161", "08 0b 0d", "53" "6200" "63")},
        {"binary offset outside the file", binaryDict("5161", "08 0b ff")},
        {"binary offset table outside the file", binaryDict("5161", "08 0b 0d", "09", "00000000000000ff")},
        {"binary string longer than the file", binaryDict("5f1020" "61", "08 0b 0f")},
        {"XML with a NUL byte", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a") + '\0' +
                                    QByteArray("b</key><true/></dict></plist>")},
    };
    // Each case overwrites config. It must read as Corrupt with a reason and no value, never as
    // Missing and never as a partial value.
    for (const auto& [label, bytes] : corrupt) {
        writeRaw("config", bytes);
        const auto result = store.readPropertyList("config");
        EXPECT_EQ(result.status, DocumentStore::ReadStatus::Corrupt) << label;
        EXPECT_FALSE(result.error.isEmpty()) << label;
        EXPECT_FALSE(result.value.isValid()) << label;
    }
}

// Only regular files are read: a FIFO would hold the reader until something writes into it,
// a device never ends, a directory is no file. Each is refused at once with its reason and
// can be set aside; writing the name again replaces it without reading it.
TEST_F(DocumentStoreTest, WhatIsNotARegularFileIsRefusedWithoutBlockingAndSetAside) {
    const QString dir = env.documentsDirectory();
    const auto path = [&](const char* name) { return QFile::encodeName(dir + "/" + name); };
    // The three names cover a FIFO, a symbolic link to a character device and a directory.
    ASSERT_EQ(::mkfifo(path("personal").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir + "/config"));
    ASSERT_TRUE(QDir(dir).mkdir("cities"));
    for (const char* name : {"personal", "config", "cities"}) {
        // Cleared for each name, so each refusal must add exactly one line.
        logLines.clear();
        const auto result = store.readPropertyList(name);
        EXPECT_EQ(result.status, DocumentStore::ReadStatus::Corrupt) << name;
        EXPECT_TRUE(result.error.contains("not a regular file")) << name << ": " << result.error.toStdString();
        // readFile refuses the same names and returns no value.
        EXPECT_FALSE(store.readFile(name).has_value()) << name;
        ASSERT_EQ(logLines.size(), 1) << name;
        EXPECT_TRUE(logLines.first().contains("not a regular file")) << name;
    }
    // Setting the FIFO aside moves it out of the way, after which the name reads as Missing.
    ASSERT_TRUE(store.setAside("personal"));
    EXPECT_EQ(store.readPropertyList("personal").status, DocumentStore::ReadStatus::Missing);
    // Writing over the link to /dev/zero must leave a plain file under the name rather than
    // writing through the link into the device.
    ASSERT_TRUE(store.writePropertyList("config", QVariantMap{{"rate", 5}}));
    EXPECT_EQ(store.readPropertyList("config").value, QVariant(QVariantMap{{"rate", 5}}));
    EXPECT_TRUE(QFileInfo(dir + "/config").isFile() && !QFileInfo(dir + "/config").isSymLink());

    // A regular file that reports no size and reads without end: the bytes read are counted.
    if (!QFileInfo::exists("/proc/self/pagemap")) GTEST_SKIP() << "no /proc/self/pagemap";
    // Through the link the target is a regular file, so it passes the kind check. Only the limit
    // on bytes read turns it into Corrupt, which also shows that a link to a regular file is
    // followed.
    ASSERT_TRUE(QFile::link("/proc/self/pagemap", dir + "/pop-history"));
    const auto endless = store.readPropertyList("pop-history");
    EXPECT_EQ(endless.status, DocumentStore::ReadStatus::Corrupt);
    EXPECT_TRUE(endless.error.contains("too large")) << endless.error.toStdString();
}

TEST_F(DocumentStoreTest, CorruptFileIsSetAsideUnderATimedName) {
    writeRaw("config", "junk");
    // Moving the test clock gives the time that appears in the set-aside name.
    RunLoop::advance(61);
    ASSERT_TRUE(store.setAside("config"));
    EXPECT_EQ(store.readPropertyList("config").status, DocumentStore::ReadStatus::Missing);
    EXPECT_EQ(store.readFile("config.corrupt-20261213080101"), QByteArray("junk"));

    writeRaw("config", "more junk");
    ASSERT_TRUE(store.setAside("config"));
    // A second set-aside within the same second finds the timed name taken and appends -2 instead
    // of overwriting the first.
    EXPECT_EQ(store.readFile("config.corrupt-20261213080101-2"), QByteArray("more junk"));
    // With no file left under the name there is nothing to set aside, so it returns false.
    EXPECT_FALSE(store.setAside("config"));
}

TEST_F(DocumentStoreTest, ValueWithoutAPropertyListFormIsRefusedAndTheFileKept) {
    ASSERT_TRUE(store.writePropertyList("config", QVariantMap{{"rate", 10}}));
    const QList<QPair<const char*, QVariant>> refused = {
        {"null value", QVariant()},
        {"point", QVariantMap{{"p", QPoint(1, 2)}}},
        {"unsigned above 63 bits", QVariantList{std::numeric_limits<qulonglong>::max()}},
        {"text with NUL", QVariantMap{{"k", QString("a") + QChar(u'\0') + "b"}}},
        {"key with NUL", QVariantMap{{QString("k") + QChar(u'\0'), 1}}},
        {"invalid date", QVariantMap{{"d", QDateTime()}}},
    };
    for (const auto& [label, value] : refused) {
        QString error;
        logLines.clear();
        EXPECT_FALSE(store.writePropertyList("config", value, &error)) << label;
        EXPECT_FALSE(error.isEmpty()) << label;
        // Each refusal logs once.
        EXPECT_EQ(logLines.size(), 1) << label;
    }
    // The refused writes left the earlier content, so the check happens before anything replaces
    // the file.
    EXPECT_EQ(store.readPropertyList("config").value, QVariant(QVariantMap{{"rate", 10}}));
}

// Whether Python's property-list reader takes the file (nullopt: no python3 here).
std::optional<bool> pythonReads(const QString& path) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import plistlib,sys; plistlib.load(open(sys.argv[1],'rb'))"), path});
    // A failure to start means python3 is not there, which gives nullopt. Once it has started,
    // only a normal exit with code 0 from plistlib.load counts as read.
    if (!python.waitForStarted(10000)) return std::nullopt;
    python.waitForFinished(30000);
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

TEST_F(DocumentStoreTest, AnXmlFileIsOnlyWrittenWhenAStandardReaderTakesIt) {
    ASSERT_TRUE(store.writePropertyList("personal", QVariantMap{{"cnname", "old"}}));
    // XML 1.0 does not allow these characters: controls other than tab, line feed and return, and
    // U+FFFF. A file holding one would be refused by a standard reader, so the store refuses the
    // write instead.
    const QList<QPair<const char*, QVariant>> refused = {
        {"bell", QVariantMap{{"cnname", QString("a") + QChar(0x07) + "b"}}},
        {"escape in a key", QVariantMap{{QString("k") + QChar(0x1B), "v"}}},
        {"form feed in a list", QVariantList{QString("a") + QChar(0x0C)}},
        {"U+FFFF", QVariantMap{{"cnname", QString("a") + QChar(0xFFFF)}}},
    };
    for (const auto& [label, value] : refused) {
        QString error;
        EXPECT_FALSE(store.writePropertyList("personal", value, &error)) << label;
        EXPECT_FALSE(error.isEmpty()) << label;
    }
    // After the refusals the earlier file is still there and still readable by Python.
    EXPECT_EQ(store.readPropertyList("personal").value, QVariant(QVariantMap{{"cnname", "old"}}));
    // Without python3 the test fails rather than skips, so this check cannot pass unnoticed.
    ASSERT_NE(pythonReads(store.pathFor("personal")), std::nullopt) << "no python3 to read the file (scripts/install-deps.sh installs it)";
    EXPECT_EQ(pythonReads(store.pathFor("personal")), true);

    // What XML 1.0 allows is kept and read back by a standard reader.
    const QString allowed = QString("tab\tline\nreturn\r<&>\u4e2d") + QChar(0x85) + QChar(0x202E);
    ASSERT_TRUE(store.writePropertyList("personal", QVariantMap{{"cnname", allowed}}));
    EXPECT_EQ(pythonReads(store.pathFor("personal")), true);
    // The same check without the guard: a raw control character makes the reader refuse.
    QFile raw(store.pathFor("raw"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    // Written directly, bypassing the store, to show that Python really refuses a raw bell
    // character.
    raw.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>k</key><string>a\x07</string></dict></plist>\n");
    raw.close();
    EXPECT_EQ(pythonReads(raw.fileName()), false);
}

TEST_F(DocumentStoreTest, WriteFailureIsReportedAndLogged) {
    writeRaw("plain", "a regular file");
    // A directory cannot be created under a regular file, so every write below must fail.
    store.setDocumentsDirectory(env.documentsDirectory() + "/plain/Documents");
    QString error;
    EXPECT_FALSE(store.writePropertyList("config", QVariantMap{{"rate", 10}}, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_EQ(logLines.size(), 1);
    // The log line names DocumentStore, so the failure can be traced to the store.
    EXPECT_TRUE(logLines.first().contains("DocumentStore"));
    EXPECT_FALSE(store.writeFile("config", "x"));
}

TEST_F(DocumentStoreTest, WriteOntoAFullDiskFailsAndKeepsTheOldFile) {
    ASSERT_TRUE(store.writePropertyList("config", QVariantMap{{"rate", 10}}));
    ASSERT_TRUE(store.writeFile("raw", "the bytes of an earlier run"));
    {
        // Within this scope writes run out of space. Each write must fail without having removed
        // the file it would replace.
        FullDisk full(16);   // less than either file
        QString error;
        EXPECT_FALSE(store.writePropertyList("config", QVariantMap{{"rate", 20}}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(logLines.size(), 1);
        EXPECT_FALSE(store.writeFile("raw", "the bytes of this run, which do not fit"));
    }
    EXPECT_EQ(store.readPropertyList("config").value, QVariant(QVariantMap{{"rate", 10}}));
    EXPECT_EQ(store.readFile("raw"), QByteArray("the bytes of an earlier run"));
    // No temporary file from the failed writes is left behind, hidden ones included.
    EXPECT_EQ(QDir(env.documentsDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList({"config", "raw"}));
}

TEST_F(DocumentStoreTest, FilesAreOwnerOnlyAndTheDirectoryIsCreatedOwnerOnly) {
    // Two directory levels that do not exist yet; the first write must create them with owner-only
    // permissions.
    const QString dir = env.documentsDirectory() + "/new/Documents";
    store.setDocumentsDirectory(dir);
    ASSERT_TRUE(store.writePropertyList("config", QVariantMap{{"rate", 10}}));
    EXPECT_EQ(unixMode(dir), 0700);
    EXPECT_EQ(unixMode(dir + "/config"), 0600);

    // A file that someone left readable to all is replaced by an owner-only one.
    QFile::setPermissions(dir + "/config", ownerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(store.writeFile("config", "bytes"));
    EXPECT_EQ(unixMode(dir + "/config"), 0600);
    EXPECT_EQ(store.readFile("config"), QByteArray("bytes"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({"config"}));   // no temporary left
}

// The kernel's own record of what happened to the names: a new file and a new documents
// directory appear under their names with their final permissions, never changed afterwards.
TEST_F(DocumentStoreTest, NewFilesAndTheDirectoryAppearOwnerOnly) {
    const QString parent = env.documentsDirectory() + "/fresh";
    ASSERT_TRUE(QDir().mkpath(parent));
    // Non-blocking, so the read loop below stops once the queued events are drained instead of
    // waiting for more.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_ATTRIB would show a permission change after creation, and IN_MOVED_TO a file renamed into
    // place. The watch on parent sees Documents itself appear.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(parent).constData(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO), 0);
    store.setDocumentsDirectory(parent + "/Documents");
    // The probe makes the store create Documents, and only after that can a watch be put on it.
    // The probe's own events are filtered out by name below.
    ASSERT_TRUE(store.writeFile("Documents-probe", "x"));   // creates the directory
    const QString dir = parent + "/Documents";
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir).constData(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO), 0);
    ASSERT_TRUE(store.writePropertyList("config", QVariantMap{{"rate", 10}}));

    QStringList events;
    // Aligned for inotify_event so each record can be read in place from the buffer.
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            const QString name = e->len ? QString::fromUtf8(e->name) : QString();
            if (name == "Documents" || name == "config")
                events << name + ((e->mask & IN_ATTRIB) ? ":attrib" : (e->mask & IN_MOVED_TO) ? ":moved" : ":create");
            // Each record is the fixed header plus len bytes of name, padding included, so this
            // steps to the next record.
            p += sizeof(inotify_event) + e->len;
        }
    }
    ::close(watch);
    // One event per name. Documents is created already with its final mode, with no later
    // attribute change, and config is renamed into place rather than created and written under its
    // own name.
    EXPECT_EQ(events.join(u' ').toStdString(), "Documents:create config:moved");
    EXPECT_EQ(unixMode(dir), 0700);
    EXPECT_EQ(unixMode(dir + "/config"), 0600);
}

// The same bytes saved again leave the file as it is (the same inode: no new file, no wait for
// the disk); other bytes, or a file that is not owner-only or not a plain file, are replaced.
TEST_F(DocumentStoreTest, TheSameBytesAgainLeaveTheFileAsItIs) {
    const QString path = env.documentsDirectory() + "/config";
    const auto inode = [&path] {
        // lstat, so a symbolic link at the path reports its own inode rather than its target's.
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    ASSERT_TRUE(store.writeFile("config", "bytes"));
    const ino_t first = inode();
    ASSERT_TRUE(store.writeFile("config", "bytes"));
    EXPECT_EQ(inode(), first);

    ASSERT_TRUE(store.writeFile("config", "bytez"));
    // Different bytes give a new inode: the file is replaced as a whole rather than rewritten in
    // place.
    EXPECT_NE(inode(), first);
    EXPECT_EQ(store.readFile("config"), QByteArray("bytez"));

    QFile::setPermissions(path, ownerReadWrite | QFileDevice::ReadOther);
    const ino_t open = inode();
    ASSERT_TRUE(store.writeFile("config", "bytez"));
    // The bytes are the same, but the file is readable by others, so it is replaced and made
    // owner-only again.
    EXPECT_NE(inode(), open);
    EXPECT_EQ(unixMode(path), 0600);

    writeRaw("elsewhere", "bytez");
    ASSERT_TRUE(QFile::remove(path));
    // config becomes a link to a file that already holds the same bytes, and the store must still
    // replace the link with a plain file.
    ASSERT_TRUE(QFile::link(env.documentsDirectory() + "/elsewhere", path));
    ASSERT_TRUE(store.writeFile("config", "bytez"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(store.readFile("config"), QByteArray("bytez"));
}

TEST_F(DocumentStoreTest, OnlyPlainFileNamesAreAccepted) {
    // Empty and dot names, any slash or backslash, and absolute paths are refused. pathFor throws
    // invalid_argument, writeFile returns false, and a read reports Missing rather than Corrupt.
    for (const char* bad : {"", ".", "..", "../config", "a/b", "/etc/passwd", "a\\b"}) {
        EXPECT_THROW((void)store.pathFor(bad), std::invalid_argument) << bad;
        EXPECT_FALSE(store.writeFile(bad, "x")) << bad;
        EXPECT_EQ(store.readPropertyList(bad).status, DocumentStore::ReadStatus::Missing) << bad;
    }
    // A leading dot alone is allowed, so hidden names such as the identifier's file are accepted.
    EXPECT_EQ(store.pathFor(".advertising-id"), env.documentsDirectory() + "/.advertising-id");
    EXPECT_EQ(store.pathFor("pop-history"), env.documentsDirectory() + "/pop-history");
}

TEST_F(DocumentStoreTest, RemoveFile) {
    ASSERT_TRUE(store.writeFile("favourites", "x"));
    EXPECT_TRUE(store.removeFile("favourites"));
    EXPECT_FALSE(store.readFile("favourites"));
    // Removing a name that is already gone still returns true, so callers need not check first.
    EXPECT_TRUE(store.removeFile("favourites"));
}

} // namespace
