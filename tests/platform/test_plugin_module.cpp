/*
 * Checks the order of places PluginModule::searchPath offers for a module. A program in a build
 * tree looks beside itself, then in lib/trovu one level above its folder (src/app gives
 * src/lib/trovu), then at the path the build recorded. An installed program gets only its own
 * folder and its prefix's lib/trovu, even when lib/trovu exists without the module. With no build
 * path, only those two program-relative places remain.
 */
#include "platform/PluginModule.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kModule = QStringLiteral("libtrovu_audio.so");
// A build-time location that need not exist: the first test expects it last in the list, and the
// second expects it left out.
const QString kBuilt = QStringLiteral("/build/src/app/libtrovu_audio.so");

TEST(PluginModuleTest, ABuildTreesProgramLooksBesideItselfThenInLibTrovuThenWhereTheBuildPutIt) {
    QTemporaryDir tree;
    // Only src/app is made, never src/lib/trovu, yet the expected list names that folder, so
    // candidates are listed whether or not they exist.
    ASSERT_TRUE(QDir(tree.path()).mkpath(QStringLiteral("src/app")));
    const QString program = tree.filePath(QStringLiteral("src/app"));
    EXPECT_EQ(PluginModule::searchPath(program, kModule, kBuilt),
              (QStringList{program + QStringLiteral("/libtrovu_audio.so"),
                           tree.filePath(QStringLiteral("src/lib/trovu/libtrovu_audio.so")), kBuilt}));
}

TEST(PluginModuleTest, AnInstalledProgramNeverFallsBackOnItsBuildTree) {
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("lib/trovu")));
    // lib/trovu is there but the module is not (removed): still only the installed folders.
    EXPECT_EQ(PluginModule::searchPath(prefix.filePath(QStringLiteral("bin")), kModule, kBuilt),
              (QStringList{prefix.filePath(QStringLiteral("bin/libtrovu_audio.so")),
                           prefix.filePath(QStringLiteral("lib/trovu/libtrovu_audio.so"))}));
}

TEST(PluginModuleTest, WithoutABuildPathOnlyTheProgramsOwnFoldersAreSearched) {
    QTemporaryDir tree;
    // The empty third argument stands for no build path, which leaves the program's folder and its
    // lib/trovu neighbour as the two entries.
    EXPECT_EQ(PluginModule::searchPath(tree.path(), kModule, {}).size(), 2);
}

}  // namespace
