#pragma once
// One message of the feedback conversation as a bubble: the user's on the right with their
// picture, the operator's on the left with its own. Texts are plain text. Main thread only.
#include "platform/ui/UITableViewCell.h"
#include "services/feedback/Message.h"

class QLabel;
class UIButton;
class UIImageView;

class FeedbackAndReplyViewCell : public UITableViewCell {
    Q_OBJECT
public:
    static constexpr char kReuseIdentifier[] = "FeedbackAndReplyViewCell";

    explicit FeedbackAndReplyViewCell(QWidget* parent = nullptr);

    UIButton* otherImage = nullptr;
    UIButton* meImage = nullptr;
    QWidget* contentUIView = nullptr;
    QLabel* contentLabel = nullptr;
    QLabel* timeLabel = nullptr;
    UIImageView* contentImage = nullptr;

    // Fills the cell for a message whose bubble is bubbleWidth wide; sex picks the user's picture.
    void setMessage(const Message& message, int bubbleWidth, int sex);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    bool m_mine = true;
    int m_bubbleWidth = 0;
};
