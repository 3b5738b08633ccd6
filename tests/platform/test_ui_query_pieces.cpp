// The toolkit pieces of the query screens: the search bar in the navigation bar reporting
// each change the user makes, endless scrolling with one trigger per arrival at the end, a
// long press and a swipe through real mouse events, and an animated picture in virtual time.
#include "test_ui_support.h"

#include "platform/RunLoop.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIInfiniteScrolling.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISearchBarDelegate.h"
#include "platform/ui/UISwipeGestureRecognizer.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// A full-screen table screen that serves as its own data source, table delegate and search-bar
// delegate. It reports `rows` rows, records each selected row in taps and each reported search
// text in changes, so the tests can read back what the widgets told it.
class ListScreen : public UIViewController, public UITableViewDataSource, public UITableViewDelegate, public UISearchBarDelegate {
public:
    explicit ListScreen(int count) : rows(count) {
        setObjectName("list");
        table = new UITableView(this);
        table->setObjectName("table");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(table);
        table->setDataSource(this);
        table->setDelegate(this);
    }
    int numberOfRowsInSection(UITableView*, int) override { return rows; }
    UITableViewCell* cellForRowAtIndexPath(UITableView* tv, const IndexPath& ip) override {
        // Cells are reused under the identifier "Row". A new one is made only when the table has
        // none free.
        auto* cell = tv->dequeueReusableCellWithIdentifier("Row");
        if (!cell) cell = new UITableViewCell(UITableViewCell::Style::Default, "Row");
        cell->textLabel()->setText(QString("row %1").arg(ip.row));
        return cell;
    }
    void didSelectRowAtIndexPath(UITableView*, const IndexPath& ip) override { taps << ip.row; }
    void searchBarTextDidChange(UISearchBar*, const QString& text) override { changes << text; }

    // Read on every numberOfRowsInSection call. Changing it and then calling reloadData grows the
    // table, as the endless-scrolling test does from 40 to 80 rows.
    int rows;
    UITableView* table = nullptr;
    QList<int> taps;
    QStringList changes;
};

// Rows that can move except the first; the data source keeps their order.
class OrderScreen : public ListScreen {
public:
    OrderScreen() : ListScreen(5) {
        for (int i = 0; i < 5; ++i) order << QString("row %1").arg(i);
    }
    UITableViewCell* cellForRowAtIndexPath(UITableView* tv, const IndexPath& ip) override {
        UITableViewCell* cell = ListScreen::cellForRowAtIndexPath(tv, ip);
        // The inherited cell first gets its "row N" text, which is then overwritten from order, so
        // a moved row keeps its text at its new position. value() gives an empty string for a row
        // past the list.
        cell->textLabel()->setText(order.value(ip.row));
        return cell;
    }
    // Row 0 cannot move, so it gets no reorder handle in editing mode.
    bool canMoveRowAtIndexPath(UITableView*, const IndexPath& ip) override { return ip.row > 0; }
    void moveRowAtIndexPath(UITableView*, const IndexPath& from, const IndexPath& to) override {
        // QList::move removes the item at from and inserts it at to, which is how the table moves
        // rows. Moving 1 to 3 turns 0,1,2,3,4 into 0,2,3,1,4.
        order.move(from.row, to.row);
    }
    QStringList order;
};

class QueryPiecesTest : public UiTest {};

TEST_F(QueryPiecesTest, InEditingModeRowsMoveByTheirHandle) {
    auto* screen = new OrderScreen();
    showWith(screen);
    EXPECT_EQ(screen->table->cellForRowAtIndexPath(IndexPath{0, 1})->reorderControl(), nullptr);
    // Outside editing mode there is no handle to drag, so the move fails and order keeps its first
    // state.
    EXPECT_FALSE(driver().moveRow(IndexPath{0, 1}, IndexPath{0, 3}, screen->table));   // not editing

    screen->table->setEditing(true, false);
    // settle lets the table lay out the handles before they are looked for.
    driver().settle();
    EXPECT_EQ(screen->table->cellForRowAtIndexPath(IndexPath{0, 0})->reorderControl(), nullptr);
    ASSERT_TRUE(driver().moveRow(IndexPath{0, 1}, IndexPath{0, 3}, screen->table));
    EXPECT_EQ(screen->order, (QStringList{"row 0", "row 2", "row 3", "row 1", "row 4"}));
    EXPECT_EQ(screen->table->cellForRowAtIndexPath(IndexPath{0, 3})->textLabel()->text(), "row 1");
    // An upward move: 4 to 1 on 0,2,3,1,4 takes "row 4" out and puts it after row 0, giving
    // 0,4,2,3,1.
    ASSERT_TRUE(driver().moveRow(IndexPath{0, 4}, IndexPath{0, 1}, screen->table));
    EXPECT_EQ(screen->order, (QStringList{"row 0", "row 4", "row 2", "row 3", "row 1"}));
    // Dragging handles must not count as selecting rows.
    EXPECT_TRUE(screen->taps.isEmpty());
    EXPECT_FALSE(driver().moveRow(IndexPath{0, 0}, IndexPath{0, 2}, screen->table));   // no handle

    screen->table->setEditing(false, false);
    driver().settle();
    // After editing ends the handle still exists but is hidden, so it is checked for visibility,
    // not for null.
    EXPECT_FALSE(screen->table->cellForRowAtIndexPath(IndexPath{0, 1})->reorderControl()->isVisible());
}

