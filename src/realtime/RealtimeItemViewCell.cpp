/*
 * Builds one stop of a live bus-line list: a vertical line through a stop circle holding the order
 * number, the stop name, and counts of buses at and coming to the stop. When expanded, the row
 * grows taller and shows four action buttons below. Pictures come from named images when
 * installed, otherwise from drawings made once and cached. setExpanded, setLineEnds and
 * setBusCounts store state that layoutParts combines; layoutParts also runs on resize and after a
 * button font change, and re-measures button titles only then.
 */
#include "realtime/RealtimeItemViewCell.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>

namespace {

const QColor kLineColour = ui::palette::accent;
const QColor kBusColour = ui::palette::arrival;
constexpr int kLineX = 62;
constexpr int kCircle = 18;
constexpr int kButtonGap = 6;
constexpr int kButtonPadding = 16;   // the button's frame and margins around its title
constexpr int kIconGap = 4;          // between a button's picture and its title

// Scaled contents let the 2×2 solid pixmaps stretch into lines of any size.
UIImageView* makeImage(QWidget* parent, const char* name) {
    auto* image = new UIImageView(parent);
    image->setObjectName(QLatin1String(name));
    image->setScaledContents(true);
    return image;
}

// A named picture, or a plain drawing of the same role when the picture is not installed.
// Nothing is done when the view already shows it (rows are refreshed on every reply).
void showPicture(UIImageView* view, const QString& name, QPixmap (*fallback)()) {
    if (UIImage::exists(name)) {
        if (view->imageName() != name) view->setImageNamed(name);
        return;
    }
    const QPixmap drawn = fallback();
    // Sets the drawing when the view shows a named image or a different pixmap; cached drawings
    // keep one cacheKey, so an unchanged fallback is not set again.
    if (!view->imageName().isEmpty() || view->pixmap().cacheKey() != drawn.cacheKey()) view->setImage(drawn);
}

// A drawing made once and then taken from the pixmap cache.
QPixmap cached(const QString& key, QPixmap (*draw)()) {
    QPixmap p;
    if (!QPixmapCache::find(key, &p)) {
        p = draw();
        // If the cache has evicted the drawing, the next call draws and stores it again.
        QPixmapCache::insert(key, p);
    }
    return p;
}

QPixmap solid(const QColor& colour) {
    // A 2×2 fill that image views stretch into lines and dividers.
    QPixmap p(2, 2);
    p.fill(colour);
    return p;
}

QPixmap circle(const QColor& colour, bool filled) {
    QPixmap p(kCircle * 2, kCircle * 2);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 3));
    painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::white));
    // Inset by 2 so the 3-pixel pen stays inside the 36×36 pixmap.
    painter.drawEllipse(QRectF(2, 2, kCircle * 2 - 4, kCircle * 2 - 4));
    return p;
}

QPixmap busMark() {
    QPixmap p(32, 24);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBusColour);
    painter.drawRoundedRect(QRectF(2, 2, 28, 16), 4, 4);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(6, 5, 8, 6));
    painter.drawRect(QRectF(17, 5, 8, 6));
    painter.setBrush(QColor(0x55, 0x55, 0x55));
    painter.drawEllipse(QRectF(6, 16, 6, 6));
    painter.drawEllipse(QRectF(20, 16, 6, 6));
    return p;
}

QPixmap openCircle() {
    // Open and filled circles use separate cache keys.
    return cached(QStringLiteral("RealtimeItemViewCell/open"), [] { return circle(kLineColour, false); });
}
QPixmap filledCircle() {
    return cached(QStringLiteral("RealtimeItemViewCell/filled"), [] { return circle(kLineColour, true); });
}
QPixmap busPicture() { return cached(QStringLiteral("RealtimeItemViewCell/bus"), busMark); }

}  // namespace

