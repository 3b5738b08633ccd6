#pragma once
// One page of the feedback conversation (command 151).
// Layout: total_count I32, current_count I32, then replyItems as count + one block each.
// The list carries its own count; current_count is the server's figure for the page.
#include "protocol/FeedbackReplyObj.h"

#include <QList>
#include <cstdint>

class FeedbackReplyVector : public ISerializeObject {
public:
    int32_t total_count = 0;    // messages in the whole conversation
    int32_t current_count = 0;  // messages in this page
    QList<FeedbackReplyObj> replyItems;

    // The page holds current_count messages and no more than the conversation has. A page
    // where these disagree is a bad reply; paging on its counts would skip or repeat pages.
    [[nodiscard]] bool countsMatch() const {
        return current_count == replyItems.size() && current_count <= total_count;
    }

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static FeedbackReplyVector deserialize(const QByteArray& bytes);
};
