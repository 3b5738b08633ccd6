#pragma once
// A row of the settings screen: a title with a comment below it, the current value on the
// right and an arrow. Main thread only.
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

#include <QLabel>
#include <QPointer>

class SettingItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "SettingItemViewCell";

    explicit SettingItemViewCell(QWidget* parent = nullptr);

    // The small grey chevron pointing right that menu rows end with.
    [[nodiscard]] static QPixmap arrowPicture();

    QPointer<QLabel> titleLabel;
    QPointer<QLabel> commentLabel;
    QPointer<QLabel> tipLabel;
    QPointer<UIImageView> tipImage;

    void setSelected(bool selected, bool animated) override { UITableViewCell::setSelected(selected, animated); }
};
