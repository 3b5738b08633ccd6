// The launch screen's city workflow driven without widgets: the first city, a city change, and
// what the screen is asked to do for each.
#include "shell_fixture.h"

#include "platform/RunLoop.h"
#include "shell/CityChange.h"
#include "shell/CityList.h"
#include "shell/LocalFiles.h"
#include "shell/LocalLists.h"

#include <QList>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A screen that records what it is asked, with the application's state at that moment.
class RecordingScreen : public CityChange::Screen {
public:
    struct Opening {
        double delay = -1;
        QString cityCode;              // the current city when the tab bar opens
        QStringList stationNames;      // the local stop list then
    };
    void showCityChoice(bool downloadFailed) override { choices.append(downloadFailed); }
    void cityChanged(const QVariantMap& city) override { changed.append(city.value(u"citycode"_s).toString()); }
    void openMain(double delaySeconds) override {
        const AppDelegate* app = AppDelegate::app();
        Opening o{delaySeconds, app->currentCity.value(u"citycode"_s).toString(), {}};
        for (const LocalStationObj& s : app->localStations) o.stationNames << s.stationName;
        openings.append(o);
    }

    QList<bool> choices;
    QStringList changed;
    QList<Opening> openings;
};

class CityChangeTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        makeApp();
        NotificationCenter::defaultCenter().addObserver(&observer, u"changeCity"_s, [this](const Notification& n) {
            posted.append(n.object.toMap().value(u"citycode"_s).toString());
        });
    }

    // The simulator's published cities, `selected` marked as the saved choice.
    QVariantList publishedCities(const QString& selected = {}) const {
        const auto parsed = CityList::parse(cityList->listFor(QString::fromLatin1(CityListService::kNewPath)), selected);
        return parsed ? parsed->cities : QVariantList{};
    }
    QVariantMap city(const QString& code) const {
        for (const QVariant& v : publishedCities())
            if (v.toMap().value(u"citycode"_s).toString() == code) return v.toMap();
        return {};
    }
    static void saveStation(const QString& code, const QString& name) {
        LocalLists::Stations saved = LocalLists::stationsFromNames({name}, code);
        saved.version = u"20261213"_s;   // the simulator's: its answer changes nothing
        ASSERT_TRUE(LocalLists::saveStations(code, saved));
    }

    RecordingScreen screen;
    QString oldCityName;
    QStringList posted;   // city codes of "changeCity"
};

TEST_F(CityChangeTest, EachChangeOpensTheTabBarForTheNewCityNeverWithTheLastCitysLists) {
    saveStation(u"0571"_s, u"龙翔桥"_s);
    saveStation(u"0592"_s, u"厦门火车站"_s);
    ASSERT_TRUE(LocalFiles::saveList(QString::fromLatin1(LocalFiles::kFavRoute).arg(u"0592"_s),
                                     {QVariantMap{{u"busnumber"_s, u"1路"_s}}}));
    app->cities = publishedCities();
    CityChange change(screen, oldCityName);

    change.change(city(u"0571"_s));
    // The first opening of a run waits with the launch picture.
    ASSERT_EQ(screen.openings.size(), 1);
    EXPECT_EQ(screen.openings[0].delay, CityChange::kFirstOpenDelay);
    EXPECT_EQ(screen.openings[0].cityCode, u"0571"_s);
    change.mainOpened();
    EXPECT_FALSE(app->isFirstChangeCity);
    EXPECT_TRUE(LocalFiles::loadDictionary(QString::fromLatin1(LocalFiles::kConfig)).has_value());
    RunLoop::processEvents();
    ASSERT_EQ(app->localStations.size(), 1);
    EXPECT_EQ(app->localStations[0].stationName, u"龙翔桥"_s);
    EXPECT_TRUE(app->routeFav.isEmpty());

    // A chosen city opens at once; its tab bar never sees the last city's lists.
    change.change(city(u"0592"_s));
    ASSERT_EQ(screen.openings.size(), 2);
    EXPECT_EQ(screen.openings[1].delay, 0);
    EXPECT_EQ(screen.openings[1].cityCode, u"0592"_s);
    EXPECT_TRUE(screen.openings[1].stationNames.isEmpty());
    EXPECT_EQ(screen.changed, (QStringList{u"0571"_s, u"0592"_s}));
    EXPECT_EQ(app->routeFav.size(), 1);
    RunLoop::processEvents();
    ASSERT_EQ(app->localStations.size(), 1);
    EXPECT_EQ(app->localStations[0].stationName, u"厦门火车站"_s);

    // The list and its file mark the chosen city only.
    for (const QVariantList& list : {app->cities, LocalFiles::loadList(QString::fromLatin1(LocalFiles::kCities))}) {
        ASSERT_EQ(list.size(), publishedCities().size());
        for (const QVariant& v : list)
            EXPECT_EQ(v.toMap().value(u"selected"_s).toString(),
                      v.toMap().value(u"citycode"_s).toString() == u"0592"_s ? u"1"_s : u"0"_s);
    }
}

TEST_F(CityChangeTest, AnUnusableCityAsksNothingOfTheScreen) {
    app->cities = publishedCities();
    CityChange change(screen, oldCityName);
    QVariantMap hostile = city(u"0592"_s);
    hostile[u"citycode"_s] = u"../../etc"_s;
    change.change(hostile);
    change.change({});
    EXPECT_TRUE(app->currentCity.isEmpty());
    EXPECT_TRUE(screen.changed.isEmpty() && screen.openings.isEmpty());
    EXPECT_TRUE(logged(u"city change ignored"_s));
}

// The first city: the saved choice once the list arrived (or its wait is over), else the person
// chooses once the download ended.
TEST_F(CityChangeTest, TheFirstCityIsTheSavedOneOrThePersonsChoice) {
    struct Case {
        const char* name;
        const char* saved;                   // the saved selected city, "" for none
        std::optional<bool> listResult;      // the download's outcome; none: it never ends
        const char* expectPosted;            // "" for none
        std::optional<bool> expectChoice;    // the city choice, with downloadFailed
    };
    const Case cases[] = {
        {"saved, list arrived", "0592", true, "0592", std::nullopt},
        {"saved, list failed", "0592", false, "0592", std::nullopt},
        {"saved, list never ends", "0571", std::nullopt, "0571", std::nullopt},
        {"nothing saved, list arrived", "", true, "", false},
        {"nothing saved, list failed", "", false, "", true},
        {"nothing saved, list never ends", "", std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = RecordingScreen();
        posted.clear();
        app->cities = publishedCities(QString::fromLatin1(c.saved));
        CityChange change(screen, oldCityName);
        change.begin();
        change.delayMethod();
        if (c.listResult) change.cityListArrived(*c.listResult);
        else RunLoop::advance(CityChange::kCityListWait);
        EXPECT_EQ(posted.join(u','), QString::fromLatin1(c.expectPosted));
        EXPECT_EQ(screen.choices.isEmpty() ? std::nullopt : std::optional<bool>(screen.choices.first()), c.expectChoice);
        EXPECT_LE(screen.choices.size(), 1);
        EXPECT_EQ(change.isSettled(), c.listResult.has_value() || *c.saved);
    }
}

}  // namespace
