#pragma once

// Helpers of the toolkit tests: a screen that logs its lifecycle, and a fixture with a shown
// window in virtual time.

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UIRecorder.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <string>
#include <memory>

// A list as one readable text for comparisons ("A.load A.willAppear").
inline std::string joined(const QStringList& list) { return list.join(u' ').toStdString(); }

class LoggingScreen : public UIViewController {
public:
    LoggingScreen(const QString& name, QStringList* log)
        : m_name(name), m_log(log)
    {
        setObjectName(name);
        setTitle(name);
    }
    ~LoggingScreen() override { m_log->append(m_name + ".destroyed"); }

    void viewDidLoad() override { m_log->append(m_name + ".load"); }
    void viewWillAppear(bool) override { m_log->append(m_name + ".willAppear"); }
    void viewDidAppear(bool) override
    {
        m_log->append(m_name + ".didAppear");
        if (onDidAppear)
            std::exchange(onDidAppear, nullptr)();
    }
    void viewWillDisappear(bool) override { m_log->append(m_name + ".willDisappear"); }
    void viewDidDisappear(bool) override { m_log->append(m_name + ".didDisappear"); }

    std::function<void()> onDidAppear;

private:
    QString m_name;
    QStringList* m_log;
};

class UiTest : public ::testing::Test {
protected:
    UiTest() { UIRecorder::clear(); }
    ~UiTest() override
    {
        window.reset();
        driver().settle();
    }

    // Shows the window with root and forgets what the showing logged.
    void showWith(UIViewController* root)
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver().settle();
        log.clear();
    }
    ScreenDriver driver() { return ScreenDriver(window.get()); }

    TestEnvironment env;
    QStringList log;
    std::unique_ptr<UIWindow> window = std::make_unique<UIWindow>();
};
