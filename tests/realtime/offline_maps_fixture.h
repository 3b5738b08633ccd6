#pragma once
// The offline-map tests' fixture: one simulated offline-map server for the whole program, the
// store pointed at it and at the test's documents, the installed packages drawn by the map,
// and the manager screen with helpers to find and tap a package's row.
#include "live_fixture.h"

#include "platform/OfflineMapStore.h"
#include "platform/ui/MapTileLayer.h"
#include "platform/ui/OfflineMapTiles.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITableViewCell.h"
#include "realtime/OfflineDetailViewController.h"
#include "sim/lib/OfflineMapService.h"

#include <QDir>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

inline const QString kHangzhou = u"330100"_s;
inline const QString kXiamen = u"350200"_s;

// One simulator for the whole program: its packages take a moment to draw.
inline OfflineMapService& service() {
    static OfflineMapService* s = [] {
        auto* created = new OfflineMapService();
        created->setMaxZoom(13);
        created->listen(0);
        created->waitBuilt();
        return created;
    }();
    return *s;
}

class OfflineMapsTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        service().clearFaults();
        service().setVersion(u"20261201"_s);
        store().setServiceAddress(service().address());
        store().setDirectory(dir());
        store().resetForTest();
        OfflineMapTiles::install();
    }
    void TearDown() override {
        store().resetForTest();
        MapTileLayer::shared().removeStore(&OfflineMapTiles::shared());
        OfflineMapTiles::shared().close();
        LiveTest::TearDown();
    }
    static OfflineMapStore& store() { return OfflineMapStore::shared(); }
    [[nodiscard]] QString dir() const { return env->documentsDirectory() + u"/offline-maps"_s; }
    [[nodiscard]] QStringList files() const {
        return QDir(dir()).entryList(QDir::Files | QDir::Hidden, QDir::Name).filter(QRegularExpression(u"mbtiles|part|checking"_s));
    }

    OfflineDetailViewController* open() {
        auto* screen = new OfflineDetailViewController();
        show(screen);
        EXPECT_TRUE(TestEnvironment::spinUntil([&] { return !store().version().isEmpty() && !screen->provinces.isEmpty(); }));
        driver().settle();
        return screen;
    }
    // The row of a package, its province opened first.
    IndexPath rowOf(OfflineDetailViewController* screen, const QString& adcode) {
        for (int p = 0; p < screen->provinces.size(); ++p) {
            const OfflineProvince& province = screen->provinces.at(p);
            for (int c = 0; c < province.cities.size(); ++c)
                if (province.cities.at(c).adcode == adcode) {
                    if (!screen->_expandedSections.value(3 + p)) screen->headerView(nullptr, 3 + p, true);
                    return IndexPath{3 + p, c + 1};
                }
        }
        return IndexPath{-1, -1};
    }
    QString detail(OfflineDetailViewController* screen, const QString& adcode) {
        return screen->cellDetailTextForItem(*store().item(adcode));
    }
    QString label(OfflineDetailViewController* screen, const QString& adcode) {
        return screen->cellLabelTextForItem(*store().item(adcode));
    }
    bool waitEnded(OfflineDetailViewController* screen, const QString& adcode) {
        return TestEnvironment::spinUntil([&] { return !screen->downloadingItems.contains(adcode); }, 20000);
    }
    // The names of the buttons a row offers, in the order they are laid out.
    QStringList offered(OfflineDetailViewController* screen, const QString& adcode) {
        const IndexPath path = rowOf(screen, adcode);
        driver().settle();
        UITableViewCell* cell = screen->tableView->cellForRowAtIndexPath(path);
        if (!cell) return {u"(no row)"_s};
        QList<UIButton*> visible;
        for (UIButton* b : cell->accessoryView()->findChildren<UIButton*>())
            if (b->isVisibleTo(cell->accessoryView())) visible << b;
        std::sort(visible.begin(), visible.end(), [](UIButton* a, UIButton* b) { return a->x() < b->x(); });
        QStringList names;
        for (UIButton* b : visible) names << b->objectName();
        return names;
    }
    // Taps a row's button by its tag (0 download, 1 pause, 2 delete).
    void tap(OfflineDetailViewController* screen, const QString& adcode, int tag) {
        const IndexPath path = rowOf(screen, adcode);
        driver().settle();
        UITableViewCell* cell = screen->tableView->cellForRowAtIndexPath(path);
        ASSERT_NE(cell, nullptr);
        for (UIButton* b : cell->accessoryView()->findChildren<UIButton*>())
            if (b->tag() == tag) {
                ASSERT_TRUE(b->isVisibleTo(cell->accessoryView())) << "button " << tag << " not offered";
                b->click();
                return;
            }
        FAIL() << "no button " << tag;
    }
};

