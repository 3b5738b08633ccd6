/*
 * Tests the table view against RowsScreen, a data source whose sections hold numbered rows 48
 * pixels high under 20-pixel headers. RowsScreen also counts cell requests per section and cell
 * reuses. The tests check that only rows in view are built and then reused while scrolling, and
 * how headers are laid out and one section reloaded. They also check deletion of editable rows
 * through commitEditingStyle, an empty table once its data source is destroyed, and that a cell's
 * colour shows behind its labels under a window-wide white style sheet.
 */
#include "test_ui_support.h"

#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

#include <QLabel>
#include <QVBoxLayout>

#include <map>

namespace {

// A table of sections of numbered rows; counts what the table asks for.
class RowsScreen : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    explicit RowsScreen(QList<int> rowsPerSection)
        : rows(std::move(rowsPerSection))
    {
        setObjectName("rows");
        table = new UITableView(this);
        table->setObjectName("table");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(table);
        table->setDataSource(this);
        table->setDelegate(this);
    }

    int numberOfSectionsInTableView(UITableView*) override { return static_cast<int>(rows.size()); }
    int numberOfRowsInSection(UITableView*, int section) override { return rows.at(section); }
    UITableViewCell* cellForRowAtIndexPath(UITableView* tv, const IndexPath& ip) override
    {
        // Counted per section, so a reload of one section can be shown not to ask for the others.
        ++cellRequests[ip.section];
        auto* cell = tv->dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = new UITableViewCell(UITableViewCell::Style::Value1, "Row");
        else
            ++reused;
        cell->textLabel()->setText(QString("row %1-%2").arg(ip.section).arg(ip.row));
        return cell;
    }
    QString titleForHeaderInSection(UITableView*, int section) override { return QString("section %1").arg(section); }
    double heightForRowAtIndexPath(UITableView*, const IndexPath&) override { return 48.0; }
    double heightForHeaderInSection(UITableView*, int) override { return 20.0; }
    void didSelectRowAtIndexPath(UITableView*, const IndexPath& ip) override { selected.push_back(ip); }
    // Row 0 of each section is never editable, so it offers no delete.
    bool canEditRowAtIndexPath(UITableView*, const IndexPath& ip) override { return ip.row != 0; }
    void commitEditingStyle(UITableView* tv, UITableViewCellEditingStyle style, const IndexPath& ip) override
    {
        if (style != UITableViewCellEditingStyle::Delete)
            return;
        deleted.push_back(ip);
        // The model shrinks before deleteRowsAtIndexPaths, so the count the table reads back
        // already reflects the removal.
        --rows[ip.section];
        tv->deleteRowsAtIndexPaths({ip});
    }

    QList<int> rows;
    UITableView* table = nullptr;
    std::map<int, int> cellRequests;
    int reused = 0;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> deleted;
};

class TableViewTest : public UiTest {};

TEST_F(TableViewTest, LargeTableBuildsOnlyTheRowsInViewAndReusesThem)
{
    auto* screen = new RowsScreen({1000});
    showWith(screen);
    UITableView* table = screen->table;
    // The rows that fit the viewport, plus one partly shown at each edge. This is the bound for
    // requests and for created cells.
    const int inView = table->viewport()->height() / 48 + 2;
    EXPECT_LE(screen->cellRequests[0], inView);
    // One 20-pixel header plus 1000 rows of 48 pixels gives 48020.
    EXPECT_EQ(table->contentHeight(), 20 + 1000 * 48);
    EXPECT_EQ(driver().visibleTexts().first(), "section 0");
    EXPECT_TRUE(driver().isShowing("row 0-0"));

    // The driver brings row 999 into view before tapping it, so row 0 scrolls away.
    ASSERT_TRUE(driver().tapRow({0, 999}));
    EXPECT_TRUE(driver().isShowing("row 0-999"));
    EXPECT_FALSE(driver().isShowing("row 0-0"));
    // Cells made for the top are reused at the bottom instead of new ones being made, so at most
    // twice the in-view count exist.
    EXPECT_LE(table->createdCellCount(), 2 * inView);   // scrolled-away cells came back
    EXPECT_GT(screen->reused, 0);
    ASSERT_EQ(screen->selected.size(), 1u);
    EXPECT_EQ(screen->selected.front(), (IndexPath{0, 999}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 999})->isSelected());

    // Scrolling through the whole table keeps the number of cells small.
    for (int y = 0; y < table->contentHeight(); y += 200)
        table->setContentOffsetY(y);
    EXPECT_LE(table->createdCellCount(), 2 * inView);
    EXPECT_LE(table->indexPathsForVisibleRows().size(), inView);
}

