// Hostile pages against the program's own process: each page (served on loopback) runs for
// TROVU_HOSTILE_SECONDS (15) seconds in a page screen pushed on a navigation stack, then the
// person taps 关闭. An ordinary page is measured the same way, as the reference. Run one page per
// process (--benchmark_filter) for figures of that page alone: memory a page freed stays with
// the process.
//
// Figures per page: resident memory before it (rss_before_mib), the process's peak while it ran
// and closed (peak_mib, VmHWM reset before each page), resident memory 4.5 s after 关闭
// (rss_after_close_mib), the longest gap between the main thread's 10 ms ticks while the page
// ran (stall_ms) and from 关闭 until 4.5 s later (close_stall_ms), and the time from the tap on
// 关闭 until the screen is gone (close_ms). The page's renderer is a process of its own and is
// not counted.
//
// Pages: a title set in a loop (changing at its start, and changing only past its 64th
// character), 200 frames navigating again as soon as each has loaded (to short addresses, and to
// addresses of 100 000 characters), IndexedDB filled until it refuses (stored_mib: what it
// stored), blobs made and held, confirm/prompt of 100 MB from a frame, console.log of 100 MB.
#include "ProcessMemory.h"
#include "WebBench.h"

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "shell/web/WebViewController.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QTimer>

#include <map>

