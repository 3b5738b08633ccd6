/*
 * Builds one row of the plan list as a vertical stack of label rows, and shows either the
 * single-line row or the two change rows depending on whether the plan's Transfer has transferType
 * 1. setRow sets every label from the row dictionary on each call, so a reused cell carries no
 * text over from the plan it showed before. heightForWidth asks the content layout, so it measures
 * whatever texts were set last; the list screen relies on this with a hidden cell it refills
 * before each measurement.
 */
#include "query/ZhanZhanResultItemViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "protocol/Transfer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QColor kText = ui::palette::primaryText;
const QColor kGrey = ui::palette::tertiaryText;
const QColor kLine = ui::palette::accent;
const QColor kWarn = ui::palette::endMark;

// Labels side by side; the last takes the rest of the width and wraps (unless it is a mark).
QWidget* rowOf(QWidget* parent, const QList<QLabel*>& labels, bool lastWraps = true) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    for (QLabel* l : labels) {
        l->setParent(w);
        // Plain text, so a station or line name from the data is never read as rich-text markup.
        l->setTextFormat(Qt::PlainText);
        h->addWidget(l, 0, Qt::AlignTop);
    }
    if (!lastWraps) {
        h->addStretch(1);
        return w;
    }
    labels.last()->setWordWrap(true);
    h->setStretchFactor(labels.last(), 1);
    return w;
}

// A missing key gives an invalid QVariant, which becomes an empty string, so an absent field
// simply leaves its label blank.
QString text(const QVariantMap& row, const char* key) { return row.value(QLatin1String(key)).toString(); }
}  // namespace

ZhanZhanResultItemViewCell::ZhanZhanResultItemViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    fanganIndex = ui::makeLabel(c, "fanganIndex", ui::fonts::rowTitle, kText);
    QFont bold = fanganIndex->font();
    bold.setBold(true);
    fanganIndex->setFont(bold);
    tip_icon = ui::makeLabel(c, "tip_icon", ui::fonts::rowNote, Qt::white);
    // The "推荐" badge: white text on the arrival colour with rounded corners. setRow shows it only
    // for the best plan.
    tip_icon->setStyleSheet(QStringLiteral("background:%1; border-radius:3px; padding:1px 4px;").arg(ui::palette::css(ui::palette::arrival)));
    startWalk = ui::makeLabel(c, "startWalk", ui::fonts::rowDetail, kGrey);
    startStation = ui::makeLabel(c, "startStation", ui::fonts::rowDetail, kText);
    zd_chengzuo_tip = ui::makeLabel(c, "zd_chengzuo_tip", ui::fonts::rowDetail, kGrey);
    zd_route = ui::makeLabel(c, "zd_route", 14, kLine);
    hc_chengzuo_tip = ui::makeLabel(c, "hc_chengzuo_tip", ui::fonts::rowDetail, kGrey);
    hc_start_route = ui::makeLabel(c, "hc_start_route", 14, kLine);
    hc_dao_tip = ui::makeLabel(c, "hc_dao_tip", ui::fonts::rowDetail, kGrey);
    hc_station = ui::makeLabel(c, "hc_station", ui::fonts::rowDetail, kText);
    hc_tip = ui::makeLabel(c, "hc_tip", ui::fonts::rowDetail, kGrey);
    hc_end_route = ui::makeLabel(c, "hc_end_route", 14, kLine);
    route_list_stations = ui::makeLabel(c, "route_list_stations", ui::fonts::rowCaption, kGrey);
    route_list_use_time = ui::makeLabel(c, "route_list_use_time", ui::fonts::rowCaption, kGrey);
    route_list_distance = ui::makeLabel(c, "route_list_distance", ui::fonts::rowCaption, kGrey);
    route_list_walk = ui::makeLabel(c, "route_list_walk", ui::fonts::rowCaption, kGrey);
    tipPassTimeLabel = ui::makeLabel(c, "tipPassTimeLabel", ui::fonts::rowCaption, kWarn);
    tipPassTimeLabel->setWordWrap(true);

    // The stack from top to bottom: the plan number and badge, the walk to the first stop, the
    // line rows, the two rows of figures, and the warning.
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(14, 8, 10, 8);
    v->setSpacing(4);
    v->addWidget(rowOf(c, {fanganIndex, tip_icon}, false));
    v->addWidget(rowOf(c, {startWalk, startStation}));
    m_directLine = rowOf(c, {zd_chengzuo_tip, zd_route});
    m_changeLine = rowOf(c, {hc_chengzuo_tip, hc_start_route, hc_dao_tip, hc_station});
    m_secondLine = rowOf(c, {hc_tip, hc_end_route});
    v->addWidget(m_directLine);
    v->addWidget(m_changeLine);
    v->addWidget(m_secondLine);
    // The figures use 12 px between their two labels, wider than the default 2 px from rowOf, so
    // the side-by-side captions stay apart.
    for (auto* figures : {rowOf(c, {route_list_stations, route_list_use_time}), rowOf(c, {route_list_distance, route_list_walk})}) {
        figures->layout()->setSpacing(12);
        v->addWidget(figures);
    }
    v->addWidget(tipPassTimeLabel);
    // The final stretch keeps the rows at the top when the cell is given more height than it
    // needs.
    v->addStretch(1);
}

