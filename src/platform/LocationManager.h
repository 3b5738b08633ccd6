#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// The device's location service. Positions come from a setting or a test (setPosition); no
// hardware is used. Reports reach the delegate on the main thread, never from inside the call
// that started them. The position itself is device coordinates (WGS-84).
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateLocation(double latitude, double longitude) = 0;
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

    void startUpdatingLocation();
    void stopUpdatingLocation();
    [[nodiscard]] bool isUpdating() const { return m_updating; }
    [[nodiscard]] int startCount() const { return m_startCount; }

    // The known position (none until set). While updating, a new position is reported later.
    void setPosition(double latitude, double longitude);
    [[nodiscard]] bool hasPosition() const { return m_hasPosition; }

private:
    void reportLater();

    LocationManagerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateOwner;
    bool m_updating = false;
    int m_startCount = 0;
    bool m_hasPosition = false;
    double m_lat = 0;
    double m_lng = 0;
};
