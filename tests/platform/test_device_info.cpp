/*
 * Tests the advertising identifier, the fixed model and bundle values, and the log capture hook.
 * DeviceInfo::currentDevice() is one shared object, yet its identifier follows the documents
 * directory of DocumentStore::instance(), so each test builds its own TestEnvironment. The
 * identifier is an upper-case UUID kept in the hidden file ".advertising-id", readable only by its
 * owner. A damaged file is replaced. A directory that cannot be written still gives one stable
 * value for the run. A test override hides the stored value until it is cleared with an empty
 * string.
 */
#include "platform/BundleInfo.h"
#include "platform/DeviceInfo.h"
#include "platform/DocumentStore.h"
#include "platform/Log.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Permission bits of a path as the file system has them.
int unixMode(const QString& path) {
    struct stat info {};
    // Masking st_mode with 07777 drops the file-type bits and keeps the permission, setuid, setgid
    // and sticky bits. An owner-only file compares equal to 0600, and a failed stat gives -1.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Anchored, with upper-case hex digits only, so a lower-case or braced UUID does not match.
const QRegularExpression upperUuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");

TEST(DeviceInfoTest, AdvertisingIdentifierIsCreatedOnceAndKept) {
    TestEnvironment env;
    DeviceInfo& device = DeviceInfo::currentDevice();
    // The first call creates and stores the identifier. The second must return the same text.
    const QString id = device.advertisingIdentifier();
    EXPECT_TRUE(upperUuid.match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(device.advertisingIdentifier(), id);

    const QString file = env.documentsDirectory() + "/.advertising-id";
    // The file holds exactly the identifier's Latin-1 bytes, with no newline or other text.
    EXPECT_EQ(DocumentStore::instance().readFile(".advertising-id"), id.toLatin1());
    EXPECT_EQ(unixMode(file), 0600);

    // Another documents directory has its own identifier; coming back finds the first again,
    // as the next run would.
    QTemporaryDir other;
    // The new directory has no identifier file, so a new identifier is made there. Switching back
    // must read the first file again, not keep the second value.
    DocumentStore::instance().setDocumentsDirectory(other.path());
    const QString otherId = device.advertisingIdentifier();
    EXPECT_NE(otherId, id);
    DocumentStore::instance().setDocumentsDirectory(env.documentsDirectory());
    EXPECT_EQ(device.advertisingIdentifier(), id);
}

TEST(DeviceInfoTest, DamagedIdentifierFileIsReplaced) {
    TestEnvironment env;
    // Content that does not have the UUID form counts as damaged: a fresh identifier is made and
    // written over it.
    ASSERT_TRUE(DocumentStore::instance().writeFile(".advertising-id", "not-a-uuid"));
    const QString id = DeviceInfo::currentDevice().advertisingIdentifier();
    EXPECT_TRUE(upperUuid.match(id).hasMatch());
    EXPECT_EQ(DocumentStore::instance().readFile(".advertising-id"), id.toLatin1());
}

TEST(DeviceInfoTest, IdentifierHoldsForTheRunWhenItCannotBeStored) {
    TestEnvironment env;
    ASSERT_TRUE(DocumentStore::instance().writeFile("plain", "x"));
    // The documents directory now names a regular file, so nothing can be created under it and
    // storing the identifier fails.
    DocumentStore::instance().setDocumentsDirectory(env.documentsDirectory() + "/plain");
    QStringList lines;
    // The hook collects what is logged while the store fails; at least one line is expected.
    Log::setCaptureHook([&](const QString& line) { lines << line; });
    const QString id = DeviceInfo::currentDevice().advertisingIdentifier();
    Log::setCaptureHook({});
    EXPECT_TRUE(upperUuid.match(id).hasMatch());
    // Nothing was stored, yet the second call returns the same value, so the identifier is held in
    // memory for the run.
    EXPECT_EQ(DeviceInfo::currentDevice().advertisingIdentifier(), id);
    EXPECT_FALSE(lines.isEmpty());
}

TEST(DeviceInfoTest, TestOverride) {
    TestEnvironment env;
    DeviceInfo& device = DeviceInfo::currentDevice();
    const QString stored = device.advertisingIdentifier();
    // An empty override clears it, and the value stored before the override returns unchanged.
    device.setAdvertisingIdentifierForTest("00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(device.advertisingIdentifier(), "00000000-0000-0000-0000-000000000001");
    device.setAdvertisingIdentifierForTest({});
    EXPECT_EQ(device.advertisingIdentifier(), stored);
}

TEST(DeviceInfoTest, ModelAndSystem) {
    // On this platform the model is always the fixed text PC, and only the system name may vary.
    EXPECT_EQ(DeviceInfo::currentDevice().model(), "PC");
    EXPECT_FALSE(DeviceInfo::currentDevice().systemName().isEmpty());
}

TEST(BundleInfoTest, VersionsFollowTheProjectVersion) {
    const BundleInfo& bundle = BundleInfo::mainBundle();
    EXPECT_EQ(bundle.displayName, "Trovu");
    // The build version is the short version with its dots removed: 3.2.0 gives 320.
    EXPECT_EQ(bundle.shortVersion, "3.2.0");
    EXPECT_EQ(bundle.buildVersion, "320");
    EXPECT_FALSE(bundle.identifier.isEmpty());
}

TEST(LogTest, CaptureHookTakesLinesUntilCleared) {
    QStringList lines;
    Log::setCaptureHook([&](const QString& line) { lines << line; });
    Log::line("指令码：26");
    // Clearing with an empty function stops capture, so the line written afterwards is not in the
    // list.
    Log::setCaptureHook({});
    Log::line("to stderr");
    EXPECT_EQ(lines, QStringList({"指令码：26"}));
}

} // namespace
