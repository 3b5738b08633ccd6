// The user-centre host and the carrier's service number on the command line.
#include "shell/AppWiring.h"
#include "shell/ServiceSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceOptions, UserCentreAndCarrierNumberAreReadOrRefused) {
    QString error;
    const auto o = AppWiring::parse({"--user-center", "127.0.0.1:9099", "--carrier-number", "10010"}, &error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_EQ(o->userCenter, "127.0.0.1:9099");
    EXPECT_EQ(o->carrierNumber, "10010");
    for (const QStringList& bad : {QStringList{"--user-center", "127.0.0.1"}, QStringList{"--user-center", "a b:80"},
                                   QStringList{"--carrier-number", "10086;rm"}, QStringList{"--carrier-number", "12"},
                                   QStringList{"--carrier-number", ""}})
        EXPECT_FALSE(AppWiring::parse(bad, &error)) << bad.join(' ').toStdString();
    const auto none = AppWiring::parse({}, &error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->userCenter.isEmpty());
    EXPECT_EQ(ServiceSettings::userCenterAddress(), QUrl("http://127.0.0.1:8099"));
    EXPECT_EQ(ServiceSettings::carrierServiceNumber(), "10086");
}

}  // namespace
