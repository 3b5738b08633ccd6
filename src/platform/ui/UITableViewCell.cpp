/*
 * Lays out and draws one table row. The text, detail and image parts are built into the content
 * view on first request. The right-hand controls (reorder handle, delete button, accessory) are
 * placed from the right edge inward. The row paints its own background, selection tint and
 * separator, and turns a left-button press and release into a tap. The owning table, held weakly
 * in m_table, receives taps through cellTapped and delete clicks through commitDeleteForCell, and
 * it drives the friend-only setDeleteButton and setReorderControl. layoutParts runs after each
 * change to those controls and on every resize, so the content view always gets the width that is
 * left over.
 */
#include "platform/ui/UITableViewCell.h"

#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
// Pixel sizes: kInset is the side margin of the standard layout and where the separator starts,
// and the widths are the strips reserved at the right. kTapSlop is the largest Manhattan distance
// between press and release that still counts as a tap.
constexpr int kInset = 15;
constexpr int kAccessoryWidth = 30;
constexpr int kDeleteWidth = 72;
constexpr int kReorderWidth = 40;
constexpr int kTapSlop = 10;
}

UITableViewCell::UITableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : UITableViewCell(Style::Default, reuseIdentifier, parent)
{
}

UITableViewCell::UITableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent)
    , m_reuseIdentifier(reuseIdentifier)
    , m_style(style)
    , m_contentView(new QWidget(this))
{
    m_contentView->setObjectName(QStringLiteral("contentView"));
    // The row paints its own colour (and the selection's); its content and every label in it lie
    // over it unpainted, whatever the window's style gives plain widgets and labels.
    setStyleSheet(QStringLiteral("#contentView, QLabel { background: transparent; }"));
}

UITableViewCell::~UITableViewCell() = default;

// m_textLabel doubles as the built-once flag. The style is fixed at construction and picks where
// the detail label goes: under the text in a smaller font (Subtitle), right-aligned beside the
// column (Value1), or hidden in the column (Default).
void UITableViewCell::ensureStandardLayout()
{
    if (m_textLabel)
        return;
    auto* row = new QHBoxLayout(m_contentView);
    row->setContentsMargins(kInset, 0, kInset, 0);
    row->setSpacing(10);
    m_imageView = new UIImageView(m_contentView);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->hide();
    row->addWidget(m_imageView);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addStretch(1);
    m_textLabel = new QLabel(m_contentView);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    column->addWidget(m_textLabel);
    m_detailLabel = new QLabel(m_contentView);
    m_detailLabel->setObjectName(QStringLiteral("detailTextLabel"));
    QPalette pal = m_detailLabel->palette();
    pal.setColor(QPalette::WindowText, QColor(128, 128, 128));
    m_detailLabel->setPalette(pal);
    if (m_style == Style::Subtitle) {
        QFont f = m_detailLabel->font();
        // Two points smaller but never below 8: a 12pt font gives 10pt, and a 9pt font gives 8pt.
        f.setPointSizeF(std::max(8.0, f.pointSizeF() - 2));
        m_detailLabel->setFont(f);
        column->addWidget(m_detailLabel);
    }
    column->addStretch(1);
    row->addLayout(column, 1);
    if (m_style == Style::Value1) {
        m_detailLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(m_detailLabel);
    } else if (m_style == Style::Default) {
        m_detailLabel->hide();
        column->addWidget(m_detailLabel);
    }
}

QLabel* UITableViewCell::textLabel()
{
    ensureStandardLayout();
    return m_textLabel;
}

QLabel* UITableViewCell::detailTextLabel()
{
    ensureStandardLayout();
    return m_detailLabel;
}

// The image view starts hidden, so a hidden widget in the row layout takes no space until a caller
// asks for the image.
UIImageView* UITableViewCell::imageView()
{
    ensureStandardLayout();
    m_imageView->show();
    return m_imageView;
}

void UITableViewCell::setAccessoryType(Accessory accessory)
{
    m_accessory = accessory;
    // The mark label is made once and kept; None only clears its text, and layoutParts decides its
    // visibility.
    if (!m_accessoryMark) {
        m_accessoryMark = new QLabel(this);
        m_accessoryMark->setObjectName(QStringLiteral("accessory"));
        m_accessoryMark->setAlignment(Qt::AlignCenter);
        m_accessoryMark->setProperty("fontScaleExempt", true);
    }
    switch (accessory) {
    case Accessory::None: m_accessoryMark->clear(); break;
    case Accessory::DisclosureIndicator: m_accessoryMark->setText(QStringLiteral("›")); break;
    case Accessory::Checkmark: m_accessoryMark->setText(QStringLiteral("✓")); break;
    case Accessory::DetailButton: m_accessoryMark->setText(QStringLiteral("ⓘ")); break;
    }
    layoutParts();
}

