// The simulated user centre's answers, without HTTP: codes, refusals, expiry, stored passwords.
#include "sim/lib/UserCenterService.h"

#include "platform/RunLoop.h"
#include "protocol/MD5.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh service and test environment, so accounts and codes never carry over
// between tests.
class UserCenterServiceTest : public ::testing::Test {
protected:
    TestEnvironment env;
    UserCenterService service;
    QStringList printed;

    void SetUp() override {
        // The sink records each sent code as mobile, type and code joined together, which the
        // registration test compares.
        service.setCodeSink([this](const QString& m, const QString& t, const QString& c) { printed << m + t + c; });
    }
    QJsonObject ask(const QString& path, const QList<QPair<QString, QString>>& items) {
        QUrlQuery q;
        q.setQueryItems(items);
        return QJsonDocument::fromJson(service.answer(path, q)).object();
    }
    QString code(const QJsonObject& o) { return o.value("returnCode").toString(); }
    // Asks for a code, expects kOk, then reads the code the service stored for that mobile and
    // type.
    QString sendCode(const QString& mobile, const QString& type) {
        EXPECT_EQ(code(ask("/sms/rand", {{"mobile", mobile}, {"type", type}})), UserCenterService::kOk);
        return service.lastCode(mobile, type);
    }
    // The defaults register 13900000001 with digest-a as the password and citycode 0592.
    QJsonObject registerWith(const QString& randcode, const QString& password = "digest-a",
                             const QString& mobile = "13900000001") {
        return ask("/user/register", {{"mobile", mobile}, {"randcode", randcode}, {"password", password},
                                      {"cnname", "n"}, {"sex", "2"}, {"citycode", "0592"}});
    }
};

TEST_F(UserCenterServiceTest, RegistrationWithItsCodeThenSignInAndTheCodeIsUsedUp) {
    const QString c = sendCode("13900000001", "reg");
    // A code is six characters and is printed exactly once, through the sink.
    EXPECT_EQ(c.size(), 6);
    EXPECT_EQ(printed, QStringList{"13900000001reg" + c});
    const QJsonObject reg = registerWith(c);
    EXPECT_EQ(code(reg), UserCenterService::kOk);
    EXPECT_EQ(reg.value("data").toObject().value("citycode").toString(), "0592");
    // Registering again with the same code is refused as already registered.
    EXPECT_EQ(code(registerWith(c)), UserCenterService::kAlreadyRegistered);
    const QJsonObject login = ask("/user/login", {{"mobile", "13900000001"}, {"password", "digest-a"}});
    EXPECT_EQ(code(login), UserCenterService::kOk);
    EXPECT_EQ(login.value("data").toObject().value("cnName").toString(), "n");
    EXPECT_EQ(login.value("data").toObject().value("sex").toString(), "2");
}

TEST_F(UserCenterServiceTest, RefusalsCarryTheirCodes) {
    const QString c = sendCode("13900000001", "reg");
    // Picks a code that differs from the one sent, whatever that was.
    EXPECT_EQ(code(registerWith(c == "000000" ? "111111" : "000000")), UserCenterService::kWrongCode);
    // The demo mobile already exists, so it cannot ask for a registration code. A reset for a
    // mobile with no account is refused, and 123 is not a valid mobile.
    EXPECT_EQ(code(ask("/sms/rand", {{"mobile", UserCenterService::kDemoMobile}, {"type", "reg"}})),
              UserCenterService::kAlreadyRegistered);
    EXPECT_EQ(code(ask("/sms/rand", {{"mobile", "13900000009"}, {"type", "reset"}})), UserCenterService::kUnknownUser);
    EXPECT_EQ(code(ask("/sms/rand", {{"mobile", "123"}, {"type", "reg"}})), UserCenterService::kBadParameter);
    EXPECT_EQ(code(ask("/user/login", {{"mobile", UserCenterService::kDemoMobile}, {"password", "wrong"}})),
              UserCenterService::kWrongPassword);
    EXPECT_EQ(code(ask("/user/login", {{"mobile", "13900000009"}, {"password", "x"}})), UserCenterService::kUnknownUser);
    // A sex of -1 makes registration a bad parameter even with the right code.
    EXPECT_EQ(code(ask("/user/register", {{"mobile", "13900000001"}, {"randcode", c}, {"password", "d"},
                                          {"cnname", "n"}, {"sex", "-1"}})),
              UserCenterService::kBadParameter);
    // An unknown path gives an empty body, not a JSON refusal.
    EXPECT_TRUE(service.answer("/user/unknown", {}).isEmpty());
}

// Five minutes that passed, whichever way the time of day steps meanwhile (a clock set, a suspend).
TEST_F(UserCenterServiceTest, ACodeExpiresAfterFiveMinutesWhicheverWayTheClockJumps) {
    const struct {
        const char* jump;
        double seconds;
    } cases[] = {{"none", 0}, {"-10 min", -600}, {"+5 min", 300}, {"+11 min", 660}};
    // n rises by two per case, so each case uses two mobiles not used before (13900000011 and
    // 13900000012 in the first case), and registrations never collide.
    int n = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jump);
        const QString early = QStringLiteral("139000000%1").arg(++n), late = QStringLiteral("139000000%1").arg(++n);
        const QString earlyCode = sendCode(early, "reg"), lateCode = sendCode(late, "reg");
        // Both codes were sent at the same moment, then the wall clock jumps. After 299 s the
        // early code still works. Two more seconds make 301 s, past the five minutes, and the late
        // code is refused whatever the jump.
        RunLoop::shiftWallClock(c.seconds);
        RunLoop::advance(299);
        EXPECT_EQ(code(registerWith(earlyCode, "digest-a", early)), UserCenterService::kOk);
        RunLoop::advance(2);
        EXPECT_EQ(code(registerWith(lateCode, "digest-a", late)), UserCenterService::kWrongCode);
    }
}

TEST_F(UserCenterServiceTest, DemoAccountSignsInWithTheDigestOfItsPasswordAndResetAndProfileChangeTakeEffect) {
    const QString demo = QString::fromLatin1(UserCenterService::kDemoMobile);
    // The stored password is the MD5 digest of kDemoPassword, so the plain password does not
    // match.
    const QString digest = MD5::md5(QString::fromLatin1(UserCenterService::kDemoPassword));
    EXPECT_TRUE(service.checkPassword(demo, digest));
    EXPECT_FALSE(service.checkPassword(demo, UserCenterService::kDemoPassword));
    const QString reset = sendCode(demo, "reset");
    // Mismatched password and password2 are refused. Matching ones replace the stored value, and
    // checkPassword then matches that value exactly as it was sent.
    EXPECT_EQ(code(ask("/user/resetPwd", {{"mobile", demo}, {"randcode", reset}, {"password", "new"}, {"password2", "newer"}})),
              UserCenterService::kBadParameter);
    EXPECT_EQ(code(ask("/user/resetPwd", {{"mobile", demo}, {"randcode", reset}, {"password", "new"}, {"password2", "new"}})),
              UserCenterService::kOk);
    EXPECT_TRUE(service.checkPassword(demo, "new"));
    const QString modify = sendCode(demo, "modify");
    // A name holding & and = is stored as given, and the sex field keeps its own value of 2.
    EXPECT_EQ(code(ask("/user/modifyInfo", {{"mobile", demo}, {"randcode", modify}, {"cnname", "a&sex=2"}, {"sex", "2"}})),
              UserCenterService::kOk);
    EXPECT_EQ(service.account(demo).value("cnname").toString(), "a&sex=2");
    EXPECT_EQ(service.account(demo).value("sex").toString(), "2");
}

}  // namespace
