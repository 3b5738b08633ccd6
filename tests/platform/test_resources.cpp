/*
 * Tests how Resources picks its folder. With nothing named, it finds the source tree's resources
 * above the program, whatever the working directory. An environment variable can name a folder,
 * and setDirectory overrides that. A named folder is used on its own, and a named folder that does
 * not exist yields empty paths with origin "not found". The fixture clears both settings before
 * each test and puts the caller's environment back afterwards, because the choice is process-wide.
 */
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousEnv = qgetenv(Resources::kEnvironmentVariable);
        qunsetenv(Resources::kEnvironmentVariable);
        // An empty string clears any command-line choice, so the lookup falls through to the
        // environment and then to the program's location.
        Resources::setDirectory({});
    }
    void TearDown() override {
        Resources::setDirectory({});
        // An empty saved value counts as unset, so a variable that held an empty string comes back
        // unset.
        if (previousEnv.isEmpty()) qunsetenv(Resources::kEnvironmentVariable);
        else qputenv(Resources::kEnvironmentVariable, previousEnv);
    }
    QByteArray previousEnv;
};

TEST_F(ResourcesTest, TheSourceTreesResourcesAreFoundAboveTheProgramWhateverTheWorkingDirectory) {
    const QString before = QDir::currentPath();
    QTemporaryDir elsewhere;
    // The directory is read while the working directory is elsewhere. The old one is restored
    // before any ASSERT can return early and leave the process there.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QString dir = Resources::directory();
    QDir::setCurrent(before);
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(QFileInfo(QDir(dir).filePath(QStringLiteral("editions.json"))).isFile());
    EXPECT_TRUE(QFileInfo(QDir(dir).filePath(QStringLiteral("protocol.json"))).isFile());
    EXPECT_EQ(Resources::origin(), "next to the program");
    EXPECT_EQ(Resources::filePath(QStringLiteral("images")), QDir(dir).filePath(QStringLiteral("images")));
}

TEST_F(ResourcesTest, ANamedDirectoryIsTakenAloneAndTheCommandLineWinsOverTheEnvironment) {
    QTemporaryDir fromEnv, fromCommandLine;
    qputenv(Resources::kEnvironmentVariable, fromEnv.path().toUtf8());
    // The expected value is the cleaned form of the path, as directory() reports it.
    EXPECT_EQ(Resources::directory(), QDir::cleanPath(fromEnv.path()));
    EXPECT_EQ(Resources::origin(), "environment");

    Resources::setDirectory(fromCommandLine.path());
    EXPECT_EQ(Resources::directory(), QDir::cleanPath(fromCommandLine.path()));
    EXPECT_EQ(Resources::origin(), "command line");
    // It holds no editions file: the readers find nothing rather than another tree's files.
    EXPECT_FALSE(QFileInfo(Resources::filePath(QStringLiteral("editions.json"))).isFile());

    // A named directory that does not exist gives none.
    Resources::setDirectory(fromCommandLine.path() + QStringLiteral("/missing"));
    EXPECT_TRUE(Resources::directory().isEmpty());
    EXPECT_TRUE(Resources::filePath(QStringLiteral("editions.json")).isEmpty());
    EXPECT_EQ(Resources::origin(), "not found");
}

}  // namespace
