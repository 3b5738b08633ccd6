#pragma once
// The city list's download for the application object: the saved file "cities" before it,
// the request to the edition's CITYS_FILE_URL, the reply turned into AppDelegate::cities and
// versionInfo (and the file), "reloadCityResult" after it, and the new-version alert of the
// list's version information once per run. The lists stay in the application object.
//
// Main thread only. Owned by the application object; a request in flight goes with it.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

class AppDelegate;
class CityListRequest;

class CityListSync {
public:
    explicit CityListSync(AppDelegate& app) : m_app(app) {}
    ~CityListSync();
    CityListSync(const CityListSync&) = delete;
    CityListSync& operator=(const CityListSync&) = delete;

    // Starts the download (a newer one supersedes one in flight).
    void reload();
    void finished(const QByteArray& body);
    void failed(const QString& statusMessage);
    // Whole-list replacement of the city list with its file (dictionaries checked first).
    void setCities(const QVariantList& list);
    // The address reload fetches (invalid when the edition has none).
    [[nodiscard]] QUrl url() const;

private:
    void loadSaved();
    // The new-version alert of the city list's version information, once per run, on the screen
    // shown when the list arrives.
    void checkVersionOnce();

    AppDelegate& m_app;
    QPointer<CityListRequest> m_request;
    bool m_versionChecked = false;
};
