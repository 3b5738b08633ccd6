/*
 * Mirrors the shared LocationSource into per-manager state and forwards changes to a delegate on a
 * later run-loop turn. The source's position is copied on construction and on each change, whether
 * or not updates are on, so a later start can report it at once. Posted reports recheck the flags
 * and the delegate owner when they run, so stopping before that turn silences them.
 */
#include "platform/LocationManager.h"

#include "platform/LocationSource.h"
#include "platform/RunLoop.h"

namespace {
// These are process-wide settings shared by every manager; the defaults are services on and
// authorized.
bool g_enabled = true;
LocationManager::AuthorizationStatus g_status = LocationManager::Authorized;
}  // namespace

LocationManager::LocationManager(QObject* parent) : QObject(parent) {
    auto& source = LocationSource::shared();
    connect(&source, &LocationSource::positionChanged, this, [this] {
        takeSourcePosition();
        if (m_updating) reportLater();
    });
    connect(&source, &LocationSource::headingChanged, this, [this] {
        if (m_updatingHeading) reportHeadingLater();
    });
    takeSourcePosition();
}

bool LocationManager::locationServicesEnabled() { return g_enabled; }
void LocationManager::setLocationServicesEnabled(bool enabled) { g_enabled = enabled; }
LocationManager::AuthorizationStatus LocationManager::authorizationStatus() { return g_status; }
void LocationManager::setAuthorizationStatus(AuthorizationStatus status) { g_status = status; }

void LocationManager::setDelegate(LocationManagerDelegate* delegate, QObject* delegateOwner) {
    m_delegate = delegate;
    m_delegateOwner = delegateOwner;
}

void LocationManager::startUpdatingLocation() {
    m_updating = true;
    // Counted on every call, including repeated calls made while already updating.
    ++m_startCount;
    if (m_hasPosition) reportLater();
}

void LocationManager::stopUpdatingLocation() { m_updating = false; }

void LocationManager::startUpdatingHeading() {
    m_updatingHeading = true;
    if (LocationSource::shared().heading()) reportHeadingLater();
}

void LocationManager::stopUpdatingHeading() { m_updatingHeading = false; }

void LocationManager::setPosition(double latitude, double longitude) {
    m_hasPosition = true;
    m_lat = latitude;
    m_lng = longitude;
    if (m_updating) reportLater();
}

void LocationManager::takeSourcePosition() {
    // When the source has no position, the manager keeps its earlier one, including one given by
    // setPosition.
    if (const auto p = LocationSource::shared().position()) {
        m_hasPosition = true;
        m_lat = p->latitude;
        m_lng = p->longitude;
    }
}

void LocationManager::reportLater() {
    RunLoop::post(this, [this] {
        if (!m_updating || !m_hasPosition || !m_delegateOwner || !m_delegate) return;
        // The position is read when the post runs, so two changes before that turn report the
        // latest position twice.
        m_delegate->locationManagerDidUpdateLocation(m_lat, m_lng);
    });
}

void LocationManager::reportHeadingLater() {
    RunLoop::post(this, [this] {
        const auto heading = LocationSource::shared().heading();
        if (!m_updatingHeading || !heading || !m_delegateOwner || !m_delegate) return;
        m_delegate->locationManagerDidUpdateHeading(*heading);
    });
}
