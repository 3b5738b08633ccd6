/*
 * Draws one step of the plan detail from a row dictionary keyed by strings. setRow picks the
 * layout by "ListItemType". Value "2" shows the line box: take text, line, direction arrow,
 * terminus, nearest bus, first and last bus, stops passed, stop left, and remarks. Any other value
 * shows only the one-line text. The step mark and arrow are painted in code from the row's names.
 * heightFor fills the cell with a row and asks its layout for the height at a given width, so a
 * hidden cell can measure rows before they are drawn.
 */
#include "query/ZhanZhanResultDetailItemViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIImageView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A missing key reads as an empty string, so absent fields show as blank.
QString text(const QVariantMap& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

// The step's mark, drawn: green start, grey walk, blue bus, orange change, red end.
QPixmap markFor(const QString& icon) {
    // Names that match none of the endings below, such as a walk mark, keep the grey colour. The
    // "start" ending is tested first.
    QColor colour = ui::palette::tertiaryText;
    if (icon.endsWith(QLatin1String("start"))) colour = ui::palette::startMark;
    else if (icon.endsWith(QLatin1String("bus"))) colour = ui::palette::accent;
    else if (icon.endsWith(QLatin1String("turnpoint"))) colour = ui::palette::arrival;
    else if (icon.endsWith(QLatin1String("end"))) colour = ui::palette::endMark;
    // An 18×18 transparent pixmap with a circle 14 across, inset 2 pixels on each side.
    QPixmap p(18, 18);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 14, 14);
    return p;
}

// The line's direction, drawn: an arrow up or down.
QPixmap arrowFor(const QString& name) {
    QPixmap p(12, 16);
    p.fill(Qt::transparent);
    // An empty name gives a blank pixmap of the arrow's size.
    if (name.isEmpty()) return p;
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ui::palette::accent, 2));
    // Any non-empty name other than "上箭头" draws the downward arrow.
    const bool up = name == QStringLiteral("上箭头");
    painter.drawLine(QPointF(6, 2), QPointF(6, 14));
    // Up puts the tip at the top (y 2) with the heads meeting the shaft at y 7. Down puts the tip
    // at the bottom (y 14) with the heads at y 9.
    const qreal tip = up ? 2 : 14, back = up ? 7 : 9;
    painter.drawLine(QPointF(6, tip), QPointF(1.5, back));
    painter.drawLine(QPointF(6, tip), QPointF(10.5, back));
    return p;
}

