/*
 * Drives a card top-up from start to end: a server order, a wallet payment, INITIALIZE FOR LOAD on
 * the card, a MAC2 from the server, CREDIT FOR LOAD, then a confirm or a revoke sent to the
 * server. Card work runs on pool threads through onCard, one sequence at a time, and its results
 * come back on the main thread; network work goes through m_client with callbacks. Each paid load
 * is kept in ECardLoadJournal with its step, so settle, scheduleResend and rechargeAgain can
 * finish loads whose outcome was lost. m_busy allows one user flow at a time, and m_cardGeneration
 * drops answers that belong to an earlier card or channel.
 */
#include "services/card/ECardLoadFlow.h"

#include "platform/CardHexUtil.h"
#include "platform/CardReaderController.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "protocol/PurseCommands.h"
#include "services/card/ECardCardCommands.h"

#include <QCoreApplication>
#include <QThreadPool>

using Step = ECardLoadEntry::Step;
namespace Cmd = ECardCardCommands;

ECardLoadFlow::ECardLoadFlow(TopUpClient::Config config, QObject* parent)
    : QObject(parent), m_client(new TopUpClient(std::move(config), this)) {}

ECardLoadFlow::~ECardLoadFlow() {
    // Closing the service's channels on destruction leaves no channel open once the flow is gone.
    if (m_service) m_service->closeChannels();
}

// ---------------------------------------------------------------- card jobs

template <typename R> void ECardLoadFlow::onCard(std::function<R(SEChannel&)> work, std::function<void(R)> done) {
    // One command sequence at a time on the channel: a later one waits for the earlier.
    if (m_cardJob) {
        // A queued job calls onCard again when it is run. Its fail part hands done a default R, so
        // whoever waits hears "no answer" if clearCard drops the queue.
        m_cardQueue.append({[this, work, done] { onCard<R>(work, done); }, [done] { done(R{}); }});
        return;
    }
    const std::shared_ptr<SEChannel> channel = m_channel;
    if (!channel) {
        // Even without a channel, done gets R{} on a later turn, never before onCard has returned.
        QMetaObject::invokeMethod(this, [done] { done(R{}); }, Qt::QueuedConnection);
        return;
    }
    m_cardJob = true;
    const QPointer<ECardLoadFlow> self(this);
    // The generation captured here is compared when the answer arrives; a clearCard, a new channel
    // or a changed card in between turns the answer into R{}.
    const quint64 generation = m_cardGeneration;
    QThreadPool::globalInstance()->start([self, channel, work, done, generation] {
        // The work blocks on a pool thread. The shared_ptr copy keeps the channel alive even if
        // clearCard resets m_channel meanwhile.
        R result = work(*channel);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, done, result, generation] {
            // If the flow is gone, the answer is dropped and done is not called.
            if (!self) return;
            self->m_cardJob = false;
            // A card that changed meanwhile gets nothing of the earlier card's answers.
            done(generation == self->m_cardGeneration ? result : R{});
            // self is checked again because done may destroy the flow. m_cardJob is checked again
            // because done may have started a job directly; that job then runs the queue when it
            // finishes.
            if (self && !self->m_cardJob && !self->m_cardQueue.isEmpty()) self->m_cardQueue.takeFirst().run();
        }, Qt::QueuedConnection);
    });
}

void ECardLoadFlow::setService(std::shared_ptr<SEService> service) {
    // Only a different service has its channels closed; setting the same service again keeps its
    // channels open.
    if (m_service && m_service != service) m_service->closeChannels();
    m_service = std::move(service);
}

void ECardLoadFlow::clearCard() {
    // Raising the generation makes the answer of a job still running arrive as R{}.
    ++m_cardGeneration;
    const QList<CardJob> dropped = std::exchange(m_cardQueue, {});
    m_card.reset();
    if (m_service) m_service->closeChannels();
    m_channel.reset();
    m_service.reset();
    // Whoever waits on a queued job hears that the card did not answer, on a later turn.
    for (const CardJob& job : dropped) QMetaObject::invokeMethod(this, job.fail, Qt::QueuedConnection);
}

