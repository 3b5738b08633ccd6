/*
 * Keeps each sender's feedback conversation in memory, keyed by the phone-id header. A submission
 * appends a message with a fresh id and starts a one-shot timer that later writes a canned reply
 * into it; page requests read the same list newest first. A sender's first use of either command
 * seeds an earlier conversation, and the seeded and submitted messages take their ids from one
 * counter, so ids never repeat across senders.
 */
#include "sim/lib/FeedbackHandlers.h"

#include "platform/Clock.h"
#include "platform/Timer.h"
#include "protocol/CommandTypes.h"
#include "protocol/Conventions.h"
#include "protocol/FeedbackObj.h"
#include "protocol/FeedbackReplyVector.h"
#include "protocol/GeneralParam.h"
#include "sim/lib/BusServer.h"

#include <QPointer>

namespace {
QString now() { return Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
}  // namespace

FeedbackHandlers::FeedbackHandlers(BusServer& server, double replyDelaySeconds, QObject* parent)
    : QObject(parent), m_replyDelay(replyDelaySeconds) {
    server.setHandler(CommandType::kFeedbackSubmit, [this](const BusServer::Request& request) {
        const FeedbackObj in = FeedbackObj::deserialize(request.payload);
        const QString sender = QString::fromUtf8(request.header(Conventions::Header::kPhoneId));
        FeedbackReplyObj m;
        m.rid = m_nextId++;
        m.from_type = in.fromType;
        m.advice_type = in.adviceType;
        // The stored text is cut to its first 500 characters.
        m.advice_content = in.content.left(500);
        m.advice_time = now();
        messagesOf(sender).append(m);
        const int rid = m.rid;
        // The timer finds the message by rid when it fires instead of keeping a reference, since
        // later appends can move the list's elements.
        Timer::scheduledTimer(this, m_replyDelay, false, [this, sender, rid] {
            for (FeedbackReplyObj& r : m_messages[sender])
                if (r.rid == rid) {
                    r.advice_reply = QStringLiteral("感谢您的反馈，我们会尽快处理。");
                    r.reply_time = now();
                }
        });
        // The submission is answered with an empty reply.
        return BusServer::Reply{};
    });
    server.setHandler(CommandType::kFeedbackPages, [this](const BusServer::Request& request) {
        const GeneralParam in = GeneralParam::deserialize(request.payload);
        const QList<FeedbackReplyObj>& all = messagesOf(QString::fromUtf8(request.header(Conventions::Header::kPhoneId)));
        // Page sizes outside 1 to 50 become 10, and negative pages become page 0.
        const qsizetype size = in.int2 >= 1 && in.int2 <= 50 ? in.int2 : 10;
        const qsizetype from = qMax<qint64>(in.int1, 0) * size;
        FeedbackReplyVector page;
        page.total_count = static_cast<int32_t>(all.size());
        // The list is oldest first, so index i counts back from its end: 13 messages with page 1
        // and size 10 give i = 10 to 12, that is elements 2, 1 and 0.
        for (qsizetype i = from; i < from + size && i < all.size(); ++i) page.replyItems.append(all[all.size() - 1 - i]);
        page.current_count = static_cast<int32_t>(page.replyItems.size());
        return BusServer::Reply{page.serialize(), {}};
    });
}

// Returns a reference into the map, creating the sender's entry the first time with twelve
// messages that already have replies.
QList<FeedbackReplyObj>& FeedbackHandlers::messagesOf(const QString& sender) {
    auto it = m_messages.find(sender);
    if (it != m_messages.end()) return *it;
    QList<FeedbackReplyObj> seed;
    const char* asked[] = {"实时公交怎么看车辆还有几站？", "能否增加夜班线路的实时信息？", "手环充值后多久到账？"};
    const char* replied[] = {"在线路页面选择您所在的站点即可看到。", "已记录，我们会和公交公司沟通。", "一般即时到账，如未到账请点“未到账补充”。"};
    // i % 3 cycles through the three question and answer pairs, and i + 10 gives each seeded
    // message a different day in its timestamps.
    for (int i = 0; i < 12; ++i) {
        FeedbackReplyObj m;
        m.rid = m_nextId++;
        m.from_type = 2;
        m.advice_type = QStringLiteral("1");
        m.advice_content = QString::fromUtf8(asked[i % 3]);
        m.advice_reply = QString::fromUtf8(replied[i % 3]);
        m.advice_time = QStringLiteral("2026-11-%1 09:30:00").arg(i + 10);
        m.reply_time = QStringLiteral("2026-11-%1 10:05:00").arg(i + 10);
        seed.append(m);
    }
    // insert returns an iterator to the map's stored list, so the reference points at the entry,
    // not at the local seed.
    return *m_messages.insert(sender, seed);
}
