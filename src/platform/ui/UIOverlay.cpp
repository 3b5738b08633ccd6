#include "platform/ui/UIOverlay.h"

#include "platform/ui/UIWindow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

UIOverlay::UIOverlay(QWidget* host, const QColor& dim, bool blocksInput)
    : QWidget(host ? host : UIWindow::keyWindow())
    , m_dim(dim)
{
    if (QWidget* p = parentWidget()) {
        setGeometry(p->rect());
        p->installEventFilter(this);
    } else {
        resize(UIWindow::kWidth, UIWindow::kHeight);
    }
    setBlocksInput(blocksInput);
}

QWidget* UIOverlay::hostFor(QWidget* view)
{
    if (view)
        return view->window();
    return UIWindow::keyWindow();
}

void UIOverlay::setDim(const QColor& dim)
{
    m_dim = dim;
    update();
}

void UIOverlay::setBlocksInput(bool blocks)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !blocks);
}

void UIOverlay::present()
{
    if (QWidget* p = parentWidget())
        setGeometry(p->rect());
    show();
    raise();
}

bool UIOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void UIOverlay::paintEvent(QPaintEvent*)
{
    if (m_dim.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_dim);
}

void UIOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!childAt(event->position().toPoint()))
        Q_EMIT backgroundTapped();
}

void UIOverlay::moveToHost(QWidget* view)
{
    cover(hostFor(view));
}

void UIOverlay::cover(QWidget* host)
{
    if (host && host != parentWidget()) {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        setParent(host);
        host->installEventFilter(this);
    }
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}
