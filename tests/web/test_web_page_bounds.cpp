// What a page can make the program keep, and the desktop dialogs it could open, on the real
// browser engine with pages the test serves: a title or an icon changed without end, huge dialog
// and console texts, what a page stores (gone with its screen, stopped near its bound, left
// behind by an earlier run), addresses longer than servers take, and file, folder and colour
// choosers.
#include "web/WebEngineTest.h"

#include "platform/Log.h"
#include "platform/ui/UINavigationItem.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <map>

namespace {

// Pages on a loopback port that is not an operator host; requests counted by path.
class PageServer {
public:
    using Pages = std::map<QString, QByteArray>;
    explicit PageServer(Pages pages) : m_pages(std::move(pages)) {
        m_server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const QString path = request.url().path();
            ++m_requests[path];
            const auto it = m_pages.find(path);
            if (it == m_pages.end()) responder.write(QHttpServerResponder::StatusCode::NotFound);
            else responder.write("<html><head><title>page</title></head><body>" + it->second + "</body></html>", "text/html; charset=utf-8");
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    [[nodiscard]] QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    [[nodiscard]] int requests(const QString& path) const { return m_requests.value(path); }

private:
    std::map<QString, QByteArray> m_pages;
    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, int> m_requests;
};

qint64 bytesUnder(const QString& path) {
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) total += QFileInfo(it.next()).size();
    return total;
}

// While it lives, the temporary directory is a fresh one of its own.
class PrivateTemp {
public:
    PrivateTemp() : m_previous(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_dir.path().toLocal8Bit()); }
    ~PrivateTemp() {
        if (m_previous.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", m_previous);
    }
    [[nodiscard]] QString path() const { return m_dir.path(); }
    // The page folders in it.
    [[nodiscard]] QStringList pageFolders() const {
        QStringList paths;
        for (const QString& name : QDir(m_dir.path()).entryList({"trovu-web-*"}, QDir::Dirs | QDir::NoDotAndDotDot))
            paths << m_dir.filePath(name);
        return paths;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// Desktop dialogs that come on screen while it lives, each closed at once so that nothing waits
// for a person.
class DialogWatch {
public:
    DialogWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(w);
                if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isVisible()) continue;
                seen << dialog->metaObject()->className();
                dialog->reject();
            }
        });
        m_timer.start(10);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

class WebPageBoundsTest : public WebEngineTest {
protected:
    void closePage() {
        page->closeWebView();
        delete page.data();
    }
};

TEST_F(WebPageBoundsTest, APageThatChangesItsTitleWithoutEndIsStoppedAndFewTitlesAreShown) {
    PageServer server(PageServer::Pages{
        {"/titles.html", "<script>var pad = 't'.repeat(4000), i = 0;"
                         "window.addEventListener('load', function () { setTimeout(function () {"
                         "  for (;;) document.title = (i++) + pad; }, 50); });</script>"}});
    QElapsedTimer running;
    running.start();
    ASSERT_TRUE(load(server.url("/titles.html")));
    int shown = 0;
    QObject::connect(page->navigationItem(), &UINavigationItem::changed, [&shown] { ++shown; });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);

    // The engine would queue every change: the page is stopped, as a renderer that died.
    ASSERT_TRUE(spin([&] { return page->loadErrorLabel()->isVisibleTo(page); }));
    const double seconds = running.elapsed() / 1000.0;
    // A person reads a few titles a second at most; the program shows no more than that.
    EXPECT_LE(shown, 10 * seconds + 2) << "in " << seconds << " s";
    EXPECT_LE(page->title().size(), 64);
    EXPECT_TRUE(spin([&] { return ticks >= 10; }, 5000));
    EXPECT_TRUE(page->reloadButton()->isVisibleTo(page));
}

TEST_F(WebPageBoundsTest, APageThatChangesItsIconWithoutEndHasNoIconFetched) {
    // An icon under ever new addresses: the engine would fetch and keep each one.
    PageServer server(PageServer::Pages{
        {"/icons.html", "<script>window.early = {};"
                        "var i = 0; setInterval(function () { var l = document.createElement('link'); l.rel = 'icon';"
                        "  l.href = '/icon.png?' + (i++); document.head.appendChild(l); }, 20);</script>"}});
    ASSERT_TRUE(open(server.url("/icons.html")));
    int icons = 0;
    QObject::connect(qobject_cast<QWebEngineView*>(page->webView()->widget()), &QWebEngineView::iconChanged, [&icons] { ++icons; });
    spin([] { return false; }, 2000);
    EXPECT_EQ(server.requests("/icon.png"), 0);
    EXPECT_EQ(icons, 0);
}