QLabel* wrapping(QLabel* label) {
    label->setWordWrap(true);
    // Plain text keeps data texts from being read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

ZhanZhanResultDetailItemViewCell::ZhanZhanResultDetailItemViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    // Steps show no selection highlight when tapped.
    setSelectionStyle(SelectionStyle::None);
    QWidget* c = contentView();
    iv_comments = new UIImageView(c);
    iv_comments->setObjectName(QStringLiteral("iv_comments"));
    iv_comments->setFixedSize(18, 18);
    icon_display_comments = new UIImageView(c);
    icon_display_comments->setObjectName(QStringLiteral("icon_display_comments"));
    icon_display_comments->hide();
    ll_line = new QWidget(c);
    ll_line->setObjectName(QStringLiteral("ll_line"));
    ll_line->setFixedWidth(2);
    // A 2-pixel grey rule under the mark that joins one step to the next.
    ll_line->setStyleSheet(QStringLiteral("background:#DDDDDD;"));
    tv_comments = wrapping(ui::makeLabel(c, "tv_comments", 14, ui::palette::primaryText));
    m_lineBox = new QWidget(c);
    hcdetail_chengzuo = ui::makeLabel(m_lineBox, "hcdetail_chengzuo", ui::fonts::rowDetail, ui::palette::tertiaryText);
    hcdetail_router = ui::makeLabel(m_lineBox, "hcdetail_router", ui::fonts::rowTitle, ui::palette::accent);
    hcdetail_router->setTextFormat(Qt::PlainText);
    hcdetail_arrow = new UIImageView(m_lineBox);
    hcdetail_arrow->setObjectName(QStringLiteral("hcdetail_arrow"));
    hcdetail_arrow->setFixedSize(12, 16);
    hcdetail_towards = wrapping(ui::makeLabel(m_lineBox, "hcdetail_towards", ui::fonts::rowDetail, ui::palette::accent));
    hcdetail_first_bus = wrapping(ui::makeLabel(m_lineBox, "hcdetail_first_bus", ui::fonts::rowCaption, ui::palette::arrival));
    hcdetail_beginend_time = wrapping(ui::makeLabel(m_lineBox, "hcdetail_beginend_time", ui::fonts::rowCaption, ui::palette::secondaryText));
    hcdetail_distance = wrapping(ui::makeLabel(m_lineBox, "hcdetail_distance", ui::fonts::rowCaption, ui::palette::secondaryText));
    hcdetail_endstation = wrapping(ui::makeLabel(m_lineBox, "hcdetail_endstation", ui::fonts::rowDetail, ui::palette::primaryText));
    comments = wrapping(ui::makeLabel(m_lineBox, "comments", ui::fonts::rowNote, ui::palette::hintText));
    auto* box = new QGridLayout(m_lineBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setVerticalSpacing(2);
    box->setHorizontalSpacing(4);
    box->addWidget(hcdetail_chengzuo, 0, 0);
    box->addWidget(hcdetail_router, 0, 1);
    box->addWidget(hcdetail_arrow, 0, 2);
    box->addWidget(hcdetail_towards, 0, 3);
    // Grid rows 1 to 5 each hold one detail label across all four columns. Row 0 holds take, line,
    // arrow and terminus side by side.
    for (int r = 1; r <= 5; ++r) {
        QLabel* l = QList<QLabel*>{hcdetail_first_bus, hcdetail_beginend_time, hcdetail_distance, hcdetail_endstation, comments}[r - 1];
        box->addWidget(l, r, 0, 1, 4);
    }
    // Column 3, the terminus, takes the spare width, so the line and arrow keep their sizes.
    box->setColumnStretch(3, 1);
    auto* grid = new QGridLayout(c);
    grid->setContentsMargins(14, 6, 10, 6);
    grid->setHorizontalSpacing(10);
    // The mark sits at the top of column 0, with the joining rule below it in row 1.
    grid->addWidget(iv_comments, 0, 0, Qt::AlignTop);
    grid->addWidget(ll_line, 1, 0, Qt::AlignHCenter);
    // The one-line text and the line box share column 1; the box spans both rows. setRow shows
    // only one of them at a time.
    grid->addWidget(tv_comments, 0, 1);
    grid->addWidget(m_lineBox, 0, 1, 2, 1);
    grid->setColumnStretch(1, 1);
    // Row 1 stretches, so the joining rule runs down the rest of the cell's height.
    grid->setRowStretch(1, 1);
}

int ZhanZhanResultDetailItemViewCell::heightFor(const QVariantMap& row, int width) {
    setRow(row);
    // Line rows are at least 96 pixels high and other rows at least 44.
    const int minimum = text(row, "ListItemType") == QLatin1String("2") ? 96 : 44;
    // setRow runs first so the layout measures this row's texts. The width is at least 1. If the
    // layout reports no height for the width (-1), the minimum wins.
    return std::max(minimum, contentView()->layout()->heightForWidth(std::max(1, width)));
}

void ZhanZhanResultDetailItemViewCell::setRow(const QVariantMap& row) {
    const bool line = text(row, "ListItemType") == QLatin1String("2");
    iv_comments->setImage(markFor(text(row, "iv_comments")));
    // The joining rule is hidden only when ListItemType is "1".
    ll_line->setVisible(text(row, "ListItemType") != QLatin1String("1"));
    tv_comments->setVisible(!line);
    m_lineBox->setVisible(line);
    tv_comments->setText(text(row, "tv_comments"));
    hcdetail_chengzuo->setText(text(row, "ChengZuo"));
    hcdetail_router->setText(text(row, "Route"));
    hcdetail_arrow->setImage(arrowFor(text(row, "UpDownArrow")));
    // The arrow is hidden when the row has no UpDownArrow, so it takes no space.
    hcdetail_arrow->setVisible(!text(row, "UpDownArrow").isEmpty());
    hcdetail_towards->setText(text(row, "Towards"));
    hcdetail_towards->setVisible(!hcdetail_towards->text().isEmpty());
    hcdetail_first_bus->setText(text(row, "FirstBus"));
    // Empty texts are hidden so they add no height. The first/last-bus and distance labels stay
    // visible even when empty.
    hcdetail_first_bus->setVisible(!hcdetail_first_bus->text().isEmpty());
    hcdetail_beginend_time->setText(text(row, "BeginEndTime"));
    hcdetail_distance->setText(text(row, "Distance"));
    hcdetail_endstation->setText(text(row, "EndStation"));
    hcdetail_endstation->setVisible(!hcdetail_endstation->text().isEmpty());
    comments->setText(text(row, "Comments"));
    // Remarks show only when DisplayComments is "1", whatever text Comments holds.
    comments->setVisible(text(row, "DisplayComments") == QLatin1String("1"));
}
