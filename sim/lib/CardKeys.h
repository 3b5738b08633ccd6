#pragma once
// The simulated purse card's keys: the load key (session key of MAC1 and MAC2) and the TAC key,
// from card-keys.json in the simulator's data folder. They belong to the simulated card and
// top-up service only; the application never reads them. Never logged.
#include <QByteArray>
#include <QString>

#include <optional>

struct CardKeys {
    QByteArray purseLoadKey;   // 16 bytes
    QByteArray purseTacKey;    // 16 bytes

    static constexpr char kFileName[] = "card-keys.json";

    [[nodiscard]] static std::optional<CardKeys> load(const QString& path, QString* error = nullptr);
    // card-keys.json of CityListService::defaultDataDir(), or nullopt (reason on stderr, no value).
    [[nodiscard]] static std::optional<CardKeys> loadDefault();
};
