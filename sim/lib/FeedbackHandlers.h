#pragma once
// The nationwide server's feedback: 150 stores a FeedbackObj for its sender (the
// "trovu-phoneid" header: the signed-in mobile or the device identifier) and, replyDelaySeconds
// later on the platform clock, the operator's reply; 151 answers one page of the sender's
// conversation, newest first (int1 page from 0, int2 size 1-50). Every new sender starts with
// a short earlier conversation so the demo shows one. Main thread only.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "protocol/FeedbackReplyObj.h"

class BusServer;

class FeedbackHandlers : public QObject {
public:
    explicit FeedbackHandlers(BusServer& server, double replyDelaySeconds = 30.0, QObject* parent = nullptr);

    [[nodiscard]] QList<FeedbackReplyObj> conversation(const QString& sender) const { return m_messages.value(sender); }

private:
    QList<FeedbackReplyObj>& messagesOf(const QString& sender);

    QMap<QString, QList<FeedbackReplyObj>> m_messages;   // oldest first
    double m_replyDelay;
    int m_nextId = 1;
};
