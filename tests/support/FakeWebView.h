#pragma once
// A web view without a browser engine for the shell's tests: load() asks the owner's
// navigation decision and, when allowed, becomes that page and reports start, the new
// document and finish on a later turn; scripts are recorded; a test plays the page's channel calls with
// pageCalls(name, args) and its alerts with pageAlerts(text). Install with FakeWebView::install(), remove with uninstall().
#include "platform/RunLoop.h"
#include "platform/ui/WebViewEngine.h"
#include "platform/ui/WebViewFactory.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class FakeWebView : public QWidget, public WebViewEngine {
public:
    explicit FakeWebView(QWidget* parent) : QWidget(parent) { made() << this; }

    static QList<QPointer<FakeWebView>>& made() {
        static QList<QPointer<FakeWebView>> list;
        return list;
    }
    static FakeWebView* last() { return made().isEmpty() ? nullptr : made().last().data(); }
    static void install() {
        made().clear();
        WebViewFactory::setMaker([](QWidget* parent) -> WebViewEngine* { return new FakeWebView(parent); });
    }
    static void uninstall() {
        WebViewFactory::setMaker({});
        made().clear();
    }

    QWidget* widget() override { return this; }
    void setCallbacks(Callbacks c) override { callbacks = std::move(c); }
    void setDocumentScript(const QString& source) override { documentScripts << source; }
    void load(const QUrl& u) override { navigate(u); }
    void stop() override { ++stops; }
    [[nodiscard]] bool canGoBack() const override { return history.size() > 1; }
    void back() override {
        if (history.size() > 1) history.removeLast();
        current = history.last();
    }
    [[nodiscard]] QUrl url() const override { return current; }
    [[nodiscard]] QString title() const override { return pageTitle; }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)>) override { scripts << script; }

    // A navigation as the page would start it (a link, a script, a redirect).
    bool navigate(const QUrl& u, bool mainFrame = true) {
        requested << u;
        if (!callbacks.decideNavigation || !callbacks.decideNavigation(u, mainFrame)) return false;
        if (!mainFrame) return true;
        current = u;
        history << u;
        QPointer<FakeWebView> self(this);
        RunLoop::post(this, [self] {
            if (!self) return;
            if (self->callbacks.loadStarted) self->callbacks.loadStarted();
            if (self->callbacks.documentCreated) self->callbacks.documentCreated();
            if (self->callbacks.loadFinished) self->callbacks.loadFinished(true);
        });
        return true;
    }
    void pageCalls(const QString& name, const QJsonArray& args = {}) {
        if (callbacks.bridgeCall) callbacks.bridgeCall(name, args);
    }
    // A script's window.alert(text).
    void pageAlerts(const QString& text) {
        if (callbacks.scriptAlert) callbacks.scriptAlert(text);
    }

    Callbacks callbacks;
    QUrl current;
    QList<QUrl> history;
    QList<QUrl> requested;
    QStringList documentScripts;
    QStringList scripts;
    QString pageTitle;
    int stops = 0;
};
