#pragma once
// One result of the search screen: a picture for its kind (line, stop, place), its name and a
// second line (where a line goes, a place's address). Main thread only.
#include "platform/ui/UITableView.h"   // UITableViewCell::tableView() needs the full type
#include "platform/ui/UITableViewCell.h"

class QLabel;
class UIImageView;

class CommonQueryItemViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "CommonQueryItemViewCell";

    explicit CommonQueryItemViewCell(QWidget* parent = nullptr);

    UIImageView* tipsTypeImage = nullptr;
    QLabel* displayLabel = nullptr;
    QLabel* addressLabel = nullptr;

    // An empty second line leaves the name alone in the middle of the row.
    void setItem(const QString& imageName, const QString& name, const QString& second);
};
