/*
 * Shows one banner page at a time. setItems stores the items and starts one remote download per
 * distinct picture address. paintEvent draws the current page's picture, the placeholder or the
 * item's title inside a rounded inset, plus page dots. A horizontal drag of at least 30 pixels
 * turns the page with wrap-around, and a shorter one counts as a tap.
 */
#include "shell/news/BannerFlowView.h"

#include "platform/ui/RemoteImageLoader.h"
#include "platform/ui/UIImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kDragToTurn = 30;
const QString kPlaceholder = QStringLiteral("default_img.png");
const QColor kPlaceholderBackground(0xEE, 0xF0, 0xF3);   // the placeholder picture's own
}

BannerFlowView::BannerFlowView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bannerFlowView"));
}

void BannerFlowView::setItems(const QList<NewsItemObj>& items) {
    // Only a change in count resets the page, which keeps m_page in range for m_items[m_page] in
    // paintEvent.
    if (items.size() != m_items.size()) m_page = 0;
    m_items = items;
    for (const NewsItemObj& item : m_items) {
        const QString address = item.imgdata.trimmed();
        // A null pixmap is stored before loading to mark the address as requested, so a later
        // setItems with the same address starts no second download. A failed load leaves the entry
        // null and the placeholder stays.
        if (address.isEmpty() || m_pictures.contains(address)) continue;
        m_pictures.insert(address, QPixmap());
        RemoteImageLoader::load(QUrl(address, QUrl::StrictMode), this, [this, address](const QPixmap& p) {
            if (p.isNull()) return;
            m_pictures.insert(address, p);
            update();
        });
    }
    update();
}

void BannerFlowView::scrollToPage(int page) {
    if (page < 0 || page >= numberOfPages()) return;
    m_page = page;
    update();
}

void BannerFlowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPainterPath clip;
    clip.addRoundedRect(r, 6, 6);
    p.setClipPath(clip);
    p.fillRect(r, kPlaceholderBackground);
    if (m_items.isEmpty()) return;
    const NewsItemObj& item = m_items[m_page];
    const QPixmap picture = m_pictures.value(item.imgdata.trimmed());
    if (!picture.isNull()) {
        p.drawPixmap(r.toRect(), picture.scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else if (UIImage::exists(kPlaceholder)) {
        // Whole and centred on its own background colour, never stretched.
        const QPixmap holder = UIImage::imageNamed(kPlaceholder).scaled(r.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(QPointF(r.center().x() - holder.width() / 2.0, r.center().y() - holder.height() / 2.0), holder);
    } else {
        p.setPen(QColor(0x55, 0x55, 0x55));
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, item.title);   // drawn as plain text
    }
    p.setClipping(false);
    const int n = numberOfPages();
    // Dots are drawn only for two or more pages, 12 pixels apart and centred; with 3 pages the
    // offsets from the middle are -12, 0 and +12.
    for (int i = 0; i < n && n > 1; ++i) {
        p.setBrush(i == m_page ? QColor(255, 255, 255) : QColor(255, 255, 255, 110));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(width() / 2.0 + (i - (n - 1) / 2.0) * 12, height() - 12), 3, 3);
    }
}

void BannerFlowView::mousePressEvent(QMouseEvent* event) { m_pressX = event->position().toPoint().x(); }

void BannerFlowView::mouseReleaseEvent(QMouseEvent* event) {
    const int dx = event->position().toPoint().x() - m_pressX;
    const int n = numberOfPages();
    if (n == 0) return;
    // Dragging left goes forward and dragging right goes back. With 3 pages, going back from page
    // 0 gives (0+3-1)%3 = 2.
    if (dx <= -kDragToTurn) scrollToPage((m_page + 1) % n);
    else if (dx >= kDragToTurn) scrollToPage((m_page + n - 1) % n);
    else if (didTapPage) didTapPage(m_page);
}
