/*
 * A child widget that covers its host and follows the host's size through an event filter, paints
 * an optional dim colour and reports taps on its empty background. While visible and blocking
 * input it also filters the whole application's events. It drops a press on itself or its
 * descendants, and the release that goes with it, when InputClock dates that press's aim before
 * m_shownAt. m_shownAt is set on show and again at the first paint.
 */
#include "platform/ui/UIOverlay.h"

#include "platform/ui/InputClock.h"
#include "platform/ui/UIWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

UIOverlay::UIOverlay(QWidget* host, const QColor& dim, bool blocksInput)
    : QWidget(host ? host : UIWindow::keyWindow())
    , m_dim(dim)
{
    // With no host and no key window there is no parent, so the overlay takes the fixed window
    // size instead.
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
    // When not blocking, mouse events pass through to what lies below, and watchInput removes the
    // application-wide filter.
    setAttribute(Qt::WA_TransparentForMouseEvents, !blocks);
    watchInput();
}

void UIOverlay::watchInput()
{
    // Presses reach the overlay's buttons and pages directly: the application's events are
    // looked at while it is up and takes them.
    if (qApp)
        qApp->removeEventFilter(this);
    if (qApp && isVisible() && !testAttribute(Qt::WA_TransparentForMouseEvents))
        qApp->installEventFilter(this);
}

void UIOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shownAt = InputClock::now();
    m_painted = false;
    m_droppingPress = false;
    watchInput();
}

void UIOverlay::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    watchInput();
}

bool UIOverlay::madeBeforeShown(QObject* receiver, QEvent* event) const
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    return aimedBeforeShown(*static_cast<QInputEvent*>(event));
}

bool UIOverlay::aimedBeforeShown(const QInputEvent& event) const
{
    const auto aimed = InputClock::shared().aimedAt(event);
    // A press with no aim time is never dropped.
    return aimed && *aimed < m_shownAt;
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
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == parentWidget())
            setGeometry(parentWidget()->rect());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        // The decision is kept so the matching release is dropped too; each new press overwrites
        // it.
        m_droppingPress = madeBeforeShown(watched, event);
        if (m_droppingPress)
            return true;
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
        if (std::exchange(m_droppingPress, false))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void UIOverlay::paintEvent(QPaintEvent*)
{
    if (!m_painted) {   // on screen from now on
        m_painted = true;
        // Re-stamping at the first paint moves the cutoff to when the overlay was actually drawn,
        // so presses made between show and paint are dropped too.
        m_shownAt = InputClock::now();
    }
    if (m_dim.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_dim);
}

void UIOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Every press is accepted so none falls through to widgets below; only presses not on a child
    // emit backgroundTapped.
    if (!childAt(event->position().toPoint()))
        Q_EMIT backgroundTapped();
}

void UIOverlay::moveToHost(QWidget* view)
{
    cover(hostFor(view));
}

void UIOverlay::cover(QWidget* host)
{
    // Changing hosts moves the resize filter, so only the current host resizes the overlay.
    if (host && host != parentWidget()) {
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        setParent(host);
        host->installEventFilter(this);
    }
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}
