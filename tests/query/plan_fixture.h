#pragma once
// The live-arrival fixture with the simulator's journey planner answering command 120, and
// helpers to open the plan list the way the query home does (points in the application
// object, "needSaveHistory" in intent) or with its own points.
#include "realtime/live_fixture.h"

#include "protocol/CommandTypes.h"
#include "protocol/ZhanZhanSearchParamObj.h"
#include "query/QueryScreens.h"
#include "query/ZhanZhanResultViewController.h"
#include "shell/LocalFiles.h"
#include "sim/lib/JourneyPlanner.h"
#include "sim/lib/TransitNetwork.h"

inline QVariantMap point(const char* name, const QString& lat = {}, const QString& lng = {}) {
    return {{"name", QString::fromUtf8(name)}, {"lat", lat}, {"lng", lng}};
}

class PlanTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        // Static, so the network is loaded on the first SetUp only and shared by every later test
        // in the run; each test still builds its own planner over it.
        static const auto network = std::make_shared<const sim::TransitNetwork>(sim::TransitNetwork::load().value());
        JourneyHandlers::registerJourneyHandler(*bus, std::make_shared<const sim::JourneyPlanner>(network));
        QueryScreens::registerScreens();
        ScreenFactory::registerScreen("RealtimeMapViewController", [this] {
            auto* map = new StandInScreen("map");
            maps.append(map);
            return map;
        });
    }

    QPointer<ZhanZhanResultViewController> openPlans(const QVariantMap& from, const QVariantMap& to, bool save = true) {
        app->startPoint = from;
        app->endPoint = to;
        auto* screen = qobject_cast<ZhanZhanResultViewController*>(ScreenFactory::make("ZhanZhanResultViewController"));
        screen->intent.insert("needSaveHistory", save);
        // A QPointer becomes null once the screen is deleted, which lets tests check that a popped
        // screen is gone.
        QPointer<ZhanZhanResultViewController> s(screen);
        show(screen);
        settle(s.data());
        return s;
    }

    // The journeys asked for, in order: "from>to".
    [[nodiscard]] QStringList journeysAsked() const {
        QStringList out;
        for (const auto& r : bus->requests())
            if (r.cmdType == CommandType::kZhanZhanSearch) {
                const auto p = ZhanZhanSearchParamObj::deserialize(r.payload);
                out << p.StartPointName + ">" + p.EndPointName;
            }
        return out;
    }

    [[nodiscard]] static QStringList planLines(const QVariantList& rows) {
        QStringList out;
        for (const QVariant& v : rows) {
            const QVariantMap row = v.toMap();
            // A direct plan has zd_route; any other gives its two lines joined, e.g. "B1路+27路".
            out << (row.contains("zd_route") ? row.value("zd_route").toString()
                                              : row.value("hc_start_route").toString() + "+" + row.value("hc_end_route").toString());
        }
        return out;
    }
};
