#pragma once
// One row of the feedback conversation: the user's message or the operator's reply.
#include <QString>

#include <cstdint>

class Message {
public:
    enum Type : int32_t { Mine = 0, Reply = 1 };
    int32_t type = Mine;
    QString time;
    QString content;
};
