// Reading the user centre's and the data-traffic answers, and the account input checks.
#include "services/account/UserCenterApi.h"
#include "shell/menus/KKMyOrderModel.h"
#include "shell/menus/KKMyOrderUtil.h"
#include "shell/menus/KKProductModel.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

// The reply counts as accepted only with a string returnCode of "000000". Each of these is
// refused: a missing code, another code, the code inside an array, and an empty object.
TEST(UserCenterReplies, EnvelopeReadsCodeMessageAndDataAndAMissingCodeIsARefusal) {
    const auto ok = UserCenterApi::envelope(object(R"({"returnCode":"000000","returnMsg":"注册成功","data":{"citycode":"0592"}})"));
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.returnMsg, QStringLiteral("注册成功"));
    EXPECT_TRUE(ok.hasData);
    EXPECT_EQ(ok.data.value("citycode").toString(), "0592");
    // Each refused reply is streamed into the failure message, so a failing case names its own
    // JSON.
    for (const char* refused : {R"({"returnMsg":"x"})", R"({"returnCode":"100004"})", R"({"returnCode":["000000"]})", "{}"})
        EXPECT_FALSE(UserCenterApi::envelope(object(refused)).ok()) << refused;
    // hasData depends on the type of data, not on the code. Here the code is accepted, but data is
    // a string, so hasData is false.
    EXPECT_FALSE(UserCenterApi::envelope(object(R"({"returnCode":"000000","data":"text"})")).hasData);
}

TEST(UserCenterReplies, SignInDataGivesTheUserDictionaryWithEitherSpellingOfTheNickname) {
    struct Case {
        const char* data;
        const char* cnname;
        const char* sex;
    };
    // The cases cover four inputs: "cnName" spelled with a capital N; "cnname" with a numeric sex
    // 2, read back as the string "2"; both spellings, where the lowercase "cnname" wins ("甲" over
    // "乙"); and neither spelling with sex "-1". The last case comes out with an empty nickname and
    // sex "0", as does a missing sex.
    const Case cases[] = {
        {R"({"mobile":"13800138000","cnName":"小明","sex":"1","regtime":"2026-01-01"})", "小明", "1"},
        {R"({"mobile":"13800138000","cnname":"小红","sex":2,"regtime":"2026-01-01"})", "小红", "2"},
        {R"({"mobile":"13800138000","cnname":"甲","cnName":"乙"})", "甲", "0"},
        {R"({"mobile":"13800138000","sex":"-1"})", "", "0"},
    };
    for (const Case& c : cases) {
        // The second argument is the number used to sign in, and the returned mobile must equal
        // it.
        const auto user = UserCenterApi::userFromLogin(object(c.data), "13800138000");
        ASSERT_TRUE(user.has_value()) << c.data;
        EXPECT_EQ(user->value("mobile").toString(), "13800138000");
        EXPECT_EQ(user->value("cnname").toString(), QString::fromUtf8(c.cnname)) << c.data;
        EXPECT_EQ(user->value("sex").toString(), c.sex) << c.data;
        // Every case yields exactly these four keys, in sorted order. This holds even where the
        // input has no "regtime" or "sex", so absent fields still appear in the result.
        EXPECT_EQ(user->keys(), (QStringList{"cnname", "mobile", "regtime", "sex"}));
    }
}

// Sign-in data is refused in three cases: its mobile differs from the number used to sign in, it
// has no mobile at all, or both numbers are empty.
TEST(UserCenterReplies, SignInDataOfAnotherNumberOrWithoutANumberIsRefused) {
    EXPECT_FALSE(UserCenterApi::userFromLogin(object(R"({"mobile":"13900000000","cnname":"x"})"), "13800138000"));
    EXPECT_FALSE(UserCenterApi::userFromLogin(object(R"({"cnname":"x"})"), "13800138000"));
    EXPECT_FALSE(UserCenterApi::userFromLogin(object(R"({"mobile":""})"), ""));
}

