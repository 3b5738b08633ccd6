#pragma once
// The simulated payment bracelets on 127.0.0.1: each carries a purse card whose commands the
// application's card kit sends over HTTP. The purse lives here, so the bus server's card
// queries (CardHandlers) show the same money as the bracelet.
//
//   GET  /bracelet/devices             {"devices":[{"name","uuid"}]}
//   POST /bracelet/session?device=UUID a new card session (channel opened): 200
//   POST /bracelet/apdu?device=UUID    body: the command as hex; 200 with the answer as hex,
//                                      503 the bracelet disconnected, 504 the card did not answer
//
// Faults, one shot each, chosen by the command's leading hex: no answer; a disconnection
// before the command reaches the card; a disconnection after the card executed it (its answer
// lost); a refusal with a status word; an executed command answered with another status word
// only; a latency in seconds on the platform clock. Main thread only.
#include "sim/lib/PurseCard.h"

#include <QHttpServer>
#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class LateReply;
class QHttpServerResponder;

class BraceletService : public QObject {
public:
    struct Fault {
        QString commandPrefix;   // upper-case hex, e.g. "8052" for CREDIT FOR LOAD
        bool noAnswer = false;
        bool disconnectBefore = false;
        bool disconnectAfter = false;
        double latencySeconds = 0;
        QString refuseWith;      // answer this status word without executing the command
        QString statusAfter;     // execute the command, then answer only this status word
    };
    struct Device {
        QString name;
        QString uuid;
        std::unique_ptr<PurseCard> card;
    };

    // One demo bracelet with a card of 25.50 yuan and a few rides, keys and PIN from the card settings.
    BraceletService(const QByteArray& loadKey, const QByteArray& tacKey, const QString& pin, QObject* parent = nullptr);
    ~BraceletService() override;

    quint16 listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const { return m_port; }

    [[nodiscard]] PurseCard* card(const QString& cardCode) const;
    [[nodiscard]] PurseCard* demoCard() const { return m_devices.front().card.get(); }
    [[nodiscard]] const std::vector<Device>& devices() const { return m_devices; }
    void addFault(const Fault& fault) { m_faults.append(fault); }
    void clearFaults() { m_faults.clear(); }
    [[nodiscard]] int commandCount() const { return m_commands; }
    [[nodiscard]] const QStringList& commandLog() const { return m_log; }   // commands that reached a card
    // Requests received so far, and late answers waiting with their connection open.
    [[nodiscard]] int receivedCount() const { return m_received; }
    [[nodiscard]] int heldCount() const;

    static constexpr char kDemoCardCode[] = "0791000000012345";

private:
    void serve(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    QHttpServer m_server;
    quint16 m_port = 0;
    std::vector<Device> m_devices;
    QList<Fault> m_faults;
    int m_commands = 0;
    QStringList m_log;
    int m_received = 0;
    std::vector<std::shared_ptr<LateReply>> m_held;   // late answers
};
