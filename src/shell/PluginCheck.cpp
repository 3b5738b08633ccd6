/*
 * Runs the self-test's two plug-in checks. Each returns an empty string on success or a message
 * naming the fault.
 */
#include "shell/PluginCheck.h"

#include "platform/ui/AudioPlayer.h"
#include "platform/ui/WebViewFactory.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

// Loads the bundled page under a hidden host widget and runs a local event loop until the load
// finishes or the timeout quits it. The host is destroyed on return.
QString PluginCheck::openWebPage(int realTimeoutMs) {
    auto host = std::make_unique<QWidget>();
    WebViewEngine* page = WebViewFactory::make(host.get());
    if (!page) return QStringLiteral("no web engine (libtrovu_webengine not found or not usable)");
    QEventLoop loop;
    bool finished = false;
    bool ok = false;
    WebViewEngine::Callbacks callbacks;
    callbacks.decideNavigation = [](const QUrl&, bool) { return true; };
    callbacks.loadFinished = [&](bool result) {
        finished = true;
        ok = result;
        loop.quit();
    };
    page->setCallbacks(std::move(callbacks));
    page->load(QUrl(QStringLiteral("qrc:/web/1.html")));
    QTimer::singleShot(realTimeoutMs, &loop, &QEventLoop::quit);
    // The load may already have finished during load(), and entering the loop then would wait for
    // the full timeout.
    if (!finished) loop.exec();
    // The callbacks capture locals of this call, so they are cleared before it returns.
    page->setCallbacks({});
    if (!finished) return QStringLiteral("the web page did not load within %1 ms").arg(realTimeoutMs);
    if (!ok) return QStringLiteral("the web page failed to load");
    return {};
}

QString PluginCheck::findSoundModule() {
    // An empty result from AudioPlayer::loadModule is taken as failure.
    if (AudioPlayer::loadModule().isEmpty()) return QStringLiteral("no sound module (libtrovu_audio not found or not usable)");
    return {};
}
