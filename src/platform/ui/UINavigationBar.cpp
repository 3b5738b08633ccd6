/*
 * Draws the navigation bar for whichever screen is on top. setTopViewController() records the
 * screen, whether a back button is wanted and its text, subscribes to the screen's navigation item
 * and calls rebuild(). rebuild() discards the old bar buttons, makes the left (item or back) and
 * right buttons, and adopts the item's title view if any. layoutParts() then pins the buttons to
 * the edges and centres the elided title between them. Item buttons look up their action on the
 * owning screen's current item at tap time; the back button emits backRequested.
 */
#include "platform/ui/UINavigationBar.h"

#include "platform/ui/Palette.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIViewController.h"

#include <QLabel>
#include <QPalette>

namespace {
constexpr int kMargin = 8;
}

UINavigationBar::UINavigationBar(QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    // The bar colour is the palette's Window role, painted because autoFillBackground is on.
    setBarTintColor(ui::palette::navBar);
    m_title->setObjectName(QStringLiteral("navigationTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    QFont f = m_title->font();
    f.setPointSizeF(14);
    f.setBold(true);
    m_title->setFont(f);
}

void UINavigationBar::setBarTintColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void UINavigationBar::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, color);
    m_title->setPalette(pal);
}

QString UINavigationBar::titleText() const
{
    // Returns the full title, not the possibly elided text shown in the label.
    return m_fullTitle;
}

void UINavigationBar::setTopViewController(UIViewController* top, bool showBack, const QString& backTitle)
{
    // Dropping the old item's connections keeps a former top screen's changes from rebuilding this
    // bar.
    if (m_top)
        disconnect(m_top->navigationItem(), nullptr, this, nullptr);
    m_top = top;
    m_showBack = showBack;
    // An empty back title falls back to the default text.
    m_backTitle = backTitle.isEmpty() ? QStringLiteral("返回") : backTitle;
    if (m_top)
        connect(m_top->navigationItem(), &UINavigationItem::changed, this, &UINavigationBar::rebuild);
    rebuild();
}

