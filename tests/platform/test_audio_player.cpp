// The reminder sound's player keeps the multimedia libraries out of the process until it first
// plays: a start never loads them.
#include "platform/ui/AudioPlayer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

bool multimediaLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

TEST(AudioPlayer, MultimediaLoadsOnTheFirstPlayOnly) {
    ASSERT_FALSE(multimediaLoaded());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gps.m4a"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not really a sound");
    file.close();

    AudioPlayer player(path);
    ASSERT_TRUE(player.isValid());
    EXPECT_FALSE(multimediaLoaded());
    player.play();
    EXPECT_EQ(player.playCount(), 1);
    EXPECT_TRUE(multimediaLoaded());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
}

}  // namespace
