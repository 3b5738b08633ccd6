#include "platform/ui/UIWindow.h"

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
    WindowFirstPicture::place(this);
    show();
    activateWindow();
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
    const bool live = isVisible();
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
    if (auto* top = topModalOrRoot()) {
        top->beginAppearanceTransition(true, false);
        top->endAppearanceTransition();
    }
}

void UIWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    if (auto* top = topModalOrRoot()) {
        top->beginAppearanceTransition(false, false);
        top->endAppearanceTransition();
    }
}

void UIWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}
