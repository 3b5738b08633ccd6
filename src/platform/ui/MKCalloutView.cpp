/*
 * Builds and draws the callout bubble: a bold title and a smaller subtitle stacked beside an
 * optional flat button, above a tip that points down. setContent sizes the widget to its texts.
 * placeTip then positions the widget from that size and stores the tip's x for paintEvent, so
 * setContent must run first. A click on the button is passed on as rightButtonTapped.
 */
#include "platform/ui/MKCalloutView.h"

#include "platform/ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kTipHeight = 8;
constexpr int kRadius = 6;
constexpr int kEdgeGap = 4;   // between the bubble and the parent's sides
}

MKCalloutView::MKCalloutView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calloutView"));
    // Only the painted path is filled, so the corners and the area on either side of the tip stay
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    // The bottom margin adds kTipHeight so the labels and the button stay inside the bubble, above
    // the strip the tip is drawn in.
    row->setContentsMargins(10, 6, 6, 6 + kTipHeight);
    row->setSpacing(6);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("calloutTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPixelSize(14);
    m_title->setFont(bold);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("calloutSubtitle"));
    QFont small = m_subtitle->font();
    small.setPixelSize(12);
    m_subtitle->setFont(small);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(ui::palette::css(ui::palette::secondaryText)));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_button = new QPushButton(QStringLiteral("›"), this);
    m_button->setObjectName(QStringLiteral("calloutButton"));
    m_button->setFixedSize(28, 28);
    m_button->setFlat(true);
    m_button->setStyleSheet(QStringLiteral("QPushButton { color: #2E7CF6; font-size: 20px; border: none; }"));
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &MKCalloutView::rightButtonTapped);
    // The widget stays hidden until a caller places and shows it.
    hide();
}

void MKCalloutView::setContent(const QString& title, const QString& subtitle, bool rightButton) {
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_button->setVisible(rightButton);
    const QFontMetrics fm(m_title->font());
    const QFontMetrics sm(m_subtitle->font());
    const int textWidth = std::max(fm.horizontalAdvance(title), subtitle.isEmpty() ? 0 : sm.horizontalAdvance(subtitle));
    // The width is the wider text plus 16 for the side margins, 34 for the button and its spacing,
    // and 4 spare, capped at kMaxWidth; e.g. title 100 px, subtitle 80 px, button shown: min(250,
    // 154) = 154.
    const int width = std::min(kMaxWidth, textWidth + 16 + (rightButton ? 34 : 0) + 4);
    // The labels get the width less margins and button, here 154 - 50 = 104, so long texts are cut
    // short rather than widening the bubble.
    m_title->setMaximumWidth(width - 16 - (rightButton ? 34 : 0));
    m_subtitle->setMaximumWidth(m_title->maximumWidth());
    // 12 is the top and bottom margins; a subtitle adds its line height plus the 1 px spacing
    // between the labels.
    const int height = 12 + fm.height() + (subtitle.isEmpty() ? 0 : sm.height() + 1) + kTipHeight;
    // The minimum height of 48 fits the 28 px button with its margins and the tip.
    resize(std::max(width, 60), std::max(height, 28 + 12 + kTipHeight));
}

QString MKCalloutView::title() const { return m_title->text(); }
QString MKCalloutView::subtitle() const { return m_subtitle->text(); }

void MKCalloutView::placeTip(const QPoint& tip) {
    int x = tip.x() - width() / 2;
    if (const QWidget* parent = parentWidget())
        x = std::max(kEdgeGap, std::min(x, parent->width() - width() - kEdgeGap));
    // The tip stays on the bubble's straight bottom edge, off its rounded corners.
    const int inset = kRadius + kTipHeight;
    // Example: tip.x 20, width 154, parent width 400: x clamps to 4, and m_tipX = clamp(16, 14,
    // 140) = 16, so the tip still points at x 20.
    m_tipX = std::clamp(tip.x() - x, inset, std::max(inset, width() - inset));
    move(x, tip.y() - height());
    update();
}

void MKCalloutView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on pixel centres; the box leaves the bottom
    // kTipHeight rows to the tip.
    const QRectF box(0.5, 0.5, width() - 1.0, height() - kTipHeight - 1.0);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    QPainterPath tip;
    const double cx = m_tipX;
    // The tip's base starts one pixel inside the box, so the union joins the two shapes without a
    // seam in the outline.
    tip.moveTo(cx - kTipHeight, box.bottom() - 1);
    tip.lineTo(cx, height() - 0.5);
    tip.lineTo(cx + kTipHeight, box.bottom() - 1);
    tip.closeSubpath();
    path = path.united(tip);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
}
