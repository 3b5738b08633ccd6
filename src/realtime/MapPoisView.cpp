/*
 * Builds the place list: a header holding the search address label and a back button, above the
 * place table, which takes the rest of the height. The map screen fills the label and the table
 * itself; this widget only forwards the button press as backTapped.
 */
#include "realtime/MapPoisView.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UITableView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

MapPoisView::MapPoisView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("poisView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 8, 8);
    addressForResultLabel = new QLabel(header);
    addressForResultLabel->setObjectName(QStringLiteral("addressForResultLabel"));
    QFont f = addressForResultLabel->font();
    f.setPixelSize(14);
    addressForResultLabel->setFont(f);
    poisBackToMapButton = new UIButton(QStringLiteral("返回地图"), header);
    poisBackToMapButton->setObjectName(QStringLiteral("poisBackToMapButton"));
    // Stretch factor 1 gives the label all the spare width and leaves the button at its natural
    // size.
    row->addWidget(addressForResultLabel, 1);
    row->addWidget(poisBackToMapButton);
    column->addWidget(header);
    poisTable = new UITableView(this);
    poisTable->setObjectName(QStringLiteral("poisTable"));
    column->addWidget(poisTable, 1);
    connect(poisBackToMapButton, &QPushButton::clicked, this, &MapPoisView::backTapped);
}

// Fills the whole widget white on each paint, so any area its children leave uncovered is opaque.
void MapPoisView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
