#pragma once

#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableViewCell.h"

#include <QLabel>

#include <QPointer>


// One row of the city list: the city's name, and marks for a city with live arrivals and
// for a new city. No behaviour of its own.
class CityItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kIdentifier[] = "CityItemViewCell";
    static constexpr int kHeight = 44;

    explicit CityItemViewCell(QWidget* parent = nullptr);

    QPointer<QLabel> cityNameLabel;
    QPointer<UIImageView> hasRealImage;
    QPointer<UIImageView> isNewImage;

    void setSelected(bool selected, bool animated) override;
    // Places the name and the marks after a change of text or of which marks show.
    void layoutParts();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
