// One oversized bridge message from a page: the page (served on loopback) builds a text of
// TROVU_BRIDGE_MIB (16) MiB and sends it as one call, through the raw channel transport with a
// channel client of its own when it can reach one, else through the bridge's entry
// "__trovuCall". The figures: the process's resident memory before the page (rss_before_mib)
// and once it has been dealt with (rss_mib), its peak (peak_mib), and the longest gap between
// the main thread's 10 ms ticks from the page's start until its last call arrived (stall_ms).
// The page's renderer is a process of its own and is not counted.
#include "ProcessMemory.h"
#include "WebBench.h"

#include "shell/web/WebViewController.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QTimer>

namespace {

using webbench::spinUntil;

QByteArray pageScript(int mib) {
    return QStringLiteral(R"JS(
var big = 'B'.repeat(%1 << 20);
var raw = window.qt && window.qt.webChannelTransport;
if (raw) new QWebChannel(raw, function (c) { c.objects.trovuBridge.call('log', [big]); log('done'); });
else { __trovuCall('log', [big]); log('done'); }
)JS").arg(mib).toUtf8();
}

// Opens address in a new page screen and waits until the page has logged "done".
bool openAndWait(QPointer<WebViewController>& page, const QString& address, int ms) {
    page = new WebViewController();
    page->intent.insert(QStringLiteral("indexUrl"), address);
    page->resize(375, 600);
    page->show();
    page->loadViewIfNeeded();
    return spinUntil([&] { return page && page->pageLog().contains(QStringLiteral("done")); }, ms);
}

void BM_OversizedBridgeMessage(benchmark::State& state) {
    const int mib = envInt("TROVU_BRIDGE_MIB", 16);
    QHttpServer server;
    server.setMissingHandler([mib](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        if (request.url().path() == QLatin1String("/qwebchannel.js")) {
            QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
            responder.write(client.open(QIODevice::ReadOnly) ? client.readAll() : QByteArray(), "text/javascript");
            return;
        }
        const bool quiet = request.url().path() == QLatin1String("/warm.html");
        responder.write("<html><body><script src=\"/qwebchannel.js\"></script><script>" +
                            (quiet ? QByteArray("log('done');") : pageScript(mib)) + "</script></body></html>",
                        "text/html");
    });
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QPointer<WebViewController> page;
    // The engine is started and has shown a page before the figures begin.
    if (!openAndWait(page, base + QStringLiteral("/warm.html"), 60000)) {
        state.SkipWithError("no web engine");
        return;
    }
    delete page.data();
    spinUntil([] { return false; }, 500);
    const double before = rssMiB();

    qint64 longest = 0;
    bool arrived = false;
    for (auto _ : state) {
        MainThreadBeat beat;
        beat.start();
        arrived = openAndWait(page, base + QStringLiteral("/big.html"), 120000);
        longest = beat.stop();
    }
    delete page.data();
    spinUntil([] { return false; }, 500);
    state.counters["rss_before_mib"] = before;
    state.counters["rss_mib"] = rssMiB();
    state.counters["peak_mib"] = peakMiB();
    state.counters["stall_ms"] = double(longest);
    state.counters["message_mib"] = mib;
    state.counters["done"] = arrived ? 1 : 0;
}
BENCHMARK(BM_OversizedBridgeMessage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return webbench::run(argc, argv); }
