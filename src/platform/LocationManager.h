#pragma once

#include "platform/CoreLocationTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The device's location service. Positions come from the process-wide LocationSource (a
// setting or a replayed track) or from a test (setPosition); no hardware is used. Reports
// reach the delegate on the main thread, never from inside the call that started them. The
// position itself is device coordinates (WGS-84).
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateLocation(double latitude, double longitude) = 0;
    virtual void locationManagerDidUpdateHeading(const CLHeading& heading) {}
};

class LocationManager : public QObject {
public:
    enum AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    explicit LocationManager(QObject* parent = nullptr);

    // Process-wide switches of the stand-in (the platform's settings).
    static bool locationServicesEnabled();
    static void setLocationServicesEnabled(bool enabled);
    static AuthorizationStatus authorizationStatus();
    static void setAuthorizationStatus(AuthorizationStatus status);

    double distanceFilter = -1;     // metres; -1 = none
    double desiredAccuracy = 0;     // metres
    // Held weakly through `delegateOwner` (the QObject that owns the delegate).
    void setDelegate(LocationManagerDelegate* delegate, QObject* delegateOwner);

    // Starting reports the known position (if any) on a later turn, then every change.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    [[nodiscard]] bool isUpdating() const { return m_updating; }
    [[nodiscard]] int startCount() const { return m_startCount; }
    void startUpdatingHeading();
    void stopUpdatingHeading();
    [[nodiscard]] bool isUpdatingHeading() const { return m_updatingHeading; }

    // The known position (none until set). While updating, a new position is reported later.
    void setPosition(double latitude, double longitude);
    [[nodiscard]] bool hasPosition() const { return m_hasPosition; }

private:
    void reportLater();
    void reportHeadingLater();
    void takeSourcePosition();

    LocationManagerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateOwner;
    bool m_updating = false;
    bool m_updatingHeading = false;
    int m_startCount = 0;
    bool m_hasPosition = false;
    double m_lat = 0;
    double m_lng = 0;
};
