/*
 * Draws one message in a chat layout: the time across the top, a round avatar at one side, and a
 * bubble with the text beside it. setMessage stores whose message it is and the text width, sets
 * texts and styles, then lays out. layoutParts places everything by hand from the content view's
 * size and runs again on every resize.
 */
#include "services/feedback/FeedbackAndReplyViewCell.h"

#include "platform/ui/Labels.h"
#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "shell/UserDictionary.h"

#include <QLabel>
#include <QRegion>

namespace {
// Avatar side in pixels; the 18px style radius on the other party's avatar is half of this.
constexpr int kAvatar = 36;
constexpr int kMargin = 10;
// Height of the time strip above each message.
constexpr int kTimeHeight = 20;
constexpr int kPadding = 8;
}  // namespace

FeedbackAndReplyViewCell::FeedbackAndReplyViewCell(QWidget* parent)
    : UITableViewCell(QString::fromLatin1(kReuseIdentifier), parent) {
    // Rows show no selection highlight.
    setSelectionStyle(SelectionStyle::None);
    QWidget* c = contentView();
    timeLabel = ui::makeLabel(c, "timeLabel", 10, ui::palette::hintText);
    timeLabel->setAlignment(Qt::AlignCenter);
    otherImage = new UIButton(QStringLiteral("客服"), c);
    otherImage->setStyleSheet(QStringLiteral("border-radius: 18px; background: #dfe6ee; color: #567; font-size: 11px;"));
    meImage = new UIButton(c);
    meImage->setObjectName(QStringLiteral("meImage"));
    meImage->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    for (UIButton* b : {otherImage, meImage}) {
        b->setFixedSize(kAvatar, kAvatar);
        // The elliptic mask inside the square turns each avatar into a circle.
        b->setMask(QRegion(0, 0, kAvatar, kAvatar, QRegion::Ellipse));   // round pictures
    }
    contentUIView = new QWidget(c);
    contentUIView->setObjectName(QStringLiteral("contentUIView"));
    contentUIView->setAttribute(Qt::WA_StyledBackground, true);
    contentImage = new UIImageView(contentUIView);
    contentLabel = ui::makeLabel(contentUIView, "contentLabel", 14, ui::palette::primaryText);
    contentLabel->setWordWrap(true);
    contentLabel->setTextFormat(Qt::PlainText);
    timeLabel->setTextFormat(Qt::PlainText);
}

void FeedbackAndReplyViewCell::setMessage(const Message& message, int bubbleWidth, int sex) {
    // Any type other than Mine is drawn on the left with the other party's avatar.
    m_mine = message.type == Message::Mine;
    // This is the text's width; layoutParts adds the padding on both sides.
    m_bubbleWidth = bubbleWidth;
    contentLabel->setText(message.content);
    timeLabel->setText(message.time);
    meImage->setVisible(m_mine);
    otherImage->setVisible(!m_mine);
    // The user's own picture follows the profile's "sex" (0 保密, 1 男, 2 女). The bubbles
    // "message_send_box_self1/other1" are not among the resources: the bubble is drawn.
    meImage->setImageNamed(UserDictionary::avatarImage(sex));
    meImage->setIconSize(QSize(kAvatar, kAvatar));   // the picture's own size is larger
    // The bubble image stays hidden; the bubble comes from the style sheet below.
    contentImage->hide();
    contentUIView->setStyleSheet(m_mine ? QStringLiteral("#contentUIView { background: #c9e7ff; border-radius: 6px; }")
                                        : QStringLiteral("#contentUIView { background: #ffffff; border: 1px solid #e3e3e8; border-radius: 6px; }"));
    layoutParts();
}

void FeedbackAndReplyViewCell::resizeEvent(QResizeEvent* event) {
    UITableViewCell::resizeEvent(event);
    // Positions are absolute, so they must be recomputed whenever the row's size changes.
    layoutParts();
}

void FeedbackAndReplyViewCell::layoutParts() {
    const int w = contentView()->width();
    const int h = contentView()->height();
    timeLabel->setGeometry(0, 2, w, kTimeHeight - 4);
    const int top = kTimeHeight;
    // The bubble fills the height below the time strip, minus a margin, but is never shorter than
    // an avatar. For example, with h 80 it is 80 − 20 − 10 = 50.
    const int bubbleHeight = qMax(kAvatar, h - top - kMargin);
    // The width is capped so the bubble never crosses the avatar space on either side. With w 320
    // and a text width of 100, it is min(116, 320 − 2 × 56 = 208) = 116.
    const int bubbleWidth = qMin(m_bubbleWidth + 2 * kPadding, w - 2 * (kAvatar + 2 * kMargin));
    if (m_mine) {
        meImage->move(w - kMargin - kAvatar, top);
        // The bubble ends one margin left of the avatar. With w 320 the avatar is at x 274 and a
        // 116-wide bubble at x 148.
        contentUIView->setGeometry(w - 2 * kMargin - kAvatar - bubbleWidth, top, bubbleWidth, bubbleHeight);
    } else {
        otherImage->move(kMargin, top);
        // On the left, the avatar is at x 10 and the bubble at x 56.
        contentUIView->setGeometry(2 * kMargin + kAvatar, top, bubbleWidth, bubbleHeight);
    }
    contentImage->setGeometry(0, 0, bubbleWidth, bubbleHeight);
    // The text is inset by the padding at the sides and half the padding top and bottom, so a 116
    // × 50 bubble gives a label at (8, 4) of 100 × 42.
    contentLabel->setGeometry(kPadding, kPadding / 2, bubbleWidth - 2 * kPadding, bubbleHeight - kPadding);
}
