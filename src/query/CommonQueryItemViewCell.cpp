/*
 * Builds one search result row. A 26-pixel picture spans both grid rows on the left, and on the
 * right the name sits above a smaller second line in a stretching column. setItem fills all three
 * and hides the second line when it is empty.
 */
#include "query/CommonQueryItemViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIImageView.h"

#include <QGridLayout>
#include <QLabel>

CommonQueryItemViewCell::CommonQueryItemViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    tipsTypeImage = new UIImageView(c);
    tipsTypeImage->setObjectName(QStringLiteral("tipsTypeImage"));
    tipsTypeImage->setFixedSize(26, 26);
    tipsTypeImage->setScaledContents(true);
    displayLabel = ui::makeLabel(c, "displayLabel", 16, ui::palette::primaryText);
    // Plain text, so a name is always shown as written and never taken as rich-text markup.
    displayLabel->setTextFormat(Qt::PlainText);
    addressLabel = ui::makeLabel(c, "addressLabel", ui::fonts::rowCaption, ui::palette::tertiaryText);
    addressLabel->setTextFormat(Qt::PlainText);
    auto* grid = new QGridLayout(c);
    grid->setContentsMargins(14, 8, 10, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    // The row span of 2 keeps the picture vertically centred against both text lines together.
    grid->addWidget(tipsTypeImage, 0, 0, 2, 1, Qt::AlignVCenter);
    grid->addWidget(displayLabel, 0, 1);
    grid->addWidget(addressLabel, 1, 1);
    // Only the text column takes any extra width; the picture column stays at the picture's size.
    grid->setColumnStretch(1, 1);
}

void CommonQueryItemViewCell::setItem(const QString& imageName, const QString& name, const QString& second) {
    tipsTypeImage->setImageNamed(imageName);
    displayLabel->setText(name);
    addressLabel->setText(second);
    addressLabel->setVisible(!second.isEmpty());
}