int ZhanZhanResultItemViewCell::heightForWidth(int width) const {
    // The width is clamped to at least 1, so a viewport that has not been laid out yet (width 0)
    // asks for the height at width 1 and never passes zero or a negative width to the layout.
    return contentView()->layout()->heightForWidth(std::max(1, width));
}

void ZhanZhanResultItemViewCell::setRow(const QVariantMap& row, bool best) {
    // transferType 1 is a plan with a change of line. It shows the two change rows and hides the
    // single-line row. Any other value does the reverse.
    const bool change = row.value(QStringLiteral("TransferVector")).value<Transfer>().transferType == 1;
    fanganIndex->setText(QStringLiteral("方案%1：").arg(text(row, "FangAnNumber")));
    tip_icon->setText(QStringLiteral("推荐"));
    tip_icon->setVisible(best);
    startWalk->setText(text(row, "startwalk"));
    startStation->setText(text(row, "startstation"));
    m_directLine->setVisible(!change);
    m_changeLine->setVisible(change);
    m_secondLine->setVisible(change);
    zd_chengzuo_tip->setText(text(row, "zd_chengzuo_tip"));
    zd_route->setText(text(row, "zd_route"));
    hc_chengzuo_tip->setText(text(row, "hc_chengzuo_tip"));
    hc_start_route->setText(text(row, "hc_start_route"));
    hc_dao_tip->setText(text(row, "hc_dao_tip"));
    const QString station1 = text(row, "hc_station1"), station2 = text(row, "hc_station2");
    const qint64 walk = row.value(QStringLiteral("hcStations_distance")).toLongLong();
    // Only the first station is shown when both names match or the second is empty. Otherwise, for
    // example, station1 "A", station2 "B" and a walk of 120 give "A 下车，步行约120米在 B".
    hc_station->setText(station1 == station2 || station2.isEmpty()
                            ? station1
                            : QStringLiteral("%1 下车，步行约%2米在 %3").arg(station1).arg(walk).arg(station2));
    hc_tip->setText(text(row, "hc_tip"));
    hc_end_route->setText(text(row, "hc_end_route"));
    route_list_stations->setText(QStringLiteral("途经%1个站点").arg(row.value(QStringLiteral("max_stations")).toLongLong()));
    route_list_use_time->setText(text(row, "max_bus_time"));
    route_list_distance->setText(text(row, "max_station_distance"));
    route_list_walk->setText(text(row, "max_walk_distance"));
    tipPassTimeLabel->setText(text(row, "tip_pass_time"));
    // An empty warning is hidden so it takes no height in the layout or in heightForWidth.
    tipPassTimeLabel->setVisible(!tipPassTimeLabel->text().isEmpty());
}