// Texts the engine copies several times before the program sees them: one such text, not a
// stream of them.
TEST_F(WebPageBoundsTest, APageThatHandsOverAHugeDialogOrConsoleTextIsStopped) {
    const QByteArray big = "var big = 'b'.repeat(2 << 20);";
    PageServer server(PageServer::Pages{
        {"/prompt.html", "<iframe src='/prompt-frame.html'></iframe>"},
        {"/prompt-frame.html", "<script>" + big + "for (;;) prompt('?', big);</script>"},
        {"/console.html", "<script>" + big + "for (;;) console.log(big);</script>"},
    });
    for (const char* path : {"/prompt.html", "/console.html"}) {
        ASSERT_TRUE(load(server.url(path)));
        EXPECT_TRUE(spin([&] { return page->loadErrorLabel()->isVisibleTo(page); })) << path;
        closePage();
    }
}

TEST_F(WebPageBoundsTest, WhatAPageStoresIsGoneWithItsScreen) {
    PrivateTemp temp;
    PageServer server(PageServer::Pages{
        {"/store.html", "<script>window.early = {}; localStorage.setItem('k', 'kept');"
                        "var open = indexedDB.open('db', 1);"
                        "open.onupgradeneeded = function () { open.result.createObjectStore('s'); };"
                        "open.onsuccess = function () { var t = open.result.transaction('s', 'readwrite');"
                        "  t.objectStore('s').put('kept', 'k'); t.oncomplete = function () { window.stored = true; }; };</script>"},
        {"/read.html", "<script>window.early = {}; window.local = localStorage.getItem('k');"
                       "var open = indexedDB.open('db', 1);"
                       "open.onupgradeneeded = function () { open.result.createObjectStore('s'); };"
                       "open.onsuccess = function () { var r = open.result.transaction('s').objectStore('s').get('k');"
                       "  r.onsuccess = function () { window.found = r.result === undefined ? 'nothing' : r.result; }; };</script>"},
    });
    ASSERT_TRUE(open(server.url("/store.html")));
    ASSERT_TRUE(spin([&] { return eval("window.stored === true", 2000).toBool(); }));
    // It went to disk, in a folder of the page's own, not into the program's memory.
    const QStringList folders = temp.pageFolders();
    EXPECT_EQ(folders.size(), 1);
    if (!folders.isEmpty()) {
        EXPECT_TRUE(spin([&] { return bytesUnder(folders.first()) > 0; }, 5000));
    }
    closePage();

    // A page of the same address opened afterwards finds nothing.
    ASSERT_TRUE(open(server.url("/read.html")));
    ASSERT_TRUE(spin([&] { return eval("typeof window.found", 2000).toString() == "string"; }));
    EXPECT_EQ(eval("window.found").toString(), "nothing");
    EXPECT_TRUE(eval("window.local === null").toBool());
    closePage();

    // Nothing of either page stays on disk, even what the engine writes while it lets go.
    EXPECT_TRUE(spin([&] { return temp.pageFolders().isEmpty(); }));
    spin([] { return false; }, 8000);
    EXPECT_EQ(temp.pageFolders(), QStringList());
}

