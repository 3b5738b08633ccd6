#pragma once
// One row of a card's records: amount with its sign, where, when and the kind. Texts from the
// server and the card are shown as plain text. Main thread only.
#include "platform/ui/UITableViewCell.h"

class QLabel;

class SpendingRecordViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "SpendingRecordViewCell";
    static constexpr int kRowHeight = 54;

    explicit SpendingRecordViewCell(QWidget* parent = nullptr);

    QLabel* amtLabel = nullptr;
    QLabel* sellerLabel = nullptr;
    QLabel* timeLabel = nullptr;
    QLabel* spentypeLabel = nullptr;

    // A load ("+", green) or a purchase ("-", grey) of this many cents.
    void setAmount(bool load, int64_t cents);
};
