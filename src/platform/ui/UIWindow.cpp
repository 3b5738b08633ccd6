#include "platform/ui/UIWindow.h"

#include "platform/RunLoop.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/WindowFirstPicture.h"

#include <QShowEvent>

namespace {
QPointer<UIWindow>& keyWindowRef()
{
    static QPointer<UIWindow> key;
    return key;
}
}

UIWindow::UIWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("window"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    if (!keyWindowRef())
        keyWindowRef() = this;
}

UIWindow::~UIWindow() = default;

UIViewController* UIWindow::rootViewController() const
{
    return m_root;
}

UIWindow* UIWindow::keyWindow()
{
    return keyWindowRef();
}

void UIWindow::makeKeyAndVisible()
{
    keyWindowRef() = this;
    if (!isVisible() && !m_showPending && WindowFirstPicture::available()) {
        // The X server shows a window the moment it maps: map it when this turn of the loop
        // ends, with what the turn has put into it as its first picture. Its screens appear
        // now, as everywhere else.
        m_showPending = true;
        appearTop(true);
        RunLoop::post(this, [this] {
            if (!m_showPending)
                return;
            show();   // settles the pending show (setVisible)
            activateWindow();
        });
        return;
    }
    show();
    activateWindow();
}

void UIWindow::setVisible(bool visible)
{
    // A show or hide asked for meanwhile settles a pending one.
    if (m_showPending) {
        m_showPending = false;
        if (!visible)
            appearTop(false);
    }
    QWidget::setVisible(visible);
}

void UIWindow::appearTop(bool appearing)
{
    if (auto* top = topModalOrRoot()) {
        top->beginAppearanceTransition(appearing, false);
        top->endAppearanceTransition();
    }
}

UIViewController* UIWindow::topModalOrRoot() const
{
    UIViewController* vc = m_root;
    while (vc && vc->modalCover())
        vc = vc->modalCover();
    return vc;
}

void UIWindow::setRootViewController(UIViewController* root)
{
    if (root == m_root)
        return;
    QPointer<UIViewController> old = m_root;
    const bool live = isVisible() || m_showPending;
    if (live && old)
        old->beginAppearanceTransition(false, false);
    m_root = root;
    if (root) {
        root->setParentViewController(nullptr);
        root->setParent(this);
        root->setGeometry(rect());
        if (live)
            root->beginAppearanceTransition(true, false);
        root->show();
        root->raise();
    }
    if (old) {
        old->hide();
        if (live)
            old->endAppearanceTransition();
        old->deleteLater();
    }
    if (live && root)
        root->endAppearanceTransition();
}

void UIWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    appearTop(true);
    // The screens have made their views: that is the picture the window maps with.
    WindowFirstPicture::place(this);
}

void UIWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    appearTop(false);
}

void UIWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}
