#pragma once
// A row of the news list: the title, the type as "[%@]" and a divider line under it.
// Main thread only.
#include "platform/ui/UITableViewCell.h"

#include <QLabel>
#include <QPointer>

class NewsItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "NewsItemViewCell";
    explicit NewsItemViewCell(QWidget* parent = nullptr);

    QPointer<QLabel> newsTitle;
    QPointer<QLabel> newsType;
    QPointer<QWidget> diverImage;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