TEST_F(WebPageBoundsTest, AFolderARunLeftBehindGoesWhenTheNextPageOpens) {
    PrivateTemp temp;
    QProcess ended;   // a process id that no process has any more
    ended.start("/bin/true");
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QDir dir(temp.path());
    for (const QString& name : {QString("trovu-web-%1-abcdef").arg(gone), QString("trovu-web-%1-abcdef").arg(QCoreApplication::applicationPid())}) {
        ASSERT_TRUE(dir.mkpath(name + "/storage"));
        QFile file(dir.filePath(name + "/storage/data"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("stored");
    }
    PageServer server(PageServer::Pages{{"/plain.html", "<script>window.early = {};</script>"}});
    ASSERT_TRUE(open(server.url("/plain.html")));
    EXPECT_TRUE(spin([&] { return !dir.exists(QString("trovu-web-%1-abcdef").arg(gone)); }));
    // This run's own folders stay while it runs.
    EXPECT_TRUE(dir.exists(QString("trovu-web-%1-abcdef").arg(QCoreApplication::applicationPid())));
}

TEST_F(WebPageBoundsTest, APageThatStoresWithoutEndIsStoppedNearItsBound) {
    PrivateTemp temp;
    PageServer server(PageServer::Pages{{"/hoard.html", "<script>var big = 'd'.repeat(4 << 20), n = 0, open = indexedDB.open('db', 1);"
                                       "open.onupgradeneeded = function () { open.result.createObjectStore('s'); };"
                                       "open.onsuccess = function () { var db = open.result;"
                                       "  (function more() { var t = db.transaction('s', 'readwrite');"
                                       "    t.objectStore('s').put(big + n, n++); t.oncomplete = more; t.onabort = more; })(); };</script>"}});
    ASSERT_TRUE(load(server.url("/hoard.html")));
    ASSERT_TRUE(spin([&] { return page->loadErrorLabel()->isVisibleTo(page); }));
    const QStringList folders = temp.pageFolders();
    ASSERT_EQ(folders.size(), 1);
    spin([] { return false; }, 1000);
    EXPECT_LE(bytesUnder(folders.first()), qint64(256) << 20);
    // The person can load it again.
    EXPECT_TRUE(page->reloadButton()->isVisibleTo(page));
}

TEST_F(WebPageBoundsTest, AddressesLongerThanServersTakeAreRefusedAndTheRefusalsKeptAreFew) {
    PageServer server(PageServer::Pages{
        {"/frames.html", "<script>window.early = {}; var q = 'q'.repeat(20000);"
                         "for (var k = 0; k < 100; ++k) { var f = document.createElement('iframe');"
                         "  f.src = '/long.html?' + k + q; document.body.appendChild(f); }"
                         "var s = document.createElement('iframe'); s.src = '/short.html'; document.body.appendChild(s);</script>"},
        {"/short.html", "short"},
        {"/long.html", "long"},
    });
    QStringList lines;
    Log::setCaptureHook([&lines](const QString& l) { lines << l; });
    ASSERT_TRUE(open(server.url("/frames.html")));
    ASSERT_TRUE(spin([&] { return server.requests("/short.html") == 1 && !page->refusedNavigations().isEmpty(); }));
    spin([] { return false; }, 1000);
    EXPECT_EQ(server.requests("/long.html"), 0);
    EXPECT_LE(page->refusedNavigations().size(), 50);
    for (const QUrl& url : page->refusedNavigations()) EXPECT_LT(url.toString().size(), 20000);
    EXPECT_LE(lines.filter("refused").size(), 30);

    // Nor does the screen open one itself.
    closePage();
    ASSERT_TRUE(load(server.url("/long.html?" + QString(20000, 'q'))));
    spin([] { return false; }, 1000);
    Log::setCaptureHook({});
    EXPECT_EQ(server.requests("/long.html"), 0);
    EXPECT_EQ(page->refusedNavigations().size(), 1);
}

TEST_F(WebPageBoundsTest, ATapOnAChooserOpensNoDesktopDialogAndThePageGetsNoChoice) {
    PageServer server(PageServer::Pages{{"/choosers.html",
                        "<style>input { position: fixed; left: 0; width: 200px; height: 60px; }</style>"
                        "<input type=file id=file style='top: 0'><input type=file multiple id=files style='top: 80px'>"
                        "<input type=file webkitdirectory id=folder style='top: 160px'>"
                        "<input type=color id=color value='#123456' style='top: 240px'>"
                        "<script>window.early = {}; window.taps = [];"
                        "document.addEventListener('click', function (e) { taps.push(e.target.id); }, true);</script>"}});
    ASSERT_TRUE(open(server.url("/choosers.html")));
    QWidget* surface = page->webView()->widget()->focusProxy();
    ASSERT_TRUE(surface);
    DialogWatch dialogs;
    const struct {
        const char* id;
        int y;
        const char* choice;   // the page's script for what it got
    } cases[] = {
        {"file", 30, "document.getElementById('file').files.length"},
        {"files", 110, "document.getElementById('files').files.length"},
        {"folder", 190, "document.getElementById('folder').files.length"},
        {"color", 270, "document.getElementById('color').value === '#123456' ? 0 : 1"},
    };
    for (const auto& c : cases) {
        const int taps = eval("taps.length").toInt();
        // A loaded machine may drop a click made before the renderer's first frame: tap again
        // until the page has one (each tap must open nothing all the same).
        bool tapped = false;
        for (int attempt = 0; attempt < 20 && !tapped; ++attempt) {
            QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, c.y));
            tapped = spin([&] { return eval("taps.length", 2000).toInt() > taps; }, 1500);
        }
        ASSERT_TRUE(tapped) << c.id;
        EXPECT_EQ(eval("taps[taps.length - 1]").toString(), c.id);
        spin([] { return false; }, 1500);   // time for a dialog to come up
        EXPECT_EQ(dialogs.seen.join(' ').toStdString(), "") << c.id;
        dialogs.seen.clear();
        EXPECT_EQ(eval(c.choice).toInt(), 0) << c.id;
    }
    // The page still answers: nothing waits on a dialog.
    EXPECT_EQ(eval("1 + 1").toInt(), 2);
}

}  // namespace
