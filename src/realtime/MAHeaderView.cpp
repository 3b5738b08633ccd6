/*
 * Draws the section header as a grey widget with a white mask on top and the arrow and name laid
 * over it. The mask ends one pixel short, so a grey line shows at the bottom. A release inside the
 * header flips expanded, swaps the arrow image and reports the section and its new state to the
 * delegate.
 */
#include "realtime/MAHeaderView.h"

#include "platform/ui/UIImageView.h"

#include <QLabel>
#include <QMouseEvent>

// Delegating constructor that starts the header collapsed.
MAHeaderView::MAHeaderView(const QRect& frame, QWidget* parent) : MAHeaderView(frame, false, parent) {}

MAHeaderView::MAHeaderView(const QRect& frame, bool isExpanded, QWidget* parent) : QWidget(parent), expanded(isExpanded) {
    // Geometry is set before the parts are built, so layoutParts sizes them against the given
    // frame.
    setGeometry(frame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xD8, 0xD8, 0xD8));
    setPalette(pal);
    // The mask is created first, so the arrow and label, created later as siblings, are stacked
    // above it.
    setupBackgroundMaskView();
    setupExpandImageView();
    setupLabel();
    layoutParts();
}

void MAHeaderView::setupBackgroundMaskView() {
    m_mask = new QWidget(this);
    m_mask->setAutoFillBackground(true);
    QPalette pal = m_mask->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_mask->setPalette(pal);
    // The mask, arrow and label all let mouse events through, so a release on any of them reaches
    // this widget's mouseReleaseEvent.
    m_mask->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MAHeaderView::setupExpandImageView() {
    expandImageView = new UIImageView(this);
    expandImageView->setObjectName(QStringLiteral("expandImageView"));
    expandImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shows the first arrow for the expanded value given to the constructor.
    updateUI();
}

void MAHeaderView::setupLabel() {
    label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("background: transparent; color: black;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MAHeaderView::layoutParts() {
    // Returns early when called before setupBackgroundMaskView has made the parts.
    if (!m_mask) return;
    // One pixel shorter than the header, so the grey background shows as the bottom line: on a
    // 44-high header the mask is 43 high.
    m_mask->setGeometry(0, 0, width(), std::max(0, height() - 1));
    const QSize arrow(16, 16);
    // The 16×16 arrow is vertically centred 5 px from the left; its right() is 20, so the label
    // starts at x = 26 and keeps a 5 px margin on the other sides.
    expandImageView->setGeometry(5, (height() - arrow.height()) / 2, arrow.width(), arrow.height());
    const int left = expandImageView->geometry().right() + 1 + 5;
    label->setGeometry(left, 5, std::max(0, width() - 5 - left), std::max(0, height() - 10));
}

void MAHeaderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

QString MAHeaderView::text() const { return label->text(); }
void MAHeaderView::setText(const QString& text) { label->setText(text); }

void MAHeaderView::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release that ends inside the header counts, so dragging off it cancels the tap.
    if (rect().contains(event->position().toPoint())) singleTapGesture();
}

void MAHeaderView::singleTapGesture() { toggle(); }

void MAHeaderView::toggle() {
    // The state flips before the delegate is told, so the delegate receives the new value.
    expanded = !expanded;
    updateUI();
    notifyDelegate();
}

void MAHeaderView::updateUI() {
    if (expandImageView) expandImageView->setImageNamed(expanded ? QStringLiteral("arrow_down") : QStringLiteral("arrow_right"));
}

void MAHeaderView::notifyDelegate() {
    // Without a delegate the toggle only changes the arrow.
    if (delegate) delegate->headerView(this, section, expanded);
}
