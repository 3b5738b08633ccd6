/*
 * Builds the search-around panel: a header with the address label and a back button, then a scroll
 * area holding a bold title and a grid of keyword buttons for each entry of categories(). A
 * keyword button emits keywordChosen with its own text, and the back button emits backTapped.
 * Titles and grids are stored in the member pointers in the order of categories().
 */
#include "realtime/MapSearchAroundView.h"

#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Four buttons per grid row.
constexpr int kColumns = 4;

// Each keyword button gets this sheet; only the text colour comes from the palette.
QString buttonStyle() {
    return QStringLiteral(
        "QPushButton { border: 1px solid #DDDDDD; border-radius: 3px; background: white; color: %1;"
        " font-size: 13px; padding: 6px 2px; } QPushButton:pressed { background: #EEEEEE; }")
        .arg(ui::palette::css(ui::palette::primaryText));
}
}  // namespace

// A function-local static, built once on first call; it holds five categories of three or four
// keywords each.
const QList<std::pair<QString, QStringList>>& MapSearchAroundView::categories() {
    static const QList<std::pair<QString, QStringList>> kCategories{
        {QStringLiteral("交通"), {QStringLiteral("公交站"), QStringLiteral("地铁站"), QStringLiteral("停车场"), QStringLiteral("加油站")}},
        {QStringLiteral("美食"), {QStringLiteral("中餐厅"), QStringLiteral("快餐"), QStringLiteral("咖啡厅"), QStringLiteral("甜品店")}},
        {QStringLiteral("酒店"), {QStringLiteral("快捷酒店"), QStringLiteral("星级酒店"), QStringLiteral("宾馆")}},
        {QStringLiteral("娱乐"), {QStringLiteral("电影院"), QStringLiteral("KTV"), QStringLiteral("公园"), QStringLiteral("商场")}},
        {QStringLiteral("生活"), {QStringLiteral("银行"), QStringLiteral("超市"), QStringLiteral("药店"), QStringLiteral("医院")}},
    };
    return kCategories;
}

MapSearchAroundView::MapSearchAroundView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("searchAroundView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 8, 8);
    addressLabel = new QLabel(header);
    addressLabel->setObjectName(QStringLiteral("addressLabel"));
    QFont f = addressLabel->font();
    f.setPixelSize(14);
    addressLabel->setFont(f);
    searchBackToMapButton = new UIButton(QStringLiteral("返回地图"), header);
    searchBackToMapButton->setObjectName(QStringLiteral("searchBackToMapButton"));
    headerRow->addWidget(addressLabel, 1);
    headerRow->addWidget(searchBackToMapButton);
    column->addWidget(header);

    sv = new QScrollArea(this);
    sv->setObjectName(QStringLiteral("sv"));
    sv->setFrameShape(QFrame::NoFrame);
    // A resizable widget with horizontal scrolling off makes the content follow the viewport's
    // width.
    sv->setWidgetResizable(true);
    sv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(sv);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(12, 4, 12, 12);
    rows->setSpacing(6);
    // i indexes all three arrays in step with categories(), so they need one entry per category,
    // five in all.
    QPointer<QWidget>* titles[] = {&jtView, &msView, &jdView, &ylView, &shView};
    QPointer<QWidget>* buttons[] = {&jtView1, &msView1, &jdView1, &ylView1, &shView1};
    const char* names[] = {"jtView", "msView", "jdView", "ylView", "shView"};
    int i = 0;
    for (const auto& [title, keywords] : categories()) {
        auto* titleLabel = new QLabel(title, content);
        titleLabel->setObjectName(QLatin1String(names[i]));
        QFont tf = titleLabel->font();
        tf.setPixelSize(15);
        tf.setBold(true);
        titleLabel->setFont(tf);
        *titles[i] = titleLabel;
        auto* grid = new QWidget(content);
        // Each grid is named after its title with "1" appended, for example "jtView1".
        grid->setObjectName(QLatin1String(names[i]) + QLatin1Char('1'));
        auto* gridLayout = new QGridLayout(grid);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        gridLayout->setSpacing(6);
        int k = 0;
        for (const QString& keyword : keywords) {
            auto* b = new UIButton(keyword, grid);
            b->setObjectName(QStringLiteral("category_") + keyword);
            b->setStyleSheet(buttonStyle());
            // keyword is captured by value, so each button emits its own text after the loop has
            // moved on.
            connect(b, &QPushButton::clicked, this, [this, keyword] { Q_EMIT keywordChosen(keyword); });
            // Row k / kColumns, column k % kColumns: the fifth keyword (k = 4) goes to row 1,
            // column 0; the three hotel keywords fill a single row.
            gridLayout->addWidget(b, k / kColumns, k % kColumns);
            ++k;
        }
        *buttons[i] = grid;
        rows->addWidget(titleLabel);
        rows->addWidget(grid);
        ++i;
    }
    // The stretch keeps the groups packed at the top when the viewport is taller than its content.
    rows->addStretch(1);
    sv->setWidget(content);
    column->addWidget(sv, 1);
    connect(searchBackToMapButton, &QPushButton::clicked, this, &MapSearchAroundView::backTapped);
}

// Fills the whole panel white on each paint, so any area its children leave uncovered is opaque.
void MapSearchAroundView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