namespace {

UINavigationController* g_nav = nullptr;
UIViewController* g_root = nullptr;

using webbench::spinUntil;

// Starts the peak resident memory afresh.
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

QByteArray page(const QByteArray& script, const QByteArray& body = {}) {
    return "<html><head><title>page</title></head><body>" + body + "<script>" + script + "</script></body></html>";
}

const std::map<QString, QByteArray>& pages() {
    static const std::map<QString, QByteArray> p = {
        {"/ordinary.html", page("document.title = '普通页面';",
                                QByteArray("<h1>新闻</h1>") + QByteArray("<p>城市公交线路调整通知，敬请留意。</p>").repeated(200))},
        {"/title.html", page("var pad = 't'.repeat(4000), i = 0; for (;;) document.title = (i++) + pad;")},
        {"/title64.html", page("var head = 'h'.repeat(64), pad = 't'.repeat(3900), i = 0;"
                               "for (;;) document.title = head + (i++) + pad;")},
        {"/iframes.html", page("var n = 0; for (var k = 0; k < 200; ++k) { var f = document.createElement('iframe');"
                               "  f.onload = function () { this.src = '/frame.html?' + (n++); };"
                               "  f.src = '/frame.html?' + (n++); document.body.appendChild(f); }")},
        {"/frames-long.html", page("var n = 0, q = 'q'.repeat(100000);"
                                   "for (var k = 0; k < 200; ++k) { var f = document.createElement('iframe');"
                                   "  f.onload = function () { this.src = '/frame.html?' + (n++) + q; };"
                                   "  f.src = '/frame.html?' + (n++) + q; document.body.appendChild(f); }")},
        {"/frame.html", page("", "frame")},
        {"/indexeddb.html", page("var big = 'd'.repeat(8 << 20), n = 0;"
                                 "var open = indexedDB.open('flood', 1);"
                                 "open.onupgradeneeded = function () { open.result.createObjectStore('s'); };"
                                 "open.onsuccess = function () { var db = open.result;"
                                 "  function more() { var t = db.transaction('s', 'readwrite'); t.objectStore('s').put(big + n, n++);"
                                 "    t.oncomplete = function () { document.title = 'stored ' + n; more(); }; t.onabort = function () { document.title = 'refused at ' + n; setTimeout(more, 100); }; }"
                                 "  more(); };")},
        {"/blobs.html", page("var keep = []; function more() { try { keep.push(new Blob([new Uint8Array(64 << 20)])); }"
                             "catch (e) {} setTimeout(more, 10); } more();")},
        {"/dialogs.html", page("", "<iframe src=\"/dialog-frame.html\"></iframe>")},
        {"/dialog-frame.html", page("var big = 'c'.repeat(100 << 20); for (;;) { confirm(big); prompt(big, big); }")},
        {"/console.html", page("var big = 'l'.repeat(100 << 20); for (;;) console.log(big);")},
    };
    return p;
}

class Server {
public:
    Server() {
        m_server.setMissingHandler([](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const auto it = pages().find(request.url().path());
            if (it == pages().end()) responder.write(QHttpServerResponder::StatusCode::NotFound);
            else responder.write(it->second, "text/html; charset=utf-8");
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
};

Server& server() {
    static Server s;
    return s;
}

// The page screen pushed as a person's tap would push it.
QPointer<WebViewController> push(const QString& path) {
    QPointer<WebViewController> screen = new WebViewController();
    screen->intent.insert(QStringLiteral("indexUrl"), server().url(path));
    g_nav->pushViewController(screen, false);
    return screen;
}

// 关闭 on the navigation bar; true once the screen is gone.
bool tapClose(QPointer<WebViewController>& screen) {
    auto* close = g_nav->navigationBar()->findChild<QAbstractButton*>(QStringLiteral("closeWebView"));
    if (!close) return false;
    close->click();
    return spinUntil([&] { return !screen && g_nav->topViewController() == g_root; }, 60000);
}

void warmUp() {
    static bool warm = false;
    if (warm) return;
    warm = true;
    QPointer<WebViewController> screen = push(QStringLiteral("/ordinary.html"));
    spinUntil([&] { return screen && screen->webView() && screen->webView()->title() == QStringLiteral("普通页面"); }, 60000);
    tapClose(screen);
    // Past the release of the page's profile, which comes a few seconds after its screen.
    spinUntil([] { return false; }, 6000);
}

void runPage(benchmark::State& state, const QString& path) {
    const int seconds = envInt("TROVU_HOSTILE_SECONDS", 15);
    warmUp();
    spinUntil([] { return false; }, 1000);
    const double before = statusKb("self", "VmRSS") / 1024;
    resetPeak();
    qint64 stall = 0;
    qint64 closeMs = 0;
    qint64 closeStall = 0;
    bool closed = false;
    for (auto _ : state) {
        QPointer<WebViewController> screen;
        MainThreadBeat beat;
        beat.start();
        screen = push(path);
        spinUntil([] { return false; }, seconds * 1000);
        stall = beat.stop();
        // The IndexedDB page names what it has stored in its title.
        const QString title = screen && screen->webView() ? screen->webView()->title() : QString();
        if (title.startsWith(QLatin1String("stored "))) state.counters["stored_mib"] = title.mid(7).toDouble() * 8;
        beat.start();
        QElapsedTimer closing;
        closing.start();
        closed = tapClose(screen);
        closeMs = closing.elapsed();
        // What goes with the page after its screen (its profile, a few seconds later) counts too.
        spinUntil([] { return false; }, 4500);
        closeStall = beat.stop();
    }
    state.counters["rss_before_mib"] = before;
    state.counters["peak_mib"] = statusKb("self", "VmHWM") / 1024;
    state.counters["rss_after_close_mib"] = statusKb("self", "VmRSS") / 1024;
    state.counters["stall_ms"] = double(stall);
    state.counters["close_ms"] = double(closeMs);
    state.counters["close_stall_ms"] = double(closeStall);
    state.counters["closed"] = closed ? 1 : 0;
}

void BM_Page(benchmark::State& state, const char* path) { runPage(state, QString::fromLatin1(path)); }
BENCHMARK_CAPTURE(BM_Page, ordinary, "/ordinary.html")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Page, title_loop, "/title.html")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Page, title_loop_past_64, "/title64.html")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Page, frames_renavigating, "/iframes.html")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Page, frames_long_addresses, "/frames-long.html")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Page, indexeddb, "/indexeddb.html")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Page, blobs, "/blobs.html")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Page, dialogs_from_frame, "/dialogs.html")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Page, console_log, "/console.html")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return webbench::run(argc, argv, [] {
        auto window = std::make_unique<UIWindow>();
        g_root = new UIViewController();
        g_nav = new UINavigationController(g_root);
        window->setRootViewController(g_nav);
        window->makeKeyAndVisible();
        return std::unique_ptr<QWidget>(std::move(window));
    });
}
