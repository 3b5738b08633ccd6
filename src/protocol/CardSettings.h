#pragma once
// Settings of the card top-up, read from resources/card.json (path overridable with
// $TROVU_CARD_SETTINGS): the top-up service's host and port, its signing secret and the card's
// PIN. The purse keys are the simulated card's, in the simulator's data only (sim/lib/CardKeys).
// Secrets: never logged.
#include <QByteArray>
#include <QString>

#include <optional>

struct CardSettings {
    QString topUpHost;
    int topUpPort = 18080;
    QByteArray topUpSecret;
    QString cardPin;          // 4-12 decimal digits

    static constexpr char kFileName[] = "card.json";
    static constexpr char kPathVariable[] = "TROVU_CARD_SETTINGS";

    [[nodiscard]] static std::optional<CardSettings> load(const QString& path, QString* error = nullptr);
    [[nodiscard]] static QString defaultPath();
    // The file at defaultPath(), or nullopt (reason logged without any value).
    [[nodiscard]] static std::optional<CardSettings> loadDefault();
    // "host:port" from the command line that replaces topUpHost and topUpPort; empty: none.
    static void setTopUpAddressOverride(const QString& hostPort);
    [[nodiscard]] static QString topUpAddressOverride();
};
