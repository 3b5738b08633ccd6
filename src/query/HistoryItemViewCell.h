#pragma once
// One row of a query history (the query home) or bus-number history: a picture for the
// entry's kind and its text. Main thread only.
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

class QLabel;
class UIImageView;

class HistoryItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "HistoryItemViewCell";

    explicit HistoryItemViewCell(QWidget* parent = nullptr);

    UIImageView* historyTypeImage = nullptr;
    QLabel* historyTextLabel = nullptr;

    void setEntry(const QString& imageName, const QString& text);
};
