#pragma once
// The web view on Qt WebEngine: a profile of the page's own that goes with it (WebPageProfile),
// a page that asks its owner before every navigation, the owner's document script injected in
// the main world at document creation, and one channel object through which the document's
// "__trovuCall(name, args)" reaches the owner.
//
// The channel lives in an isolated script world that the page's scripts cannot reach. A call
// travels from the main world to it as a window message; there it is checked against the
// interface's bounds and dropped when larger, so an oversized call never leaves the page's
// renderer, and only well-formed calls go on through the channel.
//
// No desktop dialog opens for a page: the file chooser answers with no file, and the dialogs
// the engine opens on the view itself (the colour picker, its message boxes) are declined
// before they show. A page whose stored data pass their bound, that changes its title more often
// than kMaxTitlesPerSecond, or that hands over a dialog or console text of more than
// kMaxPageTextCharacters, has its renderer stopped: the owner hears of a renderer that died.
// (Such a text has been copied by then; the stop keeps the page from doing it again.)
//
// Main thread only. Built into libtrovu_webengine only; it uses nothing of the application
// but the header-only WebViewEngine interface.
#include "platform/ui/WebViewEngine.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

class QDialog;
class QWebChannel;
class WebPageProfile;

// The object the channel client in the isolated world talks to.
class WebBridgeTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<void(const QString&, const QJsonArray&)> handler;
    std::function<void()> documentHandler;
    Q_INVOKABLE void call(const QString& name, const QJsonArray& args);
    Q_INVOKABLE void documentCreated();
};

class WebEnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    WebEnginePage(QWebEngineProfile* profile, QObject* parent);
    WebViewEngine::Callbacks* callbacks = nullptr;
    // Ends the page's renderer at once; the page shows nothing until its next load.
    void stopRenderer();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles, const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    // A text from the page larger than any it needs stops it (true), before anything more is made of it.
    bool stopIfOversized(qsizetype characters);
};

class WebEngineView : public QWebEngineView, public WebViewEngine {
    Q_OBJECT
public:
    explicit WebEngineView(QWidget* parent);
    ~WebEngineView() override;

    [[nodiscard]] QWidget* widget() override { return this; }
    void setCallbacks(Callbacks callbacks) override;
    void setDocumentScript(const QString& source) override;
    void load(const QUrl& url) override { QWebEngineView::load(url); }
    void stop() override { QWebEngineView::stop(); }
    [[nodiscard]] bool canGoBack() const override;
    void back() override { QWebEngineView::back(); }
    [[nodiscard]] QUrl url() const override { return QWebEngineView::url(); }
    [[nodiscard]] QString title() const override { return QWebEngineView::title(); }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override;

protected:
    void childEvent(QChildEvent* event) override;

private:
    static void decline(QDialog* dialog);

    Callbacks m_callbacks;
    WebPageProfile* m_profile = nullptr;
    QElapsedTimer m_titleSecond;   // the titles of the page in the second that began then
    int m_titlesThisSecond = 0;
    WebEnginePage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    WebBridgeTransport* m_transport = nullptr;
    // False once the view is going: the engine answers scripts still pending while the page is
    // destroyed (with an empty value), and those answers must not reach their callers.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
