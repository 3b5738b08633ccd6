/*
 * Checks that UIImage finds pictures by bare name inside the configured search folders. An @2x
 * file reports half its pixel size in device-independent units. Missing names, and names that
 * could step outside those folders, get the shared placeholder. The test swaps the process-wide
 * search paths and puts the previous list back at the end.
 */
#include "platform/ui/UIImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

namespace {

TEST(UIImageTest, FindsPicturesByNameAndFallsBackToThePlaceholder)
{
    QTemporaryDir dir;
    QImage img(44, 44, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QDir(dir.path()).filePath("refresh@2x.png")));
    ASSERT_TRUE(img.save(QDir(dir.path()).filePath("bus.png")));
    const QStringList previous = UIImage::searchPaths();
    UIImage::setSearchPaths({dir.path()});

    EXPECT_EQ(UIImage::imageNamed("bus").size(), QSize(44, 44));
    EXPECT_EQ(UIImage::imageNamed("refresh").deviceIndependentSize().toSize(), QSize(22, 22));
    EXPECT_TRUE(UIImage::exists("refresh"));
    // Missing and unsafe names never reach the file system outside the image folders.
    for (const QString name : {"nothing_here", "../bus", "/etc/passwd", "bus/..", ".hidden", ""}) {
        EXPECT_FALSE(UIImage::exists(name)) << name.toStdString();
        // Equal cacheKeys show the very placeholder image is returned, not merely one of the same
        // size.
        EXPECT_EQ(UIImage::imageNamed(name).cacheKey(), UIImage::placeholder().cacheKey()) << name.toStdString();
    }
    UIImage::setSearchPaths(previous);
}

}  // namespace