TEST_F(QueryPiecesTest, TheSearchBarSitsInTheBarAndReportsEveryChangeTheUserMakes) {
    auto* root = new ListScreen(3);
    auto* nav = new UINavigationController(root);
    auto* bar = new UISearchBar();
    bar->setPlaceholderText("请输入线路");
    // The screen receives the bar's text changes as its search delegate.
    bar->setSearchDelegate(root);
    root->navigationItem()->setTitleView(bar);
    showWith(nav);
    EXPECT_TRUE(nav->navigationBar()->isAncestorOf(bar));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->width(), 100);

    ASSERT_TRUE(driver().type("searchBar", "火"));
    // With false the typed text is added to what is already there, so the delegate sees the
    // combined text. The default replaces the text, so typing "" empties it.
    ASSERT_TRUE(driver().type("searchBar", "车", false));
    ASSERT_TRUE(driver().type("searchBar", ""));
    bar->setText("in code");   // not the user's
    // Only the three user edits appear. The programmatic setText above reports nothing.
    EXPECT_EQ(root->changes, (QStringList{"火", "火车", ""}));

    // Another screen on top hides it; the screen's going deletes it.
    QPointer<UISearchBar> watched(bar);
    // The pushed screen's navigation item takes over the bar, so the search bar hides but
    // survives, to reappear after the pop.
    nav->pushViewController(new ListScreen(1), false);
    driver().settle();
    EXPECT_FALSE(bar->isVisible());
    nav->popViewControllerAnimated(false);
    driver().settle();
    EXPECT_TRUE(bar->isVisible());
    // Clearing the title view deletes the bar, which turns the QPointer null.
    root->navigationItem()->setTitleView(nullptr);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(QueryPiecesTest, EndlessScrollingAsksOncePerArrivalAtTheEnd) {
    auto* screen = new ListScreen(40);
    int asked = 0;
    // Attaches the handler to the table and returns the object that holds the loading state. The
    // callback only counts requests.
    auto* more = UIInfiniteScrolling::addInfiniteScrollingWithActionHandler(screen->table, [&] { ++asked; });
    showWith(screen);
    EXPECT_FALSE(more->isAtEnd());
    screen->table->setContentOffsetY(100);   // not the end
    EXPECT_EQ(asked, 0);

    ASSERT_TRUE(driver().scrollToEnd(screen->table));
    EXPECT_EQ(asked, 1);
    // A request starts the indicator, and it keeps running until stopAnimating. While it runs,
    // arriving at the end again asks for nothing.
    EXPECT_TRUE(more->isAnimating());
    EXPECT_TRUE(driver().find("infiniteScrollingIndicator"));
    // While the page loads, arriving again asks nothing.
    ASSERT_TRUE(driver().scrollToEnd(screen->table));
    EXPECT_EQ(asked, 1);

    // The page came: more rows, the indicator stops; the next arrival asks again.
    screen->rows = 80;
    // reloadData re-reads rows, so the content grows to 80 rows and the old end is no longer the
    // end.
    screen->table->reloadData();
    // Stopping hides the indicator and re-arms the trigger for the next arrival.
    more->stopAnimating();
    EXPECT_FALSE(driver().find("infiniteScrollingIndicator"));
    ASSERT_TRUE(driver().scrollToEnd(screen->table));
    EXPECT_EQ(asked, 2);

    // Disabled: nothing.
    more->stopAnimating();
    // Stopping first means the disabled flag alone must block the request. Scrolling back to the
    // top then makes the next scroll a real new arrival.
    more->setEnabled(false);
    screen->table->setContentOffsetY(0);
    ASSERT_TRUE(driver().scrollToEnd(screen->table));
    EXPECT_EQ(asked, 2);
}

