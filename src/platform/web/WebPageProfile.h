#pragma once
// A page's own browser profile, made with the page and gone with it. Cookies and the HTTP cache
// stay in memory (the cache bounded by kHttpCacheBytes); what the page's scripts store
// (IndexedDB, local storage, cache storage, file systems) goes to a fresh folder
// "trovu-web-<pid>-XXXXXX" in the temporary directory, not into the program's memory. Nothing a
// page stores is seen by a page opened after it. (Without a temporary folder to be had, the
// profile is off the record: what the page stores stays in memory, within the engine's quota.)
//
// The folder is watched: every kWatchIntervalMs its files are counted off the main thread, and
// while they pass kMaxStorageBytes storageFull() is called on the main thread (the owner stops
// the page: the engine's own quota, a share of the disk, cannot be set).
//
// release() hands the profile back once its page is deleted. The profile is deleted
// kReleaseDelayMs later (or when the application quits), when the engine has let go of the
// page's frames and requests: deleted at once after a busy page, it holds the main thread for up
// to a second. The memory the page held then goes back to the system, and its folder is removed
// off the main thread, once more kSweepAgainMs later for what the engine's storage threads still
// write while they close, and at exit. A new profile removes the folders of runs that are no
// longer running (ended early, or crashed).
//
// Main thread only.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class QWebEngineProfile;

class WebPageProfile : public QObject {
    Q_OBJECT
public:
    static constexpr int kHttpCacheBytes = 16 << 20;
    static constexpr qint64 kMaxStorageBytes = 64 << 20;
    static constexpr int kWatchIntervalMs = 1000;
    static constexpr int kReleaseDelayMs = 3000;
    static constexpr int kSweepAgainMs = 5000;

    explicit WebPageProfile(QObject* parent);

    [[nodiscard]] QWebEngineProfile* profile() const { return m_profile; }
    std::function<void()> storageFull;

    // Takes the profile back after the last page that used it was deleted.
    static void release(WebPageProfile* profile);

private:
    ~WebPageProfile() override;
    void watch();

    QWebEngineProfile* m_profile = nullptr;
    QString m_path;
    QTimer* m_watch = nullptr;
    bool m_counting = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