void UITableViewCell::setAccessoryView(QWidget* view)
{
    // The old view is deleted later unless the same view is passed again; the new one is
    // reparented, so the cell owns it.
    if (m_accessoryView && m_accessoryView != view)
        m_accessoryView->deleteLater();
    m_accessoryView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layoutParts();
}

void UITableViewCell::setSelected(bool selected, bool /*animated*/)
{
    m_selected = selected;
    update();
}

void UITableViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void UITableViewCell::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

// Resets only press and highlight state; selection, labels and accessory stay as they were until
// the table or data source sets them.
void UITableViewCell::prepareForReuse()
{
    m_highlighted = false;
    m_pressed = false;
}

bool UITableViewCell::isShowingDeleteButton() const
{
    return m_deleteButton && !m_deleteButton->isHidden();
}

void UITableViewCell::setDeleteButton(bool shown, const QString& title)
{
    // The button is built on first show and afterwards only shown or hidden. Its click reaches the
    // table only while the table still exists.
    if (shown && !m_deleteButton) {
        m_deleteButton = new QPushButton(this);
        m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
        m_deleteButton->setFocusPolicy(Qt::NoFocus);
        m_deleteButton->setStyleSheet(QStringLiteral("QPushButton { background: #ff3b30; color: white; border: none; }"));
        connect(m_deleteButton, &QPushButton::clicked, this, [this] {
            if (m_table)
                m_table->commitDeleteForCell(this);
        });
    }
    if (m_deleteButton) {
        m_deleteButton->setText(title);
        m_deleteButton->setVisible(shown);
    }
    layoutParts();
}

void UITableViewCell::setReorderControl(bool shown, QObject* filter)
{
    // The event filter is installed once, when the handle is built; later calls only change
    // visibility.
    if (shown && !m_reorderControl) {
        m_reorderControl = new QLabel(QStringLiteral("≡"), this);
        m_reorderControl->setObjectName(QStringLiteral("reorderControl"));
        m_reorderControl->setAlignment(Qt::AlignCenter);
        m_reorderControl->setStyleSheet(QStringLiteral("color: #999; font-size: 20px;"));
        m_reorderControl->installEventFilter(filter);   // the table follows the drag
    }
    if (m_reorderControl)
        m_reorderControl->setVisible(shown);
    layoutParts();
}

// Strips are taken from the right in a fixed order: reorder, delete, then an accessory view or the
// mark. For example, width 320 with handle, delete button and checkmark gives 320−40−72−30 = 178
// for the content view.
void UITableViewCell::layoutParts()
{
    int right = width();
    if (m_reorderControl && !m_reorderControl->isHidden()) {
        m_reorderControl->setGeometry(right - kReorderWidth, 0, kReorderWidth, height());
        right -= kReorderWidth;
    }
    if (isShowingDeleteButton()) {
        m_deleteButton->setGeometry(right - kDeleteWidth, 0, kDeleteWidth, height());
        right -= kDeleteWidth;
    }
    if (m_accessoryView) {
        // A view without a layout has no size hint: its fixed or minimum size counts.
        const QSize s = m_accessoryView->sizeHint().expandedTo(m_accessoryView->minimumSize()).boundedTo(QSize(width() / 2, height()));
        // The view is bounded to half the row width and the full height, centred vertically, with
        // an 8-pixel gap at its right.
        m_accessoryView->setGeometry(right - s.width() - 8, (height() - s.height()) / 2, s.width(), s.height());
        right -= s.width() + 8;
    } else if (m_accessoryMark && m_accessory != Accessory::None) {
        m_accessoryMark->setGeometry(right - kAccessoryWidth, 0, kAccessoryWidth, height());
        right -= kAccessoryWidth;
    }
    if (m_accessoryMark)
        m_accessoryMark->setVisible(!m_accessoryView && m_accessory != Accessory::None);
    m_contentView->setGeometry(0, 0, std::max(0, right), height());
}

void UITableViewCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void UITableViewCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A pressed (highlighted) row shows the same tint as a selected one, unless the selection
    // style is None.
    const bool marked = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    p.fillRect(rect(), marked ? QColor(217, 217, 217) : m_background);
    if (m_separator) {
        p.setPen(QColor(224, 224, 224));
        // Drawn on the bottom pixel row from the inset to the right edge.
        p.drawLine(kInset, height() - 1, width(), height() - 1);
    }
}

void UITableViewCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    setHighlighted(true);
    event->accept();
}

void UITableViewCell::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only if this cell saw the press, so a press that began elsewhere is
    // ignored.
    if (!m_pressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    setHighlighted(false);
    const QPoint pos = event->position().toPoint();
    // Press (5,5) and release (12,8) give 7+3 = 10, which is a tap; release at (13,8) gives 11,
    // which is not. The highlight is cleared either way.
    const bool tap = rect().contains(pos) && (pos - m_pressPos).manhattanLength() <= kTapSlop;
    event->accept();
    if (tap && m_table)
        m_table->cellTapped(this);
}

UITableView* UITableViewCell::tableView() const { return m_table; }