void ECardLoadFlow::openSessionAndChannel() {
    const std::shared_ptr<SEService> service = m_service;
    if (!service) {
        Q_EMIT cardRead(false);
        return;
    }
    // Old channels are closed and the generation raised before the new open starts, so a job from
    // the old channel cannot deliver its answer.
    service->closeChannels();
    ++m_cardGeneration;
    const QPointer<ECardLoadFlow> self(this);
    const quint64 generation = m_cardGeneration;
    QThreadPool::globalInstance()->start([self, service, generation] {
        std::shared_ptr<SEChannel> channel;
        const QStringList readers = service->readers();
        // Only the first reader is used; with no readers the channel stays null and
        // cardRead(false) follows.
        if (!readers.isEmpty())
            channel = service->openLogicalChannel(service->openSession(readers.first()),
                                                  *CardHexUtil::hexToBytes(QLatin1String(PurseCommands::kPurseAid)));
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, channel, generation] {
            // A later open or clearCard raises the generation, so this older open result is thrown
            // away.
            if (!self || generation != self->m_cardGeneration) return;
            self->m_channel = channel;
            if (!channel) {
                Q_EMIT self->cardRead(false);
                return;
            }
            self->reloadCardInfo();
        }, Qt::QueuedConnection);
    });
}

void ECardLoadFlow::reloadCardInfo() {
    using Info = std::optional<ECardInfo>;
    onCard<Info>([](SEChannel& c) { return Cmd::getCardInfo(c); },
                 [this](Info info) {
                     if (info && m_card && info->cardCode != m_card->cardCode) ++m_cardGeneration;
                     // A failed read sets m_card to nullopt, so the later steps, which check
                     // m_card, stop instead of working on a card that did not answer.
                     m_card = info;
                     Q_EMIT cardRead(info.has_value());
                     // After a good read, while no flow runs, loads still owed for this card are
                     // settled.
                     if (info && !m_busy) settle();
                 });
}

void ECardLoadFlow::readRecords() {
    using Records = std::optional<QList<ECardRecord>>;
    onCard<Records>([](SEChannel& c) { return Records(Cmd::readRecords(c)); },
                    [this](Records records) {
                        // The list is wrapped in an optional, so a stale or dropped job (R{} is
                        // nullopt) ends in recordsFailed, while a card with no records gives
                        // recordsRead with an empty list.
                        if (records) Q_EMIT recordsRead(*records);
                        else Q_EMIT recordsFailed();
                    });
}

// ---------------------------------------------------------------- state

