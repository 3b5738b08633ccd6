#pragma once
// One message of the feedback conversation with its reply.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class FeedbackReplyObj : public ISerializeObject {
public:
    int32_t rid = 0;
    int32_t from_type = 0;
    QString advice_type;
    QString advice_content;
    QString advice_reply;
    QString advice_time;
    QString reply_time;

    [[nodiscard]] QByteArray serialize() const override;  // simulator side
    static FeedbackReplyObj deserialize(const QByteArray& bytes);
};
