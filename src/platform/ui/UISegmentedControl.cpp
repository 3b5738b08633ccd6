/*
 * Builds one checkable push button per title in a non-exclusive button group and keeps the single
 * selection itself in m_selected. A user click goes through setSelectedSegmentIndex and emits
 * valueChanged only when the index changed. The tint is applied by rewriting the style sheet.
 */
#include "platform/ui/UISegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

UISegmentedControl::UISegmentedControl(const QStringList& items, QWidget* parent)
    : QWidget(parent)
    , m_items(items)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("segmentedControl"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group->setExclusive(false);   // exclusivity kept here, so "none" stays possible
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QPushButton(items.at(i), this);
        b->setObjectName(QStringLiteral("segment%1").arg(i));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(29);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_group->addButton(b, i);
        row->addWidget(b);
        m_buttons << b;
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // Read before the set, so a click on the segment already selected (which Qt has just
        // unchecked) is checked again and emits nothing.
        const bool changed = id != m_selected;
        setSelectedSegmentIndex(id);
        if (changed)
            Q_EMIT valueChanged(id);
    });
    restyle();
}

void UISegmentedControl::setSelectedSegmentIndex(int index)
{
    // Out-of-range values are ignored and -1 unchecks every segment. No signal is emitted, so
    // changes made in code stay silent.
    if (index < -1 || index >= m_buttons.size())
        return;
    m_selected = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setChecked(i == index);
}

void UISegmentedControl::setTintColor(const QColor& color)
{
    m_tint = color;
    restyle();
}

void UISegmentedControl::restyle()
{
    const QString tint = m_tint.name();
    // One colour fills the border, the text and the checked background; QColor::name() gives it in
    // #rrggbb form for the sheet.
    setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid %1; color: %1; background: white; padding: 4px; }"
        " QPushButton:checked { background: %1; color: white; }").arg(tint));
}
