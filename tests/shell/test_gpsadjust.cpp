// Coordinate conversion and plain-colour images.
#include "platform/GPSAdjust.h"
#include "shell/UIImageCustomMethod.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cmath>

namespace {

// With both inputs zero, the two polynomials give their constant terms, -100 and 300. The second
// half uses those constants to check the forward conversion's scaling exactly.
TEST(GPSAdjust, PolynomialsAtTheOrigin) {
    EXPECT_DOUBLE_EQ(GPSAdjust::transformLat(0, 0), -100.0);
    EXPECT_DOUBLE_EQ(GPSAdjust::transformLon(0, 0), 300.0);

    // Forward at the origin of the polynomials adds exactly those values, scaled.
    const double rad = 35.0 / 180.0 * GPSAdjust::pi;
    // magic and sqrtMagic form the latitude-dependent scale at 35 degrees. dLat divides the -100
    // term by that scale in degree units, and dLon also divides by the cosine of the latitude.
    const double magic = 1 - GPSAdjust::ee * std::sin(rad) * std::sin(rad);
    const double sqrtMagic = std::sqrt(magic);
    const double dLat = (-100.0 * 180.0) / (GPSAdjust::aTimesOneMinusEe / (magic * sqrtMagic) * GPSAdjust::pi);
    const double dLon = (300.0 * 180.0) / (GPSAdjust::a / sqrtMagic * std::cos(rad) * GPSAdjust::pi);
    const GPS g = GPSAdjust::gps84_To_Gcj02(105.0, 35.0);
    EXPECT_DOUBLE_EQ(g.wgLat, 35.0 + dLat);
    EXPECT_DOUBLE_EQ(g.wgLon, 105.0 + dLon);
}

// Reference points from two independent implementations (tests/data/gcj02-reference.tsv):
// forward within 1e-8 degrees (about a millimetre), and backward home within 1e-5 degrees.
TEST(GPSAdjust, MatchesIndependentReferencePoints) {
    // Each data line is tab-separated: input longitude and latitude, expected longitude and
    // latitude, and a label shown through SCOPED_TRACE. Blank lines and lines starting with # are
    // skipped.
    QFile file(QStringLiteral(TROVU_TEST_DATA_DIR "/gcj02-reference.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
    int points = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = line.split(u'\t');
        ASSERT_GE(f.size(), 5) << line.toStdString();
        const double lon = f[0].toDouble(), lat = f[1].toDouble(), gcjLon = f[2].toDouble(), gcjLat = f[3].toDouble();
        SCOPED_TRACE(f[4].toStdString());
        const GPS fwd = GPSAdjust::gps84_To_Gcj02(lon, lat);
        EXPECT_NEAR(fwd.wgLon, gcjLon, 1e-8);
        EXPECT_NEAR(fwd.wgLat, gcjLat, 1e-8);
        const GPS back = GPSAdjust::gcj_To_Gps84(gcjLon, gcjLat);
        EXPECT_NEAR(back.wgLon, lon, 1e-5);
        EXPECT_NEAR(back.wgLat, lat, 1e-5);
        ++points;
    }
    // Requiring at least 12 points keeps a truncated or comment-only file from passing with no
    // checks at all.
    EXPECT_GE(points, 12);
}

// The forward conversion moves (0, 0), but the backward one returns it unchanged, so the two are
// not inverses there.
TEST(GPSAdjust, ForwardShiftsEvenFarOutside) {
    const GPS g = GPSAdjust::gps84_To_Gcj02(0.0, 0.0);
    EXPECT_NE(g.wgLat, 0.0);
    EXPECT_NE(g.wgLon, 0.0);
    // Backward leaves positions outside the offset area alone.
    const GPS back = GPSAdjust::gcj_To_Gps84(0.0, 0.0);
    EXPECT_DOUBLE_EQ(back.wgLat, 0.0);
    EXPECT_DOUBLE_EQ(back.wgLon, 0.0);
}

// Each of the four points moves by more than 1e-4 degrees, so the round trip is not passing on an
// unshifted point. Its 1e-6 limit is tighter than the reference test's 1e-5.
TEST(GPSAdjust, BackwardUndoesForwardWithinAMicrodegree) {
    const std::pair<double, double> points[] = {
        {116.397128, 39.916527}, {120.153576, 30.287459}, {113.264385, 23.129112}, {87.617733, 43.792818}};
    for (const auto& [lon, lat] : points) {
        const GPS fwd = GPSAdjust::gps84_To_Gcj02(lon, lat);
        EXPECT_GT(std::hypot(fwd.wgLat - lat, fwd.wgLon - lon), 1e-4) << "no offset at " << lon;
        const GPS back = GPSAdjust::gcj_To_Gps84(fwd.wgLon, fwd.wgLat);
        EXPECT_NEAR(back.wgLat, lat, 1e-6);
        EXPECT_NEAR(back.wgLon, lon, 1e-6);
    }
}

// adjust() reads x as longitude and y as latitude, so swapping them gives a different point.
// unAdjustCoordinate() takes named fields and brings the point back within 1e-5.
TEST(GPSAdjust, PointsCarryLongitudeInX) {
    const QPointF mapPoint = GPSAdjust::adjust(QPointF(116.397128, 39.916527));
    const GPS g = GPSAdjust::gps84_To_Gcj02(116.397128, 39.916527);
    EXPECT_DOUBLE_EQ(mapPoint.x(), g.wgLon);
    EXPECT_DOUBLE_EQ(mapPoint.y(), g.wgLat);
    EXPECT_NE(GPSAdjust::adjust(QPointF(39.916527, 116.397128)), mapPoint);

    const auto device = GPSAdjust::unAdjustCoordinate({.latitude = g.wgLat, .longitude = g.wgLon});
    EXPECT_NEAR(device.latitude, 39.916527, 1e-5);
    EXPECT_NEAR(device.longitude, 116.397128, 1e-5);
}

// The cases are a 1x44 strip, a fully transparent 3x2 image whose alpha must survive, and an
// opaque 375x64 image. Checking the first and last pixels catches a partial fill. A pixel ratio of
// 1 keeps the pixel size equal to the requested size, and a zero width gives a null image.
TEST(PlainColourImage, SizeAndColour) {
    struct Case {
        QColor colour;
        QSizeF size;
    };
    const Case cases[] = {{Qt::white, {1, 44}}, {QColor(0, 0, 0, 0), {3, 2}}, {QColor(30, 120, 220), {375, 64}}};
    for (const auto& c : cases) {
        const QImage img = UIImageCustomMethod::imageWithColor(c.colour, c.size);
        ASSERT_EQ(img.size(), c.size.toSize());
        EXPECT_EQ(img.devicePixelRatio(), 1.0);
        EXPECT_EQ(img.pixelColor(0, 0), c.colour);
        EXPECT_EQ(img.pixelColor(img.width() - 1, img.height() - 1), c.colour);
    }
    EXPECT_TRUE(UIImageCustomMethod::imageWithColor(Qt::red, {0, 10}).isNull());
}

}  // namespace
