#pragma once
// What a request to the bus server needs from the application: the current city and user,
// the position in device coordinates, the encryption versions the server may use and the
// protocol settings. The application object implements it and installs itself with
// setCurrent(); the context is not owned. Main thread only.
#include "protocol/ProtocolSettings.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class RequestContext {
public:
    virtual ~RequestContext() = default;

    [[nodiscard]] virtual QVariantMap currentCity() const = 0;   // empty when no city is chosen
    [[nodiscard]] virtual QVariantMap user() const = 0;          // empty when nobody is signed in
    [[nodiscard]] virtual double currentLatReal() const = 0;
    [[nodiscard]] virtual double currentLngReal() const = 0;
    [[nodiscard]] virtual QStringList encryptSupportVersions() const = 0;
    [[nodiscard]] virtual const ProtocolSettings& protocolSettings() const = 0;
    // The edition's "APP_ID" (for the update alert's store page); empty when unknown.
    [[nodiscard]] virtual QString appStoreIdentifier() const { return {}; }
    // The device's advertising identifier as UUID text; empty when there is none.
    [[nodiscard]] virtual QString advertisingIdentifier() const;

    static void setCurrent(RequestContext* context);   // nullptr clears
    [[nodiscard]] static RequestContext* current();
};
