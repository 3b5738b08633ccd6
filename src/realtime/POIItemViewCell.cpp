#include "realtime/POIItemViewCell.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

#include <QLabel>

namespace {
QLabel* makeLabel(QWidget* parent, const char* name, int pixelSize, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

UIButton* makeButton(QWidget* parent, const char* name, const QString& title) {
    auto* button = new UIButton(title, parent);
    button->setObjectName(QLatin1String(name));
    QFont f = button->font();
    f.setPixelSize(12);
    button->setFont(f);
    return button;
}
}  // namespace

POIItemViewCell::POIItemViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* content = contentView();
    indexImageView = new UIImageView(content);
    indexImageView->setObjectName(QStringLiteral("indexImageView"));
    indexImageView->setAlignment(Qt::AlignCenter);
    nameLabel = makeLabel(content, "nameLabel", 15, QColor(0x33, 0x33, 0x33));
    addressLabel = makeLabel(content, "addressLabel", 12, QColor(0x88, 0x88, 0x88));
    distanceLabel = makeLabel(content, "distanceLabel", 12, QColor(0xFF, 0x8A, 0x00));
    setStartPoint = makeButton(content, "setStartPoint", QStringLiteral("设为起点"));
    setEndPoint = makeButton(content, "setEndPoint", QStringLiteral("设为终点"));
    awakeFromNib();
    layoutParts();
}

void POIItemViewCell::awakeFromNib() {
    const QString style = QStringLiteral(
        "QPushButton { border-radius: 3px; border: 1px solid %1; color: %1; background: white; padding: 2px 6px; }");
    setStartPoint->setStyleSheet(style.arg(QStringLiteral("#2DB84C")));
    setEndPoint->setStyleSheet(style.arg(QStringLiteral("#F08A24")));
}

void POIItemViewCell::showPlace(const AMapPOI& poi, int row) {
    constexpr int kNumbered = 10;
    QString image = row + 1 <= kNumbered ? QStringLiteral("icon_mark%1").arg(row + 1) : QStringLiteral("icon_mark_pt");
    if (!UIImage::exists(image)) image = QStringLiteral("icon_mark");
    indexImageView->setImageNamed(image);
    nameLabel->setText(poi.name);
    addressLabel->setText(poi.address);
    distanceLabel->setText(QStringLiteral("距离%1米").arg(poi.distance));
    setStartPoint->setTag(row);
    setEndPoint->setTag(row);
}

void POIItemViewCell::resizeEvent(QResizeEvent* event) {
    UITableViewCell::resizeEvent(event);
    layoutParts();
}

void POIItemViewCell::layoutParts() {
    const int w = contentView()->width() > 0 ? contentView()->width() : 375;
    indexImageView->setGeometry(10, 14, 26, 32);
    nameLabel->setGeometry(46, 10, w - 46 - 86, 22);
    addressLabel->setGeometry(46, 34, w - 46 - 86, 18);
    distanceLabel->setGeometry(46, 56, w - 46 - 86, 18);
    setStartPoint->setGeometry(w - 80, 12, 70, 26);
    setEndPoint->setGeometry(w - 80, 46, 70, 26);
}
