#include "platform/web/WebEngineView.h"

#include "platform/web/WebPageProfile.h"

#include <QChildEvent>
#include <QDialog>
#include <QDesktopServices>
#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <signal.h>
#include <unistd.h>

namespace {
constexpr char kScriptName[] = "trovu-document";
constexpr char kChannelScriptName[] = "trovu-channel";

// Addresses the engine hands to the desktop (a page's "tel:" links) go to the page that
// showed last, through its navigation decision.
class ExternalLinks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static ExternalLinks& shared() {
        static ExternalLinks* links = [] {
            auto* l = new ExternalLinks();   // lives for the run, as its registration does
            QDesktopServices::setUrlHandler(QStringLiteral("tel"), l, "open");
            return l;
        }();
        return *links;
    }
    QPointer<WebEnginePage> lastPage;
public Q_SLOTS:
    void open(const QUrl& url) {
        if (lastPage && lastPage->callbacks && lastPage->callbacks->decideNavigation)
            lastPage->callbacks->decideNavigation(url, true);
    }
};

// The isolated world's part: the channel client, the check of each call the page posts, and
// the queue of calls made before the channel is up. Only calls posted by the document's own
// window, of the interface's shape and within its bounds, go on; the new document is announced
// before them.
QString channelScript() {
    static const QString source = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        QString text;
        if (file.open(QIODevice::ReadOnly)) text = QString::fromUtf8(file.readAll());
        text += QStringLiteral(R"JS(
;(function (maxName, maxArgs, maxChars) {
  var queue = ['document'], bridge = null, tries = 0;
  function flush() {
    while (bridge && queue.length) {
      var c = queue.shift();
      if (c === 'document') bridge.documentCreated(); else bridge.call(c[0], c[1]);
    }
  }
  function connect() {
    if (window.qt && window.qt.webChannelTransport) {
      new QWebChannel(window.qt.webChannelTransport, function (channel) { bridge = channel.objects.trovuBridge; flush(); });
    } else if (tries++ < 50) { setTimeout(connect, 20); }
  }
  function bounded(data) {
    var c = data && typeof data === 'object' ? data.__trovuCall : null;
    if (!Array.isArray(c) || c.length !== 2 || typeof c[0] !== 'string' || !Array.isArray(c[1])) return null;
    var name = c[0], args = c[1], used = name.length;
    if (name.length > maxName || args.length > maxArgs) return null;
    for (var i = 0; i < args.length; ++i) {
      var a = args[i];
      if (typeof a === 'string') used += a.length;
      else if (typeof a !== 'number' && typeof a !== 'boolean') return null;
      if (used > maxChars) return null;
    }
    return [name, args.slice()];
  }
  window.addEventListener('message', function (e) {
    if (e.source !== window) return;
    var c = bounded(e.data);
    if (c) { queue.push(c); flush(); }
  }, true);
  connect();
})()JS");
        text += QStringLiteral("%1, %2, %3);")
                    .arg(WebViewEngine::kMaxCallName)
                    .arg(WebViewEngine::kMaxCallArguments)
                    .arg(WebViewEngine::kMaxCallCharacters);
        return text;
    }();
    return source;
}

// The main world's part: "__trovuCall" posts the call to the document's own window, with
// every argument a text, number or flag.
QString callScript() {
    return QStringLiteral(R"JS(
;(function () {
  var post = window.postMessage;
  Object.defineProperty(window, '__trovuCall', { value: function (name, args) {
    var list = [];
    for (var i = 0; args && i < args.length; ++i) {
      var a = args[i];
      list.push(a === undefined || a === null ? '' : (typeof a === 'number' || typeof a === 'boolean') ? a : String(a));
    }
    post.call(window, { __trovuCall: [String(name), list] }, '*');
  }, writable: false, configurable: false });
})();
)JS");
}
}  // namespace

void WebBridgeTransport::call(const QString& name, const QJsonArray& args) {
    if (handler) handler(name, args);
}

void WebBridgeTransport::documentCreated() {
    if (documentHandler) documentHandler();
}

WebEnginePage::WebEnginePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool WebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    ExternalLinks::shared().lastPage = this;
    if (!callbacks || !callbacks->decideNavigation) return false;
    return callbacks->decideNavigation(url, isMainFrame);
}

void WebEnginePage::javaScriptAlert(const QUrl&, const QString& msg) {
    if (stopIfOversized(msg.size())) return;
    if (callbacks && callbacks->scriptAlert) callbacks->scriptAlert(msg);
}

bool WebEnginePage::javaScriptConfirm(const QUrl&, const QString& msg) {
    stopIfOversized(msg.size());
    return false;
}

bool WebEnginePage::javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue, QString*) {
    stopIfOversized(msg.size() + defaultValue.size());
    return false;
}

void WebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                             const QString& source) {
    if (stopIfOversized(message.size() + source.size())) return;
    if (callbacks && callbacks->consoleMessage) callbacks->consoleMessage(message, line, source);
}

bool WebEnginePage::stopIfOversized(qsizetype characters) {
    if (characters <= WebViewEngine::kMaxPageTextCharacters) return false;
    stopRenderer();
    return true;
}

