/*
 * Builds the row for one plan line: six labels and a live-arrival switch, laid out in a grid on
 * the cell's content view, with the switch starting on. The row's height comes from that grid's
 * height-for-width. Wrapped texts can make the row taller, but it never reports less than kHeight.
 */
#include "query/StationItemViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UISwitch.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

StationItemViewCell::StationItemViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    fanganIndex = ui::makeLabel(c, "fanganIndex", ui::fonts::rowCaption, ui::palette::tertiaryText);
    routeLabel = ui::makeLabel(c, "routeLabel", 14, ui::palette::accent);
    startEndLabel = ui::makeLabel(c, "startEndLabel", ui::fonts::rowCaption, ui::palette::tertiaryText);
    nearLabel = ui::makeLabel(c, "nearLabel", ui::fonts::rowDetail, ui::palette::arrival);
    nextLabel = ui::makeLabel(c, "nextLabel", ui::fonts::rowDetail, ui::palette::secondaryText);
    commentsLabel = ui::makeLabel(c, "commentsLabel", ui::fonts::rowNote, ui::palette::tertiaryText);
    // Plain text shows names and remarks exactly as typed, even when they look like markup. Word
    // wrap lets heightForWidth grow the row instead of clipping the text. fanganIndex is not in
    // this list, so it stays unwrapped.
    for (QLabel* l : {routeLabel, startEndLabel, nearLabel, nextLabel, commentsLabel}) {
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
    }
    switchButton = new UISwitch(c);
    switchButton->setObjectName(QStringLiteral("switchButton"));
    auto* grid = new QGridLayout(c);
    grid->setContentsMargins(28, 6, 10, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->addWidget(fanganIndex, 0, 0, Qt::AlignTop);
    grid->addWidget(routeLabel, 0, 1, 1, 2);
    // The switch spans rows 0 and 1 in column 3. The route and arrival texts therefore get only
    // columns 1 and 2, while the start/end and remarks rows below reach across columns 1 to 3.
    grid->addWidget(switchButton, 0, 3, 2, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(nearLabel, 1, 1, 1, 2);
    grid->addWidget(nextLabel, 2, 1, 1, 2);
    grid->addWidget(startEndLabel, 3, 1, 1, 3);
    grid->addWidget(commentsLabel, 4, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    // Stretching the empty row 5 puts any spare height below the texts, so they stay at the top
    // when the row is taller than they need.
    grid->setRowStretch(5, 1);
    setSwitchedOn(true);
}

void StationItemViewCell::setSwitchedOn(bool on) {
    switchButton->setOn(on);
}

int StationItemViewCell::heightForWidth(int width) const {
    // The width is clamped to at least 1 before the layout is asked. For example, at width 0 the
    // layout is asked for width 1; if it answers 60, the row still reports 74.
    return std::max(kHeight, contentView()->layout()->heightForWidth(std::max(1, width)));
}
