#pragma once
// The web view as the screens see it: a page widget with a navigation decision before every
// load, title, progress, start, finish, stop and failure reports, a script injected into every new
// document before the page's own scripts, script calls into the page, back history, and
// calls from the page's scripts to the application ("__trovuCall(name, [args])"), each of them
// bounded in size before it leaves the page.
//
// The browser engine behind it lives in its own shared library (libtrovu_webengine), loaded
// by WebViewFactory when the first page is made, so start-up does not load it. The interface
// is header-only and has no meta-object, so that library needs nothing of ours.
//
// Main thread only. The page widget is a child of the parent given to the factory and owns
// the engine object; the engine never calls back after the widget is gone.
#include <QJsonArray>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

class WebViewEngine {
public:
    static constexpr int kMaxCallName = 64;
    static constexpr int kMaxCallArguments = 8;
    static constexpr int kMaxCallCharacters = 16 * 1024;
    // A page that changes its title more often than this within a second is stopped as a
    // renderer that died: the engine queues every change it is sent, faster than it hands them on.
    static constexpr int kMaxTitlesPerSecond = 100;
    // A page whose dialog (alert, confirm, prompt with its default) or console line is longer
    // than this is stopped the same way.
    static constexpr int kMaxPageTextCharacters = 1 << 20;

    struct Callbacks {
        // Every navigation, before it starts: true lets it load. isMainFrame false: a frame.
        std::function<bool(const QUrl& url, bool isMainFrame)> decideNavigation;
        std::function<void()> loadStarted;
        std::function<void(int percent)> loadProgress;
        // A load ended: ok true with its page, false when it failed (the engine's error page).
        std::function<void(bool ok)> loadFinished;
        // A load ended without a page of its own (stopped, overtaken by a newer navigation, or
        // answered without content): the page shown before stays.
        std::function<void()> loadStopped;
        // The page's title, each change up to kMaxTitlesPerSecond in a second.
        std::function<void(const QString& title)> titleChanged;
        // A call of "__trovuCall(name, args)" from the current document's main world: a name of
        // at most kMaxCallName characters and at most kMaxCallArguments texts, numbers or flags
        // with kMaxCallCharacters in all. A larger call is dropped inside the page.
        std::function<void(const QString& name, const QJsonArray& args)> bridgeCall;
        // A script's "window.alert(text)".
        std::function<void(const QString& text)> scriptAlert;
        // A new document of the main frame has been made (a navigation that loads nothing, such
        // as an answer without content, makes none). Comes before that document's calls.
        std::function<void()> documentCreated;
        // The page's renderer died (crashed, killed, out of memory, or stopped for what the page
        // did): the view shows nothing until the next load.
        std::function<void()> pageCrashed;
        // A line the page wrote to its script console, as the page wrote it.
        std::function<void(const QString& message, int line, const QString& source)> consoleMessage;
    };

    virtual ~WebViewEngine() = default;

    [[nodiscard]] virtual QWidget* widget() = 0;
    virtual void setCallbacks(Callbacks callbacks) = 0;
    // Replaces the script run in every new document (main frame), before the page's scripts.
    virtual void setDocumentScript(const QString& source) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool canGoBack() const = 0;
    virtual void back() = 0;
    [[nodiscard]] virtual QUrl url() const = 0;
    [[nodiscard]] virtual QString title() const = 0;
    // Runs a script in the current document; done (if any) gets its result on a later turn.
    virtual void runJavaScript(const QString& script, std::function<void(const QVariant&)> done = {}) = 0;
};

// The C entry point of the engine library.
extern "C" {
using TrovuMakeWebView = WebViewEngine* (*)(QWidget* parent);
}
