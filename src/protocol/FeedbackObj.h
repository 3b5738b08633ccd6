/*
 * Declares the feedback message, whose three fields go on the wire in the order that the field
 * list in FeedbackObj.cpp gives.
 */
#pragma once
// Submits one feedback message.
#include "protocol/ISerializeObject.h"

#include <QString>
#include <cstdint>

class FeedbackObj : public ISerializeObject {
public:
    int32_t fromType = 0;
    QString adviceType;
    QString content;

    [[nodiscard]] QByteArray serialize() const override;
    static FeedbackObj deserialize(const QByteArray& bytes);  // simulator side
};
