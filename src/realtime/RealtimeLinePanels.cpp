/*
 * Builds the widget trees of the two line-screen panels from layouts, and parents every child to
 * its panel so it is deleted with it. The info panel has a stretching first/last-stop row with the
 * direction button, a row of times, and a comment line. The tips panel puts two identical vehicle
 * boxes from makeTipBox and a centred note label side by side with equal stretch. Which of these
 * is visible, and every text except the fixed plan caption, is left to the screen.
 */
#include "realtime/RealtimeLinePanels.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"

#include "platform/ui/UIButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// One vehicle's box: number, where, when, stops and distance.
QWidget* makeTipBox(QWidget* parent, const char* name, QPointer<QLabel>* labels, const char* const* names) {
    // labels and names must each hold at least four entries. Each created label is written back
    // through labels, so the caller can keep pointers to it.
    auto* box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 6, 6, 6);
    column->setSpacing(1);
    // Entry i of sizes and colours styles label i, top to bottom.
    const qreal sizes[] = {13, 11, 12, 11};
    const QColor colours[] = {ui::palette::primaryText, ui::palette::secondaryText, ui::palette::arrival,
                              ui::palette::hintText};
    for (int i = 0; i < 4; ++i) {
        labels[i] = ui::makeLabel(box, names[i], sizes[i], colours[i]);
        column->addWidget(labels[i]);
    }
    return box;
}

}  // namespace

RealtimeInfoPanel::RealtimeInfoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("infoUIView"));
    fromtoLabel = ui::makeLabel(this, "fromtoLabel", 15, ui::palette::primaryText);
    startEndLabel = ui::makeLabel(this, "startEndLabel", 12, ui::palette::secondaryText);
    planTextLabel = ui::makeLabel(this, "planTextLabel", 12, ui::palette::secondaryText);
    planTextLabel->setText(QStringLiteral("计划发车"));
    planLabel = ui::makeLabel(this, "planLabel", 12, ui::palette::accent);
    commonLabel = ui::makeLabel(this, "commonLabel", 11, ui::palette::hintText);
    // Only created here; whoever owns the panel connects its click.
    changeDirectionButton = new UIButton(QStringLiteral("换向"), this);
    changeDirectionButton->setObjectName(QStringLiteral("changeDirectionButton"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(14, 8, 14, 6);
    rows->setSpacing(3);
    auto* top = new QHBoxLayout();
    // Stretch 1 lets the stop text take the spare width while the button keeps its size.
    top->addWidget(fromtoLabel, 1);
    top->addWidget(changeDirectionButton);
    auto* middle = new QHBoxLayout();
    middle->addWidget(startEndLabel);
    middle->addSpacing(12);
    middle->addWidget(planTextLabel);
    middle->addWidget(planLabel, 1);
    rows->addLayout(top);
    rows->addLayout(middle);
    rows->addWidget(commonLabel);
}

RealtimeTipsPanel::RealtimeTipsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tipsView"));
    // Without autofill the Window colour set below would not be painted behind the children.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF7, 0xF7, 0xF7));
    setPalette(pal);
    static const char* const names1[] = {"tips1Label1", "tips1Label2", "tips1Label3", "tips1Label4"};
    static const char* const names2[] = {"tips2Label1", "tips2Label2", "tips2Label3", "tips2Label4"};
    // Temporary arrays that makeTipBox fills; they are then copied into the named members.
    QPointer<QLabel> labels1[4], labels2[4];
    tips1View = makeTipBox(this, "tips1View", labels1, names1);
    tips2View = makeTipBox(this, "tips2View", labels2, names2);
    tips1Label1 = labels1[0], tips1Label2 = labels1[1], tips1Label3 = labels1[2], tips1Label4 = labels1[3];
    tips2Label1 = labels2[0], tips2Label2 = labels2[1], tips2Label3 = labels2[2], tips2Label4 = labels2[3];
    tipsNoneLabel1 = ui::makeLabel(this, "tipsNoneLabel1", 13, ui::palette::hintText);
    tipsNoneLabel1->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tips1View, 1);
    row->addWidget(tips2View, 1);
    // Equal stretch gives each of the three a third of the row, whichever ones the screen shows.
    row->addWidget(tipsNoneLabel1, 1);
}