UIButton* UINavigationBar::makeButton(const UIBarButtonItem& item, const QString& defaultName, bool left)
{
    auto* button = new UIButton(this);
    button->setObjectName(item.objectName.isEmpty() ? defaultName : item.objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    if (!item.imageName.isEmpty())
        button->setImageNamed(item.imageName, item.highlightedImageName);
    if (!item.title.isEmpty())
        button->setText(item.title);
    if (item.fontPointSize > 0) {
        QFont f = button->font();
        f.setPointSize(item.fontPointSize);
        button->setFont(f);
    }
    if (item.titleColor.isValid())
        button->setTitleColor(item.titleColor, item.highlightedTitleColor);
    // A size is used only when valid and non-empty; otherwise only the height is fixed, at 36 (44
    // minus 8), and the width follows the content.
    if (item.size.isValid() && !item.size.isEmpty())
        button->setFixedSize(item.size);
    else
        button->setFixedHeight(kHeight - 8);
    button->setEnabled(item.enabled);
    // The action is looked up at tap time, so only the screen on top can be reached.
    QPointer<UIViewController> owner = m_top;
    // The lambda holds a guarded pointer to the screen rather than the item, so a tap after the
    // screen is gone does nothing, and a tap after the item changed runs the new action.
    connect(button, &QPushButton::clicked, this, [owner, left] {
        if (!owner)
            return;
        const UIBarButtonItem& now = left ? owner->navigationItem()->leftBarButtonItem()
                                          : owner->navigationItem()->rightBarButtonItem();
        if (auto action = now.action)
            action();
    });
    button->show();
    return button;
}

void UINavigationBar::rebuild()
{
    // The old buttons may be emitting their click right now: let them go later.
    for (QPointer<UIButton>* b : {&m_left, &m_right}) {
        // Hiding the doomed buttons and clearing their names at once keeps them from being seen or
        // found by name before deleteLater removes them.
        if (*b) {
            (*b)->hide();
            (*b)->setObjectName(QString());
            (*b)->deleteLater();
            *b = nullptr;
        }
    }
    m_fullTitle = m_top ? m_top->navigationItem()->title() : QString();
    QWidget* titleView = m_top ? m_top->navigationItem()->titleView() : nullptr;
    // A title view the new item no longer uses is only hidden, not deleted, because its item
    // deletes it.
    if (m_titleView && m_titleView != titleView)
        m_titleView->hide();   // its item deletes it
    m_titleView = titleView;
    if (titleView) {
        // Reparenting puts the title view inside the bar so it is drawn and laid out here; the
        // item still deletes it itself.
        titleView->setParent(this);
        titleView->show();
    }
    m_title->setVisible(!titleView);
    if (m_top) {
        UINavigationItem* item = m_top->navigationItem();
        // A left item wins over the back button; the back button also needs a screen below and an
        // item that does not hide it.
        if (!item->leftBarButtonItem().isNull()) {
            m_left = makeButton(item->leftBarButtonItem(), QStringLiteral("leftBarButton"), true);
        } else if (m_showBack && !item->hidesBackButton()) {
            auto* back = new UIButton(QStringLiteral("‹ ") + m_backTitle, this);
            back->setObjectName(QStringLiteral("backButton"));
            back->setFocusPolicy(Qt::NoFocus);
            back->setFlat(true);
            back->setFixedHeight(kHeight - 8);
            back->setAccessibleName(m_backTitle);
            connect(back, &QPushButton::clicked, this, &UINavigationBar::backRequested);
            back->show();
            m_left = back;
        }
        if (!item->rightBarButtonItem().isNull())
            m_right = makeButton(item->rightBarButtonItem(), QStringLiteral("rightBarButton"), false);
    }
    layoutParts();
}

void UINavigationBar::layoutParts()
{
    int leftWidth = 0;
    int rightWidth = 0;
    if (m_left) {
        // The size hint is clamped between the button's minimum and maximum, so a fixed-size
        // button gets exactly its fixed size.
        const QSize s = m_left->sizeHint().expandedTo(m_left->minimumSize()).boundedTo(m_left->maximumSize());
        m_left->setGeometry(kMargin, (height() - s.height()) / 2, s.width(), s.height());
        leftWidth = s.width() + kMargin;
    }
    if (m_right) {
        const QSize s = m_right->sizeHint().expandedTo(m_right->minimumSize()).boundedTo(m_right->maximumSize());
        m_right->setGeometry(width() - kMargin - s.width(), (height() - s.height()) / 2, s.width(), s.height());
        rightWidth = s.width() + kMargin;
    }
    // The title gets the wider side's room on both sides so it stays centred: a 60-wide left
    // button and no right one give leftWidth 68 and side 76, so on a 375-wide bar the title is 375
    // - 152 = 223 wide.
    const int side = std::max(leftWidth, rightWidth) + kMargin;
    m_title->setGeometry(side, 0, std::max(0, width() - 2 * side), height());
    // A title longer than its room ends in "…", the whole of it in the tool tip.
    const QString shown = m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, m_title->width());
    m_title->setText(shown);
    m_title->setToolTip(shown == m_fullTitle ? QString() : m_fullTitle);
    if (m_titleView) {
        // A title view takes the room between the buttons.
        const int left = leftWidth + kMargin;
        const int right = rightWidth + kMargin;
        const int h = std::min(m_titleView->sizeHint().height(), height() - 8);
        // Unlike the title, the title view uses each side's own width and so may sit off centre;
        // its height is its hint, capped at 36.
        m_titleView->setGeometry(left, (height() - h) / 2, std::max(0, width() - left - right), h);
    }
}

void UINavigationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every position depends on the bar's width and height, so layout is redone on each resize.
    layoutParts();
}
