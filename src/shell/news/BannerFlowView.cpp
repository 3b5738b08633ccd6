#include "shell/news/BannerFlowView.h"

#include "platform/ui/RemoteImageLoader.h"
#include "platform/ui/UIImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kDragToTurn = 30;
}

BannerFlowView::BannerFlowView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bannerFlowView"));
}

void BannerFlowView::setItems(const QList<NewsItemObj>& items) {
    if (items.size() != m_items.size()) m_page = 0;
    m_items = items;
    for (const NewsItemObj& item : m_items) {
        const QString address = item.imgdata.trimmed();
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
    p.fillRect(r, QColor(0xDD, 0xDD, 0xDD));
    if (m_items.isEmpty()) return;
    const NewsItemObj& item = m_items[m_page];
    QPixmap picture = m_pictures.value(item.imgdata.trimmed());
    if (picture.isNull()) picture = UIImage::imageNamed(QStringLiteral("default_img.png"));
    if (!picture.isNull())
        p.drawPixmap(r.toRect(), picture.scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    else {
        p.setPen(QColor(0x55, 0x55, 0x55));
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, item.title);   // drawn as plain text
    }
    p.setClipping(false);
    const int n = numberOfPages();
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
    if (dx <= -kDragToTurn) scrollToPage((m_page + 1) % n);
    else if (dx >= kDragToTurn) scrollToPage((m_page + n - 1) % n);
    else if (didTapPage) didTapPage(m_page);
}
