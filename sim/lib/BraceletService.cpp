/*
 * Serves the simulated bracelets from one loopback HTTP server. No routes are registered, so every
 * request reaches serve(), which lists the devices, resets a card for a new session, or decodes a
 * hex command and passes it to that device's PurseCard. Before a command reaches the card, the
 * first fault whose prefix matches it is taken out of m_faults, so each fault fires once. Answers
 * delayed by a latency fault wait in m_held as a LateReply until a platform timer writes them.
 */
#include "sim/lib/BraceletService.h"

#include "platform/CardHexUtil.h"
#include "platform/Timer.h"
#include "sim/lib/LateReply.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>

BraceletService::BraceletService(const QByteArray& loadKey, const QByteArray& tacKey, const QString& pin, QObject* parent)
    : QObject(parent) {
    Device d;
    d.name = QStringLiteral("TROVU-B345");
    d.uuid = QStringLiteral("6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F");
    d.card = std::make_unique<PurseCard>(QLatin1String(kDemoCardCode), 2550 + 400, loadKey, tacKey, pin);
    d.card->addPurchase(200, QStringLiteral("20261210081502"));
    d.card->addPurchase(200, QStringLiteral("20261211180744"));
    m_devices.push_back(std::move(d));
    m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        serve(request, std::move(responder));
    });
}

BraceletService::~BraceletService() = default;

quint16 BraceletService::listen(quint16 port) {
    // Port 0 gives an ephemeral port; m_port keeps what listen() returned, 0 when it failed.
    m_port = m_server.listen(QHostAddress::LocalHost, port);
    return m_port;
}

PurseCard* BraceletService::card(const QString& cardCode) const {
    for (const auto& d : m_devices)
        if (d.card->cardCode() == cardCode) return d.card.get();
    return nullptr;
}

int BraceletService::heldCount() const {
    // Counts only held replies still reporting isOpen(); each entry is also erased by its own
    // timer once written.
    return static_cast<int>(std::count_if(m_held.begin(), m_held.end(), [](const auto& h) { return h->isOpen(); }));
}

void BraceletService::serve(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    // Counts every request, including listings and those answered 404 or 400.
    ++m_received;
    const QString path = request.url().path();
    if (path == QLatin1String("/bracelet/devices")) {
        QJsonArray list;
        for (const auto& d : m_devices) list.append(QJsonObject{{"name", d.name}, {"uuid", d.uuid}});
        responder.write(QJsonDocument(QJsonObject{{"devices", list}}));
        return;
    }
    const QString uuid = QUrlQuery(request.url()).queryItemValue(QStringLiteral("device"));
    PurseCard* card = nullptr;
    // No break: if two devices shared a uuid, the last would win. A missing device query matches
    // no device.
    for (const auto& d : m_devices)
        if (d.uuid == uuid) card = d.card.get();
    // Checked before the path, so a GET to /bracelet/apdu gets 404, not 400.
    if (!card || request.method() != QHttpServerRequest::Method::Post) {
        responder.write(QHttpServerResponder::StatusCode::NotFound);
        return;
    }
    if (path == QLatin1String("/bracelet/session")) {
        card->reset();
        responder.write(QHttpServerResponder::StatusCode::Ok);
        return;
    }
    // Trimming lets a trailing newline pass; bad hex, an empty command or any other path under a
    // known device gives 400.
    const auto command = CardHexUtil::hexToBytes(QString::fromLatin1(request.body().trimmed()));
    if (path != QLatin1String("/bracelet/apdu") || !command || command->isEmpty()) {
        responder.write(QHttpServerResponder::StatusCode::BadRequest);
        return;
    }
    // Prefixes are matched against this re-encoded hex, not the body as sent.
    const QString hex = CardHexUtil::bytesToHex(*command);
    Fault fault;
    for (qsizetype i = 0; i < m_faults.size(); ++i)
        if (hex.startsWith(m_faults[i].commandPrefix)) {
            fault = m_faults.takeAt(i);
            break;
        }
    // The flags are checked in this order, so noAnswer wins over every other flag set on the same
    // fault; none of these three reach the card.
    if (fault.noAnswer) {
        responder.write(QHttpServerResponder::StatusCode::GatewayTimeout);
        return;
    }
    if (fault.disconnectBefore) {
        card->reset();
        responder.write(QHttpServerResponder::StatusCode::ServiceUnavailable);
        return;
    }
    if (!fault.refuseWith.isEmpty()) {
        responder.write(fault.refuseWith.toLatin1(), "text/plain");
        return;
    }
    // Only commands passed to the card are counted and logged.
    ++m_commands;
    m_log << hex;
    const QByteArray answer = card->transmit(*command);
    // The card has already executed the command here, so its state changed though the answer is
    // dropped.
    if (fault.disconnectAfter) {
        card->reset();
        responder.write(QHttpServerResponder::StatusCode::ServiceUnavailable);
        return;
    }
    const QByteArray body = fault.statusAfter.isEmpty() ? CardHexUtil::bytesToHex(answer).toLatin1() : fault.statusAfter.toLatin1();
    if (fault.latencySeconds <= 0) {
        responder.write(body, "text/plain");
        return;
    }
    // The lambda holds its own copy of the shared pointer, so the reply outlives its removal from
    // m_held until the write is done.
    auto late = std::make_shared<LateReply>(std::move(responder));
    m_held.push_back(late);
    Timer::scheduledTimer(this, fault.latencySeconds, false, [this, late, body] {
        late->write(body, "text/plain");
        std::erase(m_held, late);
    });
}
