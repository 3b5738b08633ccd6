/*
 * Builds the history row's widgets once per cell and refills them through setEntry, so a reused
 * cell only changes its picture and its text.
 */
#include "query/HistoryItemViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIImageView.h"

#include <QHBoxLayout>
#include <QLabel>

HistoryItemViewCell::HistoryItemViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    historyTypeImage = new UIImageView(c);
    historyTypeImage->setObjectName(QStringLiteral("historyTypeImage"));
    historyTypeImage->setFixedSize(22, 22);
    historyTypeImage->setScaledContents(true);
    historyTextLabel = ui::makeLabel(c, "historyTextLabel", 14, ui::palette::primaryText);
    // Plain text, so an entry's text is shown exactly as stored and is never read as rich text.
    historyTextLabel->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(c);
    row->setContentsMargins(14, 0, 10, 0);
    row->setSpacing(10);
    row->addWidget(historyTypeImage);
    row->addWidget(historyTextLabel, 1);
}

void HistoryItemViewCell::setEntry(const QString& imageName, const QString& text) {
    historyTypeImage->setImageNamed(imageName);
    historyTextLabel->setText(text);
}