RealtimeItemViewCell::RealtimeItemViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    QWidget* c = contentView();
    upLine = makeImage(c, "upLine");
    downLine = makeImage(c, "downLine");
    shuxian1 = makeImage(c, "shuxian1");
    shuxian2 = makeImage(c, "shuxian2");
    // The line pieces and the expanded row's side bar are all solid line colour.
    for (UIImageView* line : {upLine, downLine, shuxian1}) line->setImage(solid(kLineColour));
    shuxian2->setImage(solid(kLineColour));
    orderImage = makeImage(c, "orderImage");
    orderLabel = ui::makeLabel(c, "orderLabel", 8, kLineColour);
    orderLabel->setAlignment(Qt::AlignCenter);
    stationNameLabel = ui::makeLabel(c, "stationNameLabel", 14, ui::palette::primaryText);
    reachImage = makeImage(c, "reachImage");
    comingImage = makeImage(c, "comingImage");
    // Both bus pictures fall back to the same drawing.
    showPicture(reachImage, QStringLiteral("bus_arrived"), busPicture);
    showPicture(comingImage, QStringLiteral("bus"), busPicture);
    reachLabel = ui::makeLabel(c, "reachLabel", 9, kBusColour);
    comingLabel = ui::makeLabel(c, "comingLabel", 9, kBusColour);
    diverImage = makeImage(c, "diverImage");
    diverImage->setImage(solid(ui::palette::divider));
    searchButton = ui::makeButton(c, "searchButton", QStringLiteral("查询"), 11);
    stationButton = ui::makeButton(c, "stationButton", QStringLiteral("经过线路"), 11);
    goToMapButton = ui::makeButton(c, "goToMapButton", QStringLiteral("地图"), 11);
    favButton = ui::makeButton(c, "favButton", QStringLiteral("关注"), 11);
    // The cell watches the buttons so a font change re-measures their titles.
    for (UIButton* b : {searchButton, stationButton, goToMapButton, favButton}) b->installEventFilter(this);
    // The labels are transparent (the cell base): the order number lies over the stop circle
    // and the bus counts over the line.
    setSelectionStyle(SelectionStyle::None);
    // Starts collapsed with no buses; the constructor's own layout call follows.
    setExpanded(false);
    setBusCounts(0, 0);
    layoutParts();
}

void RealtimeItemViewCell::setExpanded(bool expanded) {
    m_expanded = expanded;
    // The buttons and the extra line segment show only when expanded.
    for (QWidget* w : std::initializer_list<QWidget*>{searchButton, stationButton, goToMapButton, favButton, shuxian1})
        w->setVisible(expanded);
    shuxian2->setVisible(expanded);
    const QString order = expanded ? QStringLiteral("busstation_waiting") : QStringLiteral("normal_station");
    // Filled circle when expanded, open circle when not.
    showPicture(orderImage, order, expanded ? filledCircle : openCircle);
    QPalette pal = orderLabel->palette();
    // White number on the filled circle, line colour on the open one.
    pal.setColor(QPalette::WindowText, expanded ? Qt::white : kLineColour);
    orderLabel->setPalette(pal);
    layoutParts();
}

void RealtimeItemViewCell::setLineEnds(bool first, bool last) {
    m_first = first;
    m_last = last;
    upLine->setVisible(!first);
    // The line below the circle is hidden only for a collapsed last stop.
    downLine->setVisible(!last || m_expanded);
    layoutParts();
}

void RealtimeItemViewCell::setBusCounts(int arrived, int coming) {
    reachImage->setVisible(arrived > 0);
    reachLabel->setVisible(arrived > 0);
    // E.g. 2 arrived shows "2辆"; zero hides both the picture and the text.
    reachLabel->setText(arrived > 0 ? QString::asprintf("%d辆", arrived) : QString());
    comingImage->setVisible(coming > 0);
    comingLabel->setVisible(coming > 0);
    comingLabel->setText(coming > 0 ? QString::asprintf("%d辆", coming) : QString());
}

void RealtimeItemViewCell::setRow(int row) {
    // Each button carries the row as its tag, so its handler knows the stop.
    for (UIButton* b : {searchButton, stationButton, goToMapButton, favButton}) b->setTag(row);
}

void RealtimeItemViewCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    // Bus counts and the follow state are reset; expansion is not reset here.
    setBusCounts(0, 0);
    favButton->setSelected(false);
}

void RealtimeItemViewCell::resizeEvent(QResizeEvent* event) {
    UITableViewCell::resizeEvent(event);
    layoutParts();
}

bool RealtimeItemViewCell::eventFilter(QObject* watched, QEvent* event) {
    // A new font changes the title widths, so they are measured again before laying out.
    if (event->type() == QEvent::FontChange) {
        m_titlesMeasured = false;
        layoutParts();
    }
    return UITableViewCell::eventFilter(watched, event);
}

void RealtimeItemViewCell::layoutParts() {
    const int w = contentView()->width() > 0 ? contentView()->width() : 375;
    // The top part is always kRowHeight high; an expanded row adds the button strip below it.
    const int top = kRowHeight;
    const int h = m_expanded ? kSelectedRowHeight : kRowHeight;
    const int cy = top / 2;
    // The upper line runs from the row's top to the circle's top edge. The lower line runs from
    // the circle's bottom to the end of the top part, or to the end of the whole row when
    // expanded.
    upLine->setGeometry(kLineX - 1, 0, 3, cy - kCircle / 2);
    downLine->setGeometry(kLineX - 1, cy + kCircle / 2, 3, (m_expanded ? h : top) - cy - kCircle / 2);
    downLine->setVisible(!m_last || m_expanded);
    shuxian1->setGeometry(kLineX - 1, top, 3, h - top);
    // shuxian1 runs the line through the button strip, but not after the last stop.
    shuxian1->setVisible(m_expanded && !m_last);
    shuxian2->setGeometry(0, 0, 4, h);
    orderImage->setGeometry(kLineX - kCircle / 2, cy - kCircle / 2, kCircle, kCircle);
    orderLabel->setGeometry(orderImage->geometry());
    comingImage->setGeometry(8, 0, 24, 16);
    comingLabel->setGeometry(34, 0, 24, 16);
    reachImage->setGeometry(8, cy - 8, 24, 16);
    reachLabel->setGeometry(34, cy - 8, 24, 16);
    stationNameLabel->setGeometry(kLineX + 20, 0, w - kLineX - 28, top);
    diverImage->setGeometry(kLineX + 20, h - 1, w - kLineX - 20, 1);
    // Each button as wide as its picture and title need (the follow button as its longer one), the rest
    // of the width shared out.
    const std::array<UIButton*, 4> buttons{searchButton, stationButton, goToMapButton, favButton};
    if (!m_titlesMeasured) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // The follow button is measured with 取消关注, so its width fits that title as well as its
            // shorter one.
            const QString title = buttons[i] == favButton ? QStringLiteral("取消关注") : buttons[i]->text();
            m_titleWidths[i] = buttons[i]->fontMetrics().horizontalAdvance(title);
        }
        m_titlesMeasured = true;
    }
    std::array<int, 4> needs{};
    int needed = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        UIButton* b = buttons[i];
        // The follow button always reserves room for its picture; the others only when they have
        // an icon.
        const int icon = b == favButton || !b->icon().isNull() ? b->iconSize().width() + kIconGap : 0;   // its star
        needs[i] = m_titleWidths[i] + icon + kButtonPadding;
        needed += needs[i];
    }
    const int count = static_cast<int>(buttons.size());
    // The spare width is shared equally and never goes negative. E.g. w 375 leaves 375 − 62 − 28 −
    // 18 = 267; with 200 needed, each button gets (267 − 200) / 4 = 16 more.
    const int spare = std::max(0, w - kLineX - 28 - kButtonGap * (count - 1) - needed) / count;
    int x = kLineX + 20;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Buttons start under the stop name at x 82, 4 below the top part, and stop 8 above the
        // row's bottom edge.
        buttons[i]->setGeometry(x, top + 4, needs[i] + spare, h - top - 12);
        x += needs[i] + spare + kButtonGap;
    }
}