// Each check returns an empty string when the form is accepted, and otherwise one message. The
// nickname limit counts characters, not bytes: twelve Chinese characters pass and thirteen are
// refused. The password must be 6 to 20 long, so 5 and 21 are both refused. For sign-in, an empty
// field gives the account-and-password message before the number's form is checked.
TEST(AccountChecks, EachFormRefusesWithItsMessage) {
    const QString ok11 = "13800138000";
    struct Case {
        const char* what;
        QString message;
        const char* expected;
    };
    const Case cases[] = {
        {"code: short number", UserCenterApi::checkCodeRequest("1380013800"), "请输入11位手机号码"},
        {"code: letters", UserCenterApi::checkCodeRequest("1380013800a"), "请输入11位手机号码"},
        {"code: fine", UserCenterApi::checkCodeRequest(ok11), ""},
        {"register: number", UserCenterApi::checkRegistration("138", "1", "n", "123456", "123456"), "请输入11位手机号码"},
        {"register: code", UserCenterApi::checkRegistration(ok11, "", "n", "123456", "123456"), "请输入验证码"},
        {"register: no nickname", UserCenterApi::checkRegistration(ok11, "1", "", "123456", "123456"),
         "请输入长度不超过12个字符的昵称"},
        {"register: 13-character nickname", UserCenterApi::checkRegistration(ok11, "1", "一二三四五六七八九十一二三", "123456", "123456"),
         "请输入长度不超过12个字符的昵称"},
        {"register: 12-character nickname", UserCenterApi::checkRegistration(ok11, "1", "一二三四五六七八九十一二", "123456", "123456"), ""},
        {"register: 5-character password", UserCenterApi::checkRegistration(ok11, "1", "n", "12345", "12345"), "请输入6-20位密码"},
        {"register: 21-character password", UserCenterApi::checkRegistration(ok11, "1", "n", QString(21, 'a'), QString(21, 'a')),
         "请输入6-20位密码"},
        {"register: repeat differs", UserCenterApi::checkRegistration(ok11, "1", "n", "123456", "123457"), "两次输入密码不一致"},
        {"reset: number", UserCenterApi::checkReset("", "1", "123456", "123456"), "请输入11位手机号码"},
        {"reset: code", UserCenterApi::checkReset(ok11, "", "123456", "123456"), "请输入验证码"},
        {"reset: password", UserCenterApi::checkReset(ok11, "1", "123", "123"), "请输入6-20位密码"},
        {"reset: repeat", UserCenterApi::checkReset(ok11, "1", "123456", "654321"), "两次输入密码不一致"},
        {"modify: nickname", UserCenterApi::checkModify("", "1"), "请输入长度不超过12个字符的昵称"},
        {"modify: code", UserCenterApi::checkModify("n", ""), "请输入验证码"},
        {"login: nothing", UserCenterApi::checkLogin("", ""), "请输入账号密码"},
        {"login: no password", UserCenterApi::checkLogin(ok11, ""), "请输入账号密码"},
        {"login: bad number", UserCenterApi::checkLogin("1380013800", "x"), "请输入合法手机号"},
        {"login: fine", UserCenterApi::checkLogin(ok11, "x"), ""},
    };
    // The expected texts are built from UTF-8, so the Chinese literals compare equal to the
    // QStrings the checks return.
    for (const Case& c : cases) EXPECT_EQ(c.message, QString::fromUtf8(c.expected)) << c.what;
}

// Several mistypes are tolerated. The strings "7" and "51200" are read as numbers, and a numeric
// productcode 1002 is read as the string "1002". An item whose dealname is an array, with an
// out-of-range sumflow, is kept with an empty name.
TEST(DataflowReplies, OrdersAndPackagesReadTheirMembersAndToleratedMistypes) {
    const auto orders = KKMyOrderModel::fromJson(
        R"({"code":"0","msg":"ok","dealtype":"month","allflow":409600,"ydsum":"7",
            "dealitems":[{"dealid":"D1","dealname":"10元100MB","month":"202612","sumflow":102400,"sumtype":1,"usedflow":"51200"},
                         "not an object", {"dealname":["x"],"sumflow":1e30}]})");
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->code, "0");
    EXPECT_EQ(orders->allflow, 409600);
    EXPECT_EQ(orders->ydsum, 7);
    // Three entries arrive in dealitems but only two survive, because the bare string entry is
    // dropped.
    ASSERT_EQ(orders->dealitems.size(), 2);
    EXPECT_EQ(orders->dealitems[0].dealname, QStringLiteral("10元100MB"));
    EXPECT_EQ(orders->dealitems[0].usedflow, 51200);
    EXPECT_EQ(orders->dealitems[1].dealname, "");
    const auto products = KKProductModel::fromJson(
        R"({"code":"0","productlist":[{"cmd":"KTLL20","dealname":"20元","operation":"申请","productcode":1002}]})");
    ASSERT_TRUE(products);
    ASSERT_EQ(products->productlist.size(), 1);
    EXPECT_EQ(products->productlist[0].cmd, "KTLL20");
    EXPECT_EQ(products->productlist[0].productcode, "1002");
    // Both parsers refuse the same inputs: empty text, text that is not JSON, a top-level array, a
    // reply without "code", and a numeric code 0. So "code" must be present as a string.
    for (const char* bad : {"", "not json", "[1]", R"({"msg":"no code"})", R"({"code":0})"}) {
        EXPECT_FALSE(KKMyOrderModel::fromJson(bad)) << bad;
        EXPECT_FALSE(KKProductModel::fromJson(bad)) << bad;
    }
}

// The rounding works like this. 1535 / 1024 ≈ 1.499 gives "1", and 1536 / 1024 = 1.5 gives "2". A
// negative amount shows as "0". 4 GiB is 4294967296 kB, which needs 64 bits, and shows as
// "4194304".
TEST(DataflowReplies, TrafficInKilobytesShowsAsWholeMegabytes) {
    // 1 MB = 1024 kB; half a megabyte or more rounds up.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {511, "0"}, {512, "1"}, {1024, "1"}, {1535, "1"}, {1536, "2"}, {102400, "100"},
        {-2048, "0"}, {int64_t{4} * 1024 * 1024 * 1024, "4194304"},
    };
    for (const auto& [kb, mb] : cases) EXPECT_EQ(KKMyOrderUtil::trafficConvert(kb), mb) << kb;
}

// The index starts at zero. Index 0 gives "套餐一" and 19 gives "二十"; from 20 on the label uses
// digits, index plus one, so 20 gives "套餐21".
TEST(DataflowReplies, OrderLabelsCountInChineseToTwentyThenInDigits) {
    EXPECT_EQ(KKMyOrderUtil::orderLabel(0), QStringLiteral("套餐一"));
    EXPECT_EQ(KKMyOrderUtil::orderLabel(10), QStringLiteral("套餐十一"));
    EXPECT_EQ(KKMyOrderUtil::orderLabel(19), QStringLiteral("套餐二十"));
    EXPECT_EQ(KKMyOrderUtil::orderLabel(20), QStringLiteral("套餐21"));
    EXPECT_EQ(KKMyOrderUtil::orderLabel(99), QStringLiteral("套餐100"));
}

}  // namespace