TEST_F(TableViewTest, SectionsHaveHeadersAndReloadOfOneSectionAsksOnlyForIt)
{
    auto* screen = new RowsScreen({2, 3});
    showWith(screen);
    UITableView* table = screen->table;
    // Section 1's first row starts after header 0 (20), two rows (96) and header 1 (20), at 136.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).top(), 20 + 2 * 48 + 20);
    EXPECT_EQ(driver().visibleTexts().mid(0, 4), QStringList({"section 0", "row 0-0", "row 0-1", "section 1"}));

    screen->cellRequests.clear();
    screen->rows[1] = 1;
    // Section 1 shrinks to one row and only it is reloaded. Section 0 gets no request and section
    // 1 gets exactly one.
    table->reloadSections({1});
    EXPECT_EQ(screen->cellRequests[0], 0);
    EXPECT_EQ(screen->cellRequests[1], 1);
    EXPECT_FALSE(driver().isShowing("row 1-2"));

    // A tap on a row's text selects the row.
    ASSERT_TRUE(driver().tap("row 0-1"));
    ASSERT_EQ(screen->selected.size(), 1u);
    EXPECT_EQ(screen->selected.front(), (IndexPath{0, 1}));
}

TEST_F(TableViewTest, DeletingARowAsksTheDataSourceAndOnlyEditableRowsOfferIt)
{
    auto* screen = new RowsScreen({3});
    showWith(screen);
    EXPECT_FALSE(driver().deleteRow({0, 0}));   // not editable
    ASSERT_TRUE(driver().deleteRow({0, 1}));
    ASSERT_EQ(screen->deleted.size(), 1u);
    EXPECT_EQ(screen->deleted.front(), (IndexPath{0, 1}));
    // The table's own count is 2 once the data source has dropped a row.
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(driver().isShowing("row 0-2"));

    // Editing mode shows the delete button on every editable row; selection is off meanwhile.
    screen->table->setEditing(true, false);
    EXPECT_FALSE(screen->table->cellForRowAtIndexPath({0, 0})->isShowingDeleteButton());
    EXPECT_TRUE(screen->table->cellForRowAtIndexPath({0, 1})->isShowingDeleteButton());
    EXPECT_TRUE(driver().isShowing("删除"));
    // In editing mode taps do not select, even on row 0, which shows no delete button.
    driver().tapRow({0, 0});
    EXPECT_TRUE(screen->selected.empty());
}

TEST_F(TableViewTest, DataSourceGoneLeavesAnEmptyTable)
{
    auto* table = new UITableView;
    {
        RowsScreen source({5});
        // The data source lives only in this block.
        table->setDataSource(&source);
        table->reloadData();
        EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    }
    table->reloadData();   // the screen that was its data source is gone
    // After its source is destroyed, a reload shows zero sections.
    EXPECT_EQ(table->numberOfSections(), 0);
    delete table;
}

TEST(TableViewCellTest, ARowsColourShowsBehindItsTextsUnderAWindowStyleThatPaintsEveryWidgetWhite)
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: white;"));   // as the program's window does
    window.resize(375, 100);
    // The cell is a child of the styled window, so the white rule reaches its labels.
    auto* cell = new UITableViewCell(UITableViewCell::Style::Subtitle, QStringLiteral("c"), &window);
    cell->setGeometry(0, 0, 375, 60);
    cell->textLabel()->setText(QStringLiteral("浙江省"));
    cell->detailTextLabel()->setText(QStringLiteral("大小:757760"));
    const QColor grey(0xF4, 0xF4, 0xF4);
    cell->setBackgroundColor(grey);
    window.show();
    const QImage shot = cell->grab().toImage();
    // Beside the texts (right of them, inside the content) and inside the main text's own box.
    const QRect text = cell->textLabel()->geometry().translated(cell->contentView()->pos());
    // x=300 lies right of the texts, inside the content view, at the cell's middle height.
    EXPECT_EQ(shot.pixelColor(300, 30), grey);
    // Just inside the main label's top-right corner, in cell coordinates.
    EXPECT_EQ(shot.pixelColor(text.right() - 1, text.top() + 1), grey);
}

}  // namespace
