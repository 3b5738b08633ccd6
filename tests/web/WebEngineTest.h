#pragma once
// The fixture of the web-engine tests: the real engine behind the page screen, the simulator's
// web host as the operator's, an application object, and helpers that open a page screen, wait
// for its document and run scripts in it.
#include "support/TestEnvironment.h"

#include "platform/ShareService.h"
#include "platform/ui/WebViewFactory.h"
#include "shell/AppDelegate.h"
#include "shell/web/WebHostPolicy.h"
#include "shell/web/WebPopupContainer.h"
#include "shell/web/WebViewController.h"
#include "sim/lib/WebHost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

extern "C" WebViewEngine* trovu_make_web_view(QWidget* parent);

inline constexpr int kPageWaitMs = 30000;   // a first page can take seconds on a loaded machine

class WebEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<TestEnvironment>();
        WebViewFactory::setMaker([](QWidget* parent) { return trovu_make_web_view(parent); });
        web = std::make_unique<WebHost>();
        ASSERT_TRUE(web->listen());
        WebHostPolicy::setOperatorOrigins({web->base()});
        app = std::make_unique<AppDelegate>();
        app->currentCity = {{"citycode", "0591"}};
        app->currentLat = 26.08;
        app->currentLng = 119.3;
        ShareService::shared().reset();
    }
    void TearDown() override {
        WebPopupContainer::hide();
        delete page.data();
        spin([] { return false; }, 50);   // the engine lets go of its pages
        app.reset();
        web.reset();
        WebHostPolicy::setOperatorOrigins({});
        WebViewFactory::setMaker({});
        env.reset();
    }
    static bool spin(const std::function<bool()>& done, int ms = kPageWaitMs) { return TestEnvironment::spinUntil(done, ms); }

    void signIn() { app->user = {{"mobile", "13800000000"}, {"cnname", "李四"}, {"sex", "2"}, {"regtime", "2021-05-06"}}; }

    // A page screen on show loading address; false when it has no web view.
    bool load(const QString& address) {
        page = new WebViewController();
        page->intent.insert("indexUrl", address);
        page->resize(375, 600);
        page->show();
        page->loadViewIfNeeded();
        return page->webView() != nullptr;
    }
    bool open(const QString& address) { return load(address) && waitForDocument(); }
    // The script's value in the page, or an invalid variant when it does not come.
    QVariant eval(const QString& script, int ms = kPageWaitMs) {
        // Shared: an answer may come after this call has given up waiting.
        auto answer = std::make_shared<std::optional<QVariant>>();
        page->webView()->runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
        spin([&] { return answer->has_value(); }, ms);
        return answer->value_or(QVariant());
    }
    bool waitForDocument() {
        return spin([&] {
            return page->webView()->url().isValid() && eval("document.readyState", 2000).toString() == "complete" &&
                   eval("typeof window.early", 2000).toString() != "undefined";
        });
    }
    QJsonObject early() {
        return QJsonDocument::fromJson(eval("JSON.stringify(window.early)").toString().toUtf8()).object();
    }
    void click(const QString& id) { eval(QStringLiteral("document.getElementById('%1').click(); true").arg(id)); }

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<WebHost> web;
    std::unique_ptr<AppDelegate> app;
    QPointer<WebViewController> page;
};