void WebEnginePage::stopRenderer() {
    // Each profile has renderers of its own: this page's only (never the program itself).
    const qint64 pid = renderProcessPid();
    if (pid > 0 && pid != getpid()) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

QWebEnginePage* WebEnginePage::createWindow(WebWindowType) { return nullptr; }   // no new windows

// A page gets no file of the person's: the chooser answers at once with none.
QStringList WebEnginePage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) { return {}; }

WebEngineView::WebEngineView(QWidget* parent) : QWebEngineView(parent) {
    m_profile = new WebPageProfile(this);
    m_profile->storageFull = [this] { m_page->stopRenderer(); };
    m_page = new WebEnginePage(m_profile->profile(), this);
    m_page->callbacks = &m_callbacks;
    QWebEngineSettings* s = m_page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // No page icon is shown: none is fetched and kept for each icon address a page names.
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    m_transport = new WebBridgeTransport(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("trovuBridge"), m_transport);
    m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    setPage(m_page);
    QWebEngineScript channel;
    channel.setName(QString::fromLatin1(kChannelScriptName));
    channel.setInjectionPoint(QWebEngineScript::DocumentCreation);
    channel.setWorldId(QWebEngineScript::ApplicationWorld);
    channel.setRunsOnSubFrames(false);
    channel.setSourceCode(channelScript());
    m_page->scripts().insert(channel);

    connect(this, &QWebEngineView::loadStarted, this, [this] {
        if (m_callbacks.loadStarted) m_callbacks.loadStarted();
    });
    connect(this, &QWebEngineView::loadProgress, this, [this](int p) {
        if (m_callbacks.loadProgress) m_callbacks.loadProgress(p);
    });
    // A load that was stopped (by stop(), a newer navigation, or an answer without content such
    // as 204) leaves the page shown: it is no failure.
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadFailedStatus:
            if (m_callbacks.loadFinished) m_callbacks.loadFinished(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            if (m_callbacks.loadStopped) m_callbacks.loadStopped();
            break;
        case QWebEngineLoadingInfo::LoadStartedStatus:
            break;
        }
    });
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString& t) {
        if (!m_titleSecond.isValid() || m_titleSecond.elapsed() >= 1000) {
            m_titleSecond.start();
            m_titlesThisSecond = 0;
        }
        if (++m_titlesThisSecond > kMaxTitlesPerSecond) {
            if (m_titlesThisSecond == kMaxTitlesPerSecond + 1) m_page->stopRenderer();
            return;
        }
        if (m_callbacks.titleChanged) m_callbacks.titleChanged(t);
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus && m_callbacks.pageCrashed) m_callbacks.pageCrashed();
            });
}

WebEngineView::~WebEngineView() {
    *m_alive = false;
    m_callbacks = {};
    m_page->callbacks = nullptr;
    m_transport->handler = nullptr;
    m_transport->documentHandler = nullptr;
    // The page goes before the view and the channel it uses, and the profile after the page.
    setPage(nullptr);
    delete m_page;
    WebPageProfile::release(m_profile);
}

// The engine makes its dialogs children of the view. One that shows as a widget is hidden
// before it is polished for showing; one the platform shows natively is declined on the next turn.
void WebEngineView::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    if (event->polished()) {
        if (auto* dialog = qobject_cast<QDialog*>(event->child())) decline(dialog);
    } else if (event->added()) {
        // Not yet a dialog while it is being made: looked at once its maker has returned.
        QMetaObject::invokeMethod(this, [child = QPointer<QObject>(event->child())] {
            if (auto* dialog = qobject_cast<QDialog*>(child.data())) decline(dialog);
        }, Qt::QueuedConnection);
    }
}

void WebEngineView::decline(QDialog* dialog) {
    static const char kDeclined[] = "trovuDeclined";
    if (dialog->property(kDeclined).toBool()) return;   // answered once only
    dialog->setProperty(kDeclined, true);
    dialog->setAttribute(Qt::WA_DontShowOnScreen);
    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
}

void WebEngineView::setCallbacks(Callbacks callbacks) {
    m_callbacks = std::move(callbacks);
    m_transport->handler = [this](const QString& name, const QJsonArray& args) {
        if (m_callbacks.bridgeCall) m_callbacks.bridgeCall(name, args);
    };
    m_transport->documentHandler = [this] {
        if (m_callbacks.documentCreated) m_callbacks.documentCreated();
    };
}

void WebEngineView::setDocumentScript(const QString& source) {
    QWebEngineScriptCollection& scripts = m_page->scripts();
    for (const QWebEngineScript& old : scripts.find(QString::fromLatin1(kScriptName))) scripts.remove(old);
    QWebEngineScript script;
    script.setName(QString::fromLatin1(kScriptName));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(callScript() + QLatin1Char('\n') + source);
    scripts.insert(script);
}

bool WebEngineView::canGoBack() const { return m_page->history()->canGoBack(); }

void WebEngineView::runJavaScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (!done) {
        m_page->runJavaScript(script, QWebEngineScript::MainWorld);
        return;
    }
    m_page->runJavaScript(script, QWebEngineScript::MainWorld, [alive = m_alive, done = std::move(done)](const QVariant& v) {
        if (*alive) done(v);
    });
}

extern "C" __attribute__((visibility("default"))) WebViewEngine* trovu_make_web_view(QWidget* parent) {
    // Root runs the engine without its sandbox; there is no GPU to probe.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    return new WebEngineView(parent);
}

#include "WebEngineView.moc"
