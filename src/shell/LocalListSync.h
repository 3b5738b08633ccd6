#pragma once
// The local stop and line lists of the current city for the application object: each list is
// read from its file, then its version is checked with the bus server (commands of
// VersionParamObj); a newer list from the reply replaces AppDelegate::localStations or
// localRoutes and its file. A reply of an earlier city is dropped; a list is never replaced
// with nothing, nor with one longer than a city's lists can be (LocalLists::kMaxStations,
// kMaxRoutes). The lists stay in the application object, which is the requests' delegate and
// hands their replies here.
//
// Main thread only. Owned by the application object; requests in flight are cancelled with it.
#include <QPointer>

#include <cstdint>

class AppDelegate;
class HttpProcessor;
struct HttpReply;

class LocalListSync {
public:
    explicit LocalListSync(AppDelegate& app) : m_app(app) {}
    ~LocalListSync();
    LocalListSync(const LocalListSync&) = delete;
    LocalListSync& operator=(const LocalListSync&) = delete;

    void checkStations();
    void checkRoutes();
    // Whether a stop or line version check is still waiting for its reply.
    [[nodiscard]] bool isChecking() const { return !m_stationRequest.isNull() || !m_routeRequest.isNull(); }
    // Whether commandType is one of the two version checks.
    [[nodiscard]] static bool handles(int32_t commandType);
    void replied(const HttpReply& reply, int32_t commandType, HttpProcessor* processor);
    void failed(const HttpReply& reply, HttpProcessor* processor);

private:
    void handleStationReply(const HttpReply& reply, HttpProcessor* processor);
    void handleRouteReply(const HttpReply& reply, HttpProcessor* processor);
    [[nodiscard]] bool belongsToCurrentCity(HttpProcessor* processor) const;
    void forgetRequest(HttpProcessor* processor);
    static void announceLocalListsChanged();

    AppDelegate& m_app;
    QPointer<HttpProcessor> m_stationRequest;
    QPointer<HttpProcessor> m_routeRequest;
};