TEST_F(QueryPiecesTest, ALongPressFiresAfterItsTimeOnceAndIsNotATap) {
    auto* screen = new ListScreen(5);
    QList<QPoint> pressed;
    // The recognizer sits on the table, but the events go to a cell inside it. The reported point
    // is in the table's coordinates.
    auto* press = new UILongPressGestureRecognizer(screen->table, [&](QPoint p) { pressed << p; });
    showWith(screen);
    UITableViewCell* cell = screen->table->cellForRowAtIndexPath(IndexPath{0, 2});
    ASSERT_NE(cell, nullptr);
    const QPointF local(20, 10);
    QMouseEvent down(QEvent::MouseButtonPress, local, cell->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cell, &down);
    // Virtual time: half the minimum duration fires nothing. The following full duration carries
    // the press past its threshold.
    RunLoop::advance(press->minimumPressDuration() / 2);
    EXPECT_TRUE(pressed.isEmpty());
    RunLoop::advance(press->minimumPressDuration());
    ASSERT_EQ(pressed.size(), 1);
    // The expected point is the cell-local press mapped through global coordinates into the table.
    EXPECT_EQ(pressed[0], screen->table->mapFromGlobal(cell->mapToGlobal(local.toPoint())));
    // Holding longer fires nothing more, because a long press reports once.
    RunLoop::advance(5);
    EXPECT_EQ(pressed.size(), 1);
    QMouseEvent up(QEvent::MouseButtonRelease, local, cell->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cell, &up);
    driver().settle();
    // Releasing after a long press must not select the row.
    EXPECT_TRUE(screen->taps.isEmpty());

    // A short press is a tap; the driver's verb is a long press on the row.
    ASSERT_TRUE(driver().tapRow(IndexPath{0, 1}, screen->table));
    EXPECT_EQ(screen->taps, QList<int>{1});
    ASSERT_TRUE(driver().longPressRow(IndexPath{0, 3}, screen->table));
    EXPECT_EQ(pressed.size(), 2);
    // The driver's long press on row 3 adds to pressed but leaves taps at the one earlier tap.
    EXPECT_EQ(screen->taps, QList<int>{1});
}

TEST_F(QueryPiecesTest, SwipesGoOneWayEach) {
    auto* screen = new ListScreen(1);
    auto* panel = new QWidget(screen);
    panel->setObjectName("panel");
    panel->setGeometry(0, 100, 375, 80);
    QStringList swipes;
    // Two recognizers on one panel, one per direction. Each must react only to its own direction,
    // so every swipe is logged once.
    new UISwipeGestureRecognizer(panel, UISwipeGestureRecognizer::Direction::Left, [&](QPoint) { swipes << "left"; });
    new UISwipeGestureRecognizer(panel, UISwipeGestureRecognizer::Direction::Right, [&](QPoint) { swipes << "right"; });
    showWith(screen);
    // The panel overlaps the screen's table, which shares its parent. raise keeps the panel on top
    // so the driver's events reach it.
    panel->raise();
    // true is a left swipe and false a right one, as the order of the logged swipes shows.
    ASSERT_TRUE(driver().swipe("panel", true));
    ASSERT_TRUE(driver().swipe("panel", false));
    EXPECT_EQ(swipes, (QStringList{"left", "right"}));
    // A press without a move is no swipe.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(50, 40), panel->mapToGlobal(QPointF(50, 40)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    // The release is only 5 pixels from the press, which the recognizers must not take as a swipe.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(55, 40), panel->mapToGlobal(QPointF(55, 40)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &down);
    QCoreApplication::sendEvent(panel, &up);
    EXPECT_EQ(swipes.size(), 2);
}

TEST_F(QueryPiecesTest, AnAnimatedPictureTurnsItsFramesAndComesBackToItsPicture) {
    UIImageView view("tips_bus");
    view.setAnimationImageNames({"xinhao_01", "xinhao_02", "xinhao_03"});
    // 0.9 seconds over three frames gives 0.3 seconds per frame. Each 0.3 step of virtual time
    // shows the next frame, and the third step wraps back to the first.
    view.setAnimationDuration(0.9);
    view.startAnimating();
    EXPECT_TRUE(view.isAnimating());
    QStringList shown{view.property("imageName").toString()};
    for (int i = 0; i < 3; ++i) {
        RunLoop::advance(0.3);
        shown << view.property("imageName").toString();
    }
    EXPECT_EQ(shown, (QStringList{"xinhao_01", "xinhao_02", "xinhao_03", "xinhao_01"}));
    view.stopAnimating();
    EXPECT_FALSE(view.isAnimating());
    // Stopping brings back the still picture given at construction, and later time changes
    // nothing.
    EXPECT_EQ(view.property("imageName").toString(), "tips_bus");
    RunLoop::advance(1);
    EXPECT_EQ(view.property("imageName").toString(), "tips_bus");
}

}  // namespace
