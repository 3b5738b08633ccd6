#pragma once
// Settings of the bus-server exchange, read from a JSON file shipped with the build
// (resources/protocol.json). The signature text is a secret: it is never logged.
#include <QString>
#include <optional>

struct ProtocolSettings {
    QString signText;                 // the request-signature fixed text
    QString nationwideHost;           // host of the nationwide server
    int nationwidePort = 8081;        // its port
    QString storeAddress;             // the store page for the update alert; "{APP_ID}" is replaced

    static constexpr char kFileName[] = "protocol.json";
    static constexpr char kPathVariable[] = "TROVU_PROTOCOL_SETTINGS";

    // Reads and checks a settings file; empty optional with the reason in *error.
    [[nodiscard]] static std::optional<ProtocolSettings> load(const QString& path, QString* error = nullptr);
    // The file to read: $TROVU_PROTOCOL_SETTINGS when set, else protocol.json of the resources
    // directory (platform/Resources.h); empty when there is none.
    [[nodiscard]] static QString defaultPath();
    // $pathVariable when set, else resources/<fileName> in the program's folder or a parent.
    [[nodiscard]] static QString findResource(const char* fileName, const char* pathVariable);
    // The store address for an application identifier (digits only; empty text otherwise).
    [[nodiscard]] QString storeAddressFor(const QString& appId) const;
};