void ECardLoadFlow::setBusy(bool busy) {
    // busyChanged is emitted only when the value really changes.
    if (m_busy == busy) return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void ECardLoadFlow::end(Outcome outcome, const QString& message) {
    setBusy(false);
    const QPointer<ECardLoadFlow> self(this);
    // A receiver of finished may destroy the flow, so self is checked before a resend is
    // scheduled.
    Q_EMIT finished(outcome, message);
    if (self) scheduleResend();
}

void ECardLoadFlow::scheduleResend() {
    // Only one timer runs at a time, and none starts when nothing is owed or there is no card.
    if (m_resendTimer || owedForCard().isEmpty()) return;
    const QPointer<ECardLoadFlow> self(this);
    m_resendTimer = Timer::scheduledTimer(this, kResendSeconds, false, [self] {
        if (!self) return;
        self->m_resendTimer = nullptr;
        // settle returns false when a flow runs or no card is read. With no card, owedForCard is
        // empty, so scheduleResend stops the retries.
        if (!self->settle()) self->scheduleResend();   // busy meanwhile: later
    });
}

QList<ECardLoadEntry> ECardLoadFlow::owedForCard() const {
    QList<ECardLoadEntry> owed;
    if (!m_card) return owed;
    for (const auto& e : ECardLoadJournal::entries())
        if (e.cardId == m_card->cardCode && e.step >= Step::Crediting) owed.append(e);
    return owed;
}

// ---------------------------------------------------------------- order and payment

bool ECardLoadFlow::startOrder(int64_t amountCents, const QString& mobile) {
    // Nothing starts while a flow runs, without a card or channel, with an amount of zero or less,
    // or without a mobile; false tells the caller that nothing began.
    if (m_busy || !m_card || !m_channel || amountCents <= 0 || mobile.isEmpty()) return false;
    setBusy(true);
    Q_EMIT progress(QString::fromUtf8(kOrdering));
    // The card code is captured, so a card that changes during the order is caught when the reply
    // arrives.
    const QString cardId = m_card->cardCode;
    m_client->send(QLatin1String(TopUpProtocol::kOrderServlet),
                   {{QStringLiteral("cost"), QString::number(amountCents)},
                    {QStringLiteral("phone"), mobile},
                    {QStringLiteral("cardid"), cardId}},
                   [this, amountCents, cardId, mobile](const std::optional<QJsonObject>& reply) {
                       const auto order = reply ? TopUpProtocol::parseOrderReply(*reply) : TopUpProtocol::OrderReply{};
                       // The order must be for the amount chosen; what is paid and loaded is the order's.
                       if (!order.ok || order.costCents != amountCents || !m_card || m_card->cardCode != cardId) {
                           Log::line(QStringLiteral("card load: no order (%1)").arg(reply ? order.desc : QStringLiteral("no answer")));
                           end(Outcome::Failed, QString::fromUtf8(kOrderFailed));
                           return;
                       }
                       // The m_paying members remember this order, so paymentFinished can match
                       // the result and build the journal entry from it.
                       m_payingOrder = order.orderId;
                       m_payingCents = order.costCents;
                       m_payingMobile = mobile;
                       m_payingCardId = cardId;
                       WalletPayment::startPay(paymentWindow, {order.orderId, order.sessionId, order.costCents}, this);
                   });
    return true;
}

void ECardLoadFlow::paymentFinished(const QString& orderNo, Result result) {
    // An unknown order number is ignored. Clearing it afterwards makes a repeated result for the
    // same order ignored too.
    if (orderNo != m_payingOrder || m_payingOrder.isEmpty()) return;
    m_payingOrder.clear();
    if (result == Result::Cancel) {
        end(Outcome::Cancelled, QString::fromUtf8(kPaymentCancelled));
        return;
    }
    if (result != Result::Success) {
        Log::line(QStringLiteral("card load: payment not taken"));
        end(Outcome::Failed, QString::fromUtf8(kChargeFailed));
        return;
    }
    // The money is taken: from here on the load is owed, whether or not the card is still there.
    ECardLoadEntry entry;
    entry.orderId = orderNo;
    entry.cardId = m_payingCardId;
    entry.amountCents = m_payingCents;
    entry.step = Step::Paid;
    // A failed journal write is only logged, and the load goes on.
    if (!ECardLoadJournal::put(entry)) Log::line(QStringLiteral("card load: journal not written"));
    load(entry);
}

// ---------------------------------------------------------------- loading

void ECardLoadFlow::load(ECardLoadEntry entry) {
    setBusy(true);
    Q_EMIT progress(QString::fromUtf8(kCharging));
    // If the card is gone or changed since the payment, the load stays owed and the flow ends
    // Pending.
    if (!m_card || entry.cardId != m_card->cardCode) return endPaidLoad(entry);
    const QString pin = m_client->config().pin;
    const int64_t cents = entry.amountCents;
    onCard<Cmd::Init>([pin, cents](SEChannel& c) { return Cmd::initForLoad(c, pin, cents); },
                      [this, entry](Cmd::Init init) mutable {
                          // NoAnswer also covers a stale or dropped card job, whose default Init
                          // kind is NoAnswer.
                          if (init.kind == Cmd::Init::NoAnswer) return endPaidLoad(entry);   // nothing loaded
                          if (init.kind != Cmd::Init::Ready) {
                              Log::line(init.kind == Cmd::Init::PinRefused
                                            ? QStringLiteral("card load: PIN refused (%1), not tried again").arg(init.status)
                                            : QStringLiteral("card load: initialisation failed (%1)").arg(init.status));
                              // The journal entry stays at Paid, so settle never retries it;
                              // rechargeAgain can pick its order up again.
                              end(Outcome::Failed, QString::fromUtf8(kChargeFailed));   // nothing loaded; still loadable
                              return;
                          }
                          // Before the MAC2 request, the card's serial, random value, MAC1 and ka
                          // are journalled; the MAC2 request and a later revoke both send them.
                          entry.step = Step::Initialized;
                          entry.cardseq = init.entity.transactionNo;
                          entry.rand = init.entity.randomNum;
                          entry.mac1 = init.entity.mac1;
                          entry.ka = init.entity.ka;
                          (void)ECardLoadJournal::put(entry);
                          askMac2(entry);
                      });
}

void ECardLoadFlow::askMac2(ECardLoadEntry entry) {
    const QString amt = ECardChargeEntity::amountHex(entry.amountCents);
    m_client->send(QLatin1String(TopUpProtocol::kApiServlet),
                   {{QStringLiteral("optype"), QLatin1String(TopUpProtocol::kOpMac2)},
                    {QStringLiteral("cardid"), entry.cardId},
                    {QStringLiteral("cardseq"), entry.cardseq},
                    {QStringLiteral("amt"), amt},
                    {QStringLiteral("ka"), entry.ka},
                    {QStringLiteral("rand"), entry.rand},
                    {QStringLiteral("mac1"), entry.mac1},
                    {QStringLiteral("cardvaldate"), m_card ? m_card->effectiveDate : QString()},
                    {QStringLiteral("orderid"), entry.orderId}},
                   [this, entry](const std::optional<QJsonObject>& reply) mutable {
                       // No answer, or the card gone meanwhile: nothing reached the card, the paid load is owed.
                       if (!reply || !m_card || m_card->cardCode != entry.cardId) {
                           Log::line(QStringLiteral("card load: no MAC2 (%1)")
                                         .arg(reply ? QStringLiteral("card gone") : QStringLiteral("no answer")));
                           entry.step = Step::Paid;
                           (void)ECardLoadJournal::put(entry);
                           return endPaidLoad(entry);
                       }
                       const auto mac = TopUpProtocol::parseMac2Reply(*reply);
                       // When the service refuses the MAC2, the entry stays at Initialized, which
                       // is below Crediting, so nothing is settled for it automatically.
                       if (!mac.ok) {
                           Log::line(QStringLiteral("card load: no MAC2 (%1)").arg(reply->value(QStringLiteral("desc")).toString()));
                           end(Outcome::Failed, QString::fromUtf8(kChargeFailed));   // nothing loaded; still loadable
                           return;
                       }
                       entry.step = Step::Crediting;
                       entry.posseq = mac.posseq;
                       // The MAC2 is kept in upper case; afterCredit and settleNext compare it
                       // with the mac2 read back from the card.
                       entry.mac2 = mac.mac2.toUpper();
                       entry.reqtime = mac.reqtime;
                       // No credit without its journal entry: a lost outcome must be recoverable.
                       if (!ECardLoadJournal::put(entry)) {
                           end(Outcome::Failed, QString::fromUtf8(kChargeFailed));
                           return;
                       }
                       credit(entry);
                   });
}

void ECardLoadFlow::credit(ECardLoadEntry entry) {
    const QString reqtime = entry.reqtime;
    const QString mac2 = entry.mac2;
    // Only the two strings are copied into the worker lambda; the entry itself stays on the main
    // thread.
    onCard<Cmd::Credit>([reqtime, mac2](SEChannel& c) { return Cmd::creditForLoad(c, reqtime, mac2); },
                        [this, entry](Cmd::Credit result) { afterCredit(entry, result.kind, result.tac); });
}

void ECardLoadFlow::endPaidLoad(const ECardLoadEntry& entry) {
    // The journal is left as it is, so the order can still be found as owed.
    Log::line(QStringLiteral("card load: not on the card, order %1 owed").arg(entry.orderId));
    end(Outcome::Pending, QString::fromUtf8(kLoadOwed));
}

void ECardLoadFlow::afterCredit(ECardLoadEntry entry, int kind, const QString& tac) {
    if (kind == Cmd::Credit::Loaded) return loaded(entry, tac);
    // A refusal or no answer: a card may have written the load and still answered otherwise.
    // Only the card's proof of that serial tells; nothing is revoked before it.
    const QString cardseq = entry.cardseq;
    onCard<Cmd::Proof>([cardseq](SEChannel& c) { return Cmd::proveLoad(c, cardseq); },
                       [this, entry](Cmd::Proof proof) {
                           // A proof with the same MAC2 counts as loaded. A load proven with
                           // another MAC2, or no load, is revoked. An Unknown proof keeps the
                           // entry at Crediting for settle to ask the card again.
                           if (proof.kind == Cmd::Proof::Loaded && proof.mac2 == entry.mac2)
                               loaded(entry, proof.tac);
                           else if (proof.kind == Cmd::Proof::Loaded || proof.kind == Cmd::Proof::NotLoaded)
                               revokeLoad(entry);
                           else
                               end(Outcome::Pending, QString::fromUtf8(kOutcomeUnknown));   // stays "crediting"
                       });
}

void ECardLoadFlow::postCardLoaded(const ECardLoadEntry& entry) {
    // The card code is posted as the notification's object.
    NotificationCenter::defaultCenter().postNotificationName(QLatin1String(kCardLoadedNotification), entry.cardId);
}

void ECardLoadFlow::loaded(ECardLoadEntry entry, const QString& tac) {
    // Confirming is journalled before the confirm is sent, so a lost reply is retried by settle.
    entry.step = Step::Confirming;
    entry.tac = tac;
    (void)ECardLoadJournal::put(entry);
    CardReaderController::sharedInstance()->refreshBalance();
    postCardLoaded(entry);
    // The flow ends Loaded whatever the ack, because the load is already on the card. An
    // unconfirmed entry stays journalled, and the scheduleResend inside end retries it.
    confirm(entry, [this](Ack) {
        end(Outcome::Loaded, QString::fromUtf8(kChargeOk));
        reloadCardInfo();
    });
}

void ECardLoadFlow::revokeLoad(ECardLoadEntry entry) {
    // Revoking is journalled before the request, so an unanswered revoke is sent again later.
    entry.step = Step::Revoking;
    (void)ECardLoadJournal::put(entry);
    // The flow ends Failed whatever the ack; an entry not acknowledged stays journalled.
    revoke(entry, [this](Ack) { end(Outcome::Failed, QString::fromUtf8(kChargeFailed)); });
}

void ECardLoadFlow::confirm(ECardLoadEntry entry, std::function<void(Ack)> done) {
    m_client->send(QLatin1String(TopUpProtocol::kApiServlet),
                   {{QStringLiteral("optype"), QLatin1String(TopUpProtocol::kOpConfirm)},
                    {QStringLiteral("orderid"), entry.orderId},
                    {QStringLiteral("posseq"), entry.posseq},
                    {QStringLiteral("cardid"), entry.cardId},
                    {QStringLiteral("cardseq"), entry.cardseq},
                    {QStringLiteral("tac"), entry.tac}},
                   [entry, done](const std::optional<QJsonObject>& reply) {
                       // Only Done removes the journal entry; NoAnswer and Refused leave it for a
                       // later retry.
                       const Ack ack = !reply ? Ack::NoAnswer : TopUpProtocol::parseAck(*reply) ? Ack::Done : Ack::Refused;
                       if (ack == Ack::Done) ECardLoadJournal::remove(entry.orderId);
                       done(ack);
                   });
}

void ECardLoadFlow::revoke(ECardLoadEntry entry, std::function<void(Ack)> done) {
    m_client->send(QLatin1String(TopUpProtocol::kApiServlet),
                   {{QStringLiteral("optype"), QLatin1String(TopUpProtocol::kOpRevoke)},
                    {QStringLiteral("cardid"), entry.cardId},
                    {QStringLiteral("cardseq"), entry.cardseq},
                    {QStringLiteral("amt"), ECardChargeEntity::amountHex(entry.amountCents)},
                    {QStringLiteral("ka"), entry.ka},
                    {QStringLiteral("rand"), entry.rand},
                    {QStringLiteral("mac1"), entry.mac1},
                    {QStringLiteral("cardvaldate"), m_card ? m_card->effectiveDate : QString()},
                    {QStringLiteral("orderid"), entry.orderId},
                    {QStringLiteral("posseq"), entry.posseq}},
                   [entry, done](const std::optional<QJsonObject>& reply) {
                       // As for confirm, the entry is removed from the journal only on Done.
                       const Ack ack = !reply ? Ack::NoAnswer : TopUpProtocol::parseAck(*reply) ? Ack::Done : Ack::Refused;
                       if (ack == Ack::Done) ECardLoadJournal::remove(entry.orderId);
                       done(ack);
                   });
}

// ---------------------------------------------------------------- settling

bool ECardLoadFlow::settle() {
    // Returns false only when a flow runs or no card is read; with nothing owed it returns true
    // without becoming busy.
    if (m_busy || !m_card) return false;
    const auto owed = owedForCard();
    if (owed.isEmpty()) return true;
    setBusy(true);
    // After the last entry, busy ends and a resend is scheduled if anything is still owed.
    settleNext(owed, [this] {
        setBusy(false);
        scheduleResend();
    });
    return true;
}

// Entries are worked one after another; a step's ack is ignored, because a failure leaves the
// entry journalled for the next round.
void ECardLoadFlow::settleNext(QList<ECardLoadEntry> queue, std::function<void()> done) {
    if (queue.isEmpty()) {
        done();
        return;
    }
    ECardLoadEntry entry = queue.takeFirst();
    auto next = [this, queue, done](Ack) { settleNext(queue, done); };
    if (entry.step == Step::Confirming) return confirm(entry, next);
    if (entry.step == Step::Revoking) return revoke(entry, next);
    const QString cardseq = entry.cardseq;
    // A Crediting entry has an outcome on the card that is not known, so the card is asked for its
    // proof of that serial.
    onCard<Cmd::Proof>([cardseq](SEChannel& c) { return Cmd::proveLoad(c, cardseq); },
                       [this, entry, next](Cmd::Proof proof) mutable {
                           if (proof.kind == Cmd::Proof::Unknown) return next(Ack::NoAnswer);   // the card must be asked again later
                           const bool loaded = proof.kind == Cmd::Proof::Loaded && proof.mac2 == entry.mac2;
                           // A proof with another MAC2, or no load, moves the entry to Revoking;
                           // the proven TAC is kept only for a load that matches.
                           entry.step = loaded ? Step::Confirming : Step::Revoking;
                           entry.tac = loaded ? proof.tac : QString();
                           (void)ECardLoadJournal::put(entry);
                           if (!loaded) return revoke(entry, next);
                           postCardLoaded(entry);
                           confirm(entry, next);
                       });
}

bool ECardLoadFlow::rechargeAgain(const QString& mobile) {
    // The same conditions as startOrder, except that no amount is needed.
    if (m_busy || !m_card || !m_channel || mobile.isEmpty()) return false;
    setBusy(true);
    Q_EMIT progress(QString::fromUtf8(kSearching));
    // Owed loads for this card are settled first, so the search for unfinished orders starts from
    // a journal already worked through.
    settleNext(owedForCard(), [this, mobile] {
        if (!m_card) return end(Outcome::Failed, QString::fromUtf8(kSearchFailed));
        const QString cardId = m_card->cardCode;
        m_client->send(QLatin1String(TopUpProtocol::kApiServlet),
                       {{QStringLiteral("optype"), QLatin1String(TopUpProtocol::kOpUnfinished)},
                        {QStringLiteral("cardid"), cardId},
                        {QStringLiteral("mobile"), mobile}},
                       [this, cardId](const std::optional<QJsonObject>& reply) {
                           const auto orders = reply ? TopUpProtocol::parseOrdersReply(*reply) : TopUpProtocol::OrdersReply{};
                           // A failed search, or a card that changed meanwhile, ends the flow
                           // Failed.
                           if (!orders.ok || !m_card || m_card->cardCode != cardId)
                               return end(Outcome::Failed, QString::fromUtf8(kSearchFailed));
                           // The newest order that is not waiting on an owed step.
                           for (qsizetype i = orders.orders.size() - 1; i >= 0; --i) {
                               const auto& order = orders.orders[i];
                               const auto known = ECardLoadJournal::entry(order.orderId);
                               // A journalled entry at Crediting or later is skipped, and the next
                               // older order is tried.
                               if (known && known->step >= Step::Crediting) continue;   // its load may be on the card
                               // A journalled entry keeps its fields; only the order's id, card,
                               // amount and Paid step are set again.
                               ECardLoadEntry entry = known.value_or(ECardLoadEntry{});
                               entry.orderId = order.orderId;
                               entry.cardId = cardId;
                               entry.amountCents = order.costCents;
                               entry.step = Step::Paid;
                               (void)ECardLoadJournal::put(entry);
                               // No posseq means no MAC2 was ever issued, so the load is started
                               // from the beginning.
                               if (order.posseq.isEmpty()) return load(entry);
                               // A MAC2 was issued for it: a load the card proves for that serial
                               // may be this order's. The service tells by the TAC.
                               return loadUnlessProven(entry, order.posseq, order.cardseq);
                           }
                           // Reached when the list is empty or every order was skipped.
                           end(Outcome::Nothing, QString::fromUtf8(kNothingToLoad));
                       });
    });
    return true;
}

void ECardLoadFlow::loadUnlessProven(ECardLoadEntry entry, const QString& posseq, const QString& cardseq) {
    onCard<Cmd::Proof>([cardseq](SEChannel& c) { return Cmd::proveLoad(c, cardseq); },
                       [this, entry, posseq, cardseq](Cmd::Proof proof) mutable {
                           // When the card does not answer the proof, the order stays owed and the
                           // flow ends Pending.
                           if (proof.kind == Cmd::Proof::Unknown) return endPaidLoad(entry);
                           if (proof.kind == Cmd::Proof::NotLoaded) return load(entry);
                           // The confirm is built from a copy carrying the order's posseq, serial
                           // and proven TAC; entry stays at Paid for the load that follows a
                           // refusal.
                           ECardLoadEntry proven = entry;
                           proven.step = Step::Confirming;
                           proven.posseq = posseq;
                           proven.cardseq = cardseq;
                           proven.tac = proof.tac;
                           confirm(proven, [this, entry](Ack ack) {
                               if (ack == Ack::Done) {
                                   postCardLoaded(entry);
                                   end(Outcome::Loaded, QString::fromUtf8(kChargeOk));
                                   return reloadCardInfo();
                               }
                               if (ack == Ack::Refused) return load(entry);   // that serial's load was another order's
                               // With no answer from the service the flow ends Failed, and the
                               // journal keeps the entry at Paid.
                               end(Outcome::Failed, QString::fromUtf8(kChargeFailed));
                           });
                       });
}
