#pragma once

#include "platform/MapSearchDelegate.h"
#include "platform/MapSearchTypes.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The map's searches: district search, reverse geocoding, places by keyword in a city (with
// pages), places around a point, and walking routes, answered as JSON over HTTP by the map
// search service (the simulator's on loopback). The program has one search object; screens
// take over its delegate when they appear. Every failure reaches the one failure callback.
//
// A request carries the delegate that was current when it was sent: its answer goes to that
// delegate only, on a later turn, and is dropped when that delegate is gone (a QObject
// delegate is held weakly). Requests are children of the search object and end with it or
// with cancelAllRequests(). Main thread only.
class MapSearch : public QObject {
public:
    static constexpr int kTimeoutMSecs = 10000;
    static constexpr qint64 kMaxReplyBytes = 256 * 1024;
    static constexpr int kMaxKeywordLength = 64;
    static constexpr int kMaxPageSize = 50;
    static constexpr int kMaxPage = 100;
    static constexpr int kMaxRadius = 50000;

    explicit MapSearch(QObject* parent = nullptr);
    ~MapSearch() override;

    static void setApiKey(const QString& key);
    [[nodiscard]] static QString apiKey();
    // The service's base address, e.g. http://127.0.0.1:18092 (a setting; none by default).
    static void setServiceAddress(const QUrl& address);
    [[nodiscard]] static QUrl serviceAddress();

    void setDelegate(MapSearchDelegate* delegate);
    [[nodiscard]] MapSearchDelegate* delegate() const;

    // Each returns the request's number (from 1).
    int AMapDistrictSearch(const AMapDistrictSearchRequest& request);
    int AMapReGoecodeSearch(const AMapReGeocodeSearchRequest& request);
    int AMapPOIKeywordsSearch(const AMapPOIKeywordsSearchRequest& request);
    int AMapPOIAroundSearch(const AMapPOIAroundSearchRequest& request);
    int AMapWalkingRouteSearch(const AMapWalkingRouteSearchRequest& request);
    void cancelAllRequests();
    [[nodiscard]] int pendingCount() const;

    // Reply bodies to answers; nullopt with the reason when the body is not a good answer.
    [[nodiscard]] static std::optional<AMapDistrictSearchResponse> parseDistrictReply(const QByteArray& body,
                                                                                    QString* error = nullptr);
    [[nodiscard]] static std::optional<AMapReGeocodeSearchResponse> parseReGeocodeReply(const QByteArray& body,
                                                                                      QString* error = nullptr);
    [[nodiscard]] static std::optional<AMapPOISearchResponse> parsePOIReply(const QByteArray& body,
                                                                          QString* error = nullptr);
    [[nodiscard]] static std::optional<AMapRouteSearchResponse> parseWalkingReply(const QByteArray& body,
                                                                                QString* error = nullptr);

private:
    struct Asker {
        MapSearchDelegate* delegate = nullptr;
        QPointer<QObject> guard;
        bool isQObject = false;
        [[nodiscard]] MapSearchDelegate* get() const { return isQObject && !guard ? nullptr : delegate; }
    };
    using Handler = std::function<void(MapSearchDelegate*, const QByteArray& body)>;
    int send(const QString& path, const QList<std::pair<QString, QString>>& query, Handler handler);
    void failLater(const Asker& asker, const QString& error);
    [[nodiscard]] Asker currentAsker() const;

    MapSearchDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsQObject = false;
    int m_lastRequest = 0;
};
