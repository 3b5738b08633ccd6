#pragma once
// The paged banner view: one picture per page (the item's picture address through the remote
// image loader, "default_img.png" until it arrives), page dots, a drag to turn the page, and
// a tap that reports the page's index. Main thread only.
#include "protocol/NewsItemObj.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

class BannerFlowView : public QWidget {
    Q_OBJECT
public:
    explicit BannerFlowView(QWidget* parent = nullptr);

    // The items shown (copied); the current page goes back to 0 when the count changes.
    void setItems(const QList<NewsItemObj>& items);
    [[nodiscard]] int numberOfPages() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] int currentPage() const { return m_page; }
    void scrollToPage(int page);
    std::function<void(int index)> didTapPage;
    double minimumPageAlpha = 0.4;
    double minimumPageScale = 0.9;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<NewsItemObj> m_items;
    QHash<QString, QPixmap> m_pictures;
    int m_page = 0;
    int m_pressX = 0;
};
