/*
 * Builds one news list row: a bracketed type label, the title to its right, and a 1-pixel divider
 * along the bottom. The parts are created once in the constructor, and resizeEvent places them
 * again for every size.
 */
#include "services/news/NewsItemViewCell.h"

#include "platform/ui/Palette.h"

#include <QResizeEvent>

NewsItemViewCell::NewsItemViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    newsType = new QLabel(this);
    newsType->setObjectName(QStringLiteral("newsType"));
    newsType->setTextFormat(Qt::PlainText);
    newsType->setStyleSheet(QStringLiteral("color:%1; font-size:13px;").arg(ui::palette::css(ui::palette::link)));
    newsTitle = new QLabel(this);
    newsTitle->setObjectName(QStringLiteral("newsTitle"));
    newsTitle->setTextFormat(Qt::PlainText);
    newsTitle->setStyleSheet(QStringLiteral("color:%1; font-size:15px;").arg(ui::palette::css(ui::palette::primaryText)));
    diverImage = new QWidget(this);
    diverImage->setObjectName(QStringLiteral("diverImage"));
    diverImage->setStyleSheet(QStringLiteral("background:#E0E0E0;"));
    diverImage->setAttribute(Qt::WA_StyledBackground);
}

void NewsItemViewCell::resizeEvent(QResizeEvent* event) {
    UITableViewCell::resizeEvent(event);
    const int w = width();
    // An empty type takes no width, so the title starts at x 12. Otherwise the type gets its size
    // hint plus a 6-pixel gap. Example: a hint of 40 gives 46, and the title starts at 58 and is w
    // − 70 wide.
    const int typeWidth = newsType->text().isEmpty() ? 0 : newsType->sizeHint().width() + 6;
    newsType->setGeometry(12, 0, typeWidth, height() - 1);
    newsTitle->setGeometry(12 + typeWidth, 0, w - 24 - typeWidth, height() - 1);
    // The divider is inset 12 on the left and runs to the right edge; both labels stop one pixel
    // above it.
    diverImage->setGeometry(12, height() - 1, w - 12, 1);
}
