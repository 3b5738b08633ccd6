#pragma once
// A row of the More tab: icon, title, a short tip at the right end, the "new" mark, the
// disclosure arrow and a divider. Spans the whole width. Main thread only.
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableViewCell.h"

#include <QLabel>
#include <QPointer>

class MoreItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "MoreItemViewCell";

    explicit MoreItemViewCell(QWidget* parent = nullptr);

    QPointer<UIImageView> menuCellIcon, menuCellNext, menuCellNewImage, diverImage;
    QPointer<QLabel> menuCellTitle, menuCellTip;
};
