/*
 * A scrolling table that asks a data source for sections, rows and cells, and asks a delegate for
 * heights, section views and callbacks. rebuildGeometry turns counts and heights into per-section
 * row tops. layoutVisible uses those tops to keep cells only for rows overlapping the viewport,
 * recycling the rest into per-identifier pools that dequeueReusableCellWithIdentifier draws from.
 * Selection, the delete button and editing controls are held by the table (m_selected,
 * m_confirmDelete, m_editing) and applied to each cell as it is adopted. Setting a data source or
 * delegate only marks a reload, which runs on the next layout.
 */
#include "platform/ui/UITableView.h"

#include "platform/Log.h"
#include "platform/ui/UITableViewCell.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include <utility>

#include <algorithm>

namespace {
// Fallback title height, used only when no header or footer height is set and the section has a
// title. Each pool keeps at most 64 idle cells per identifier. Every height is clamped to
// 0..10000.
constexpr int kAutomaticTitleHeight = 22;
constexpr int kMaxPoolPerIdentifier = 64;
constexpr int kMaxHeight = 10000;
}

UITableView::UITableView(QWidget* parent)
    : QScrollArea(parent)
    , m_container(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    // No scroll bars, as on a phone; the wheel and the touchpad still scroll.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The container is sized by hand to the content height, not by the scroll area.
    setWidgetResizable(false);
    m_container->setObjectName(QStringLiteral("tableContent"));
    setWidget(m_container);
    // Each scroll lays out the newly exposed rows before telling the delegate and emitting
    // didScroll, so listeners see cells for the new offset.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        layoutVisible();
        if (auto* d = delegate())
            d->scrollViewDidScroll(this);
        Q_EMIT didScroll();
    });
}

UITableView::~UITableView() = default;

void UITableView::setDataSource(UITableViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    // A QObject data source is watched through QPointer so a destroyed one reads as null; any
    // other is kept raw. The reload is only marked here and runs on the next layout.
    m_dataSourceGuard = dynamic_cast<QObject*>(dataSource);
    m_dataSourceIsQObject = m_dataSourceGuard != nullptr;
    m_needsReload = true;
}

UITableViewDataSource* UITableView::dataSource() const
{
    return (m_dataSourceIsQObject && !m_dataSourceGuard) ? nullptr : m_dataSource;
}

void UITableView::setDelegate(UITableViewDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateGuard = dynamic_cast<QObject*>(delegate);
    m_delegateIsQObject = m_delegateGuard != nullptr;
    m_needsReload = true;
}

UITableViewDelegate* UITableView::delegate() const
{
    return (m_delegateIsQObject && !m_delegateGuard) ? nullptr : m_delegate;
}

void UITableView::setRowHeight(int height)
{
    // Negative values become 0 and large ones 10000.
    m_rowHeight = std::clamp(height, 0, kMaxHeight);
}

void UITableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    for (auto* cell : std::as_const(m_visible))
        cell->setShowsSeparator(style != SeparatorStyle::None);
}

int UITableView::heightOr(double asked, int fallback) const
{
    // A negative answer means "use the fallback". Other answers round half up and are clamped;
    // e.g. 43.6 gives 44.
    if (asked < 0)
        return std::clamp(fallback, 0, kMaxHeight);
    return std::clamp(static_cast<int>(asked + 0.5), 0, kMaxHeight);
}

int UITableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return 0;
    // Counts come from the cached geometry, not from the data source, so they match the last
    // rebuild.
    return static_cast<int>(m_sections.at(section).rowTops.size());
}

bool UITableView::isValidIndexPath(const IndexPath& ip) const
{
    return ip.section >= 0 && ip.section < m_sections.size() && ip.row >= 0 && ip.row < numberOfRowsInSection(ip.section);
}

QRect UITableView::rectForRowAtIndexPath(const IndexPath& ip) const
{
    if (!isValidIndexPath(ip))
        return {};
    const Section& s = m_sections.at(ip.section);
    // The rect is in content coordinates and as wide as the viewport.
    return QRect(0, s.rowTops.at(ip.row), viewport()->width(), s.rowHeights.at(ip.row));
}

int UITableView::contentOffsetY() const
{
    return verticalScrollBar()->value();
}

void UITableView::setContentOffsetY(int y)
{
    verticalScrollBar()->setValue(y);
}

void UITableView::rebuildGeometry()
{
    // Sections are stacked from y = 0: header, rows, footer. A negative section or row count from
    // the data source is treated as 0.
    m_sections.clear();
    UITableViewDataSource* ds = dataSource();
    UITableViewDelegate* del = delegate();
    const int sectionCount = ds ? std::max(0, ds->numberOfSectionsInTableView(this)) : 0;
    int y = 0;
    m_sections.reserve(sectionCount);
    for (int s = 0; s < sectionCount; ++s) {
        Section sec;
        sec.top = y;
        sec.headerTitle = ds->titleForHeaderInSection(this, s);
        sec.footerTitle = ds->titleForFooterInSection(this, s);
        // A header or footer height set on the table wins over the title rule; the delegate can
        // still override either. Example: header 22, two rows of 44 and no footer put the rows at
        // 22 and 66 and the section bottom at 110.
        const int autoHeader = m_headerHeight >= 0 ? m_headerHeight : (sec.headerTitle.isEmpty() ? 0 : kAutomaticTitleHeight);
        const int autoFooter = m_footerHeight >= 0 ? m_footerHeight : (sec.footerTitle.isEmpty() ? 0 : kAutomaticTitleHeight);
        sec.headerHeight = heightOr(del ? del->heightForHeaderInSection(this, s) : -1, autoHeader);
        y += sec.headerHeight;
        const int rows = std::max(0, ds->numberOfRowsInSection(this, s));
        sec.rowTops.resize(rows);
        sec.rowHeights.resize(rows);
        for (int r = 0; r < rows; ++r) {
            const int h = heightOr(del ? del->heightForRowAtIndexPath(this, IndexPath{s, r}) : -1, m_rowHeight);
            sec.rowTops[r] = y;
            sec.rowHeights[r] = h;
            y += h;
        }
        sec.footerHeight = heightOr(del ? del->heightForFooterInSection(this, s) : -1, autoFooter);
        y += sec.footerHeight;
        sec.bottom = y;
        m_sections.push_back(std::move(sec));
    }
    m_contentHeight = y;
    // The container is at least 1 high; the scroll range is content height minus viewport height,
    // never below 0.
    m_container->resize(viewport()->width(), std::max(y, 1));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, y - viewport()->height()));
}

void UITableView::recycle(UITableViewCell* cell)
{
    // A recycled cell is hidden and cleared of its delete button and press state. Cells with no
    // identifier, or whose pool is full, leave the table and are deleted later instead of being
    // pooled.
    cell->hide();
    cell->setDeleteButton(false, QString());
    cell->m_pressed = false;
    cell->m_highlighted = false;
    auto& pool = m_pool[cell->reuseIdentifier()];
    if (cell->reuseIdentifier().isEmpty() || pool.size() >= kMaxPoolPerIdentifier) {
        cell->m_table = nullptr;
        cell->deleteLater();
        return;
    }
    pool.append(cell);
}

void UITableView::recycleAll()
{
    // Values are copied and the map is cleared first, so recycle works on a fixed list.
    const auto cells = m_visible.values();
    m_visible.clear();
    for (auto* cell : cells)
        recycle(cell);
}

void UITableView::dropSectionViews(const QList<int>& sections)
{
    for (auto* views : {&m_headers, &m_footers}) {
        for (int s : sections) {
            // Each index is taken out of both maps; a view that is already gone is skipped.
            if (QPointer<QWidget> w = views->take(s)) {
                w->hide();
                w->deleteLater();
            }
        }
    }
}

UITableViewCell* UITableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->isEmpty())
        return nullptr;
    // The newest pooled cell is reused. It is noted in m_dequeued so that, if
    // cellForRowAtIndexPath dequeues more than it returns, layoutVisible puts the extras back.
    UITableViewCell* cell = it->takeLast();
    cell->prepareForReuse();
    m_dequeued.append(cell);
    return cell;
}

void UITableView::adoptCell(UITableViewCell* cell, const IndexPath& ip)
{
    // Counts cells that meet this table for the first time; a recycled cell still points here and
    // is not counted again.
    if (!cell->m_table)
        ++m_createdCells;
    cell->m_table = this;
    if (cell->parentWidget() != m_container)
        cell->setParent(m_container);
    cell->setShowsSeparator(m_separatorStyle != SeparatorStyle::None);
    cell->setSelected(m_selected == ip, false);
    applyEditingState(cell, ip);
}

void UITableView::applyEditingState(UITableViewCell* cell, const IndexPath& ip)
{
    // Outside editing, the delete button shows only on the row awaiting confirmation. While
    // editing, an editable row shows it when its style is Delete, which is also the style with no
    // delegate.
    bool shows = m_confirmDelete == ip;
    UITableViewDataSource* ds = dataSource();
    UITableViewDelegate* del = delegate();
    const bool movable = m_editing && ds && ds->canMoveRowAtIndexPath(this, ip);
    // The reorder control is touched only when it should show or already exists, so cells that
    // never had one are left alone.
    if (movable || cell->reorderControl())
        cell->setReorderControl(movable, this);
    if (m_editing && ds && ds->canEditRowAtIndexPath(this, ip)) {
        const auto style = del ? del->editingStyleForRowAtIndexPath(this, ip) : UITableViewCellEditingStyle::Delete;
        shows = style == UITableViewCellEditingStyle::Delete;
    }
    if (!shows) {
        if (cell->isShowingDeleteButton())
            cell->setDeleteButton(false, QString());
        return;
    }
    // With no delegate a fixed default title is used.
    const QString title = del ? del->titleForDeleteConfirmationButtonForRowAtIndexPath(this, ip) : QStringLiteral("删除");
    cell->setDeleteButton(true, title);
}

void UITableView::placeSectionView(QHash<int, QPointer<QWidget>>& views, int s, bool header, int y0, int y1)
{
    const Section& sec = m_sections.at(s);
    const int h = header ? sec.headerHeight : sec.footerHeight;
    const int top = header ? sec.top : sec.bottom - sec.footerHeight;
    // A section view exists only while its height is positive and it overlaps [y0, y1). Out of
    // view it is deleted rather than pooled, and it is made again when it comes back.
    const bool inView = h > 0 && top < y1 && top + h > y0;
    QPointer<QWidget> view = views.value(s);
    if (!inView) {
        if (view) {
            view->hide();
            view->deleteLater();
        }
        views.remove(s);
        return;
    }
    if (!view) {
        UITableViewDelegate* del = delegate();
        // The delegate's view wins; failing that, a grey label is made from the title. With
        // neither, nothing is placed and nothing is stored.
        QWidget* made = del ? (header ? del->viewForHeaderInSection(this, s) : del->viewForFooterInSection(this, s)) : nullptr;
        const QString title = header ? sec.headerTitle : sec.footerTitle;
        if (!made && !title.isEmpty()) {
            auto* label = new QLabel(title);
            label->setIndent(15);
            label->setObjectName(header ? QStringLiteral("sectionHeader") : QStringLiteral("sectionFooter"));
            label->setAutoFillBackground(true);
            QPalette pal = label->palette();
            pal.setColor(QPalette::Window, QColor(240, 240, 240));
            pal.setColor(QPalette::WindowText, QColor(109, 109, 114));
            label->setPalette(pal);
            made = label;
        }
        if (!made)
            return;
        made->setParent(m_container);
        made->show();
        view = made;
        views.insert(s, view);
    }
    view->setGeometry(0, top, m_container->width(), h);
}

void UITableView::layoutVisible()
{
    // A nested call, e.g. from scrolling during a delegate callback, only asks the running pass to
    // loop once more.
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    m_inLayout = true;
    // self turns null if a data source or delegate callback destroys the table, and the pass then
    // returns at once.
    QPointer<UITableView> self(this);
    // A reload marked by setting a data source or delegate runs here, before any rows are placed.
    if (m_needsReload) {
        m_needsReload = false;
        recycleAll();
        dropSectionViews(m_headers.keys() + m_footers.keys());
        rebuildGeometry();
    }
    do {
        m_layoutAgain = false;
        const int y0 = contentOffsetY();
        const int y1 = y0 + viewport()->height();
        const int width = viewport()->width();
        if (m_container->width() != width)
            m_container->resize(width, std::max(m_contentHeight, 1));

        QList<IndexPath> wanted;
        QList<int> sectionsInView;
        for (int s = 0; s < m_sections.size(); ++s) {
            const Section& sec = m_sections.at(s);
            if (sec.bottom <= y0 || sec.top >= y1)
                continue;
            sectionsInView << s;
            // upper_bound finds the first row starting after y0, and one step back is the row
            // containing y0. Example: tops 0, 44, 88 and y0 = 50 give index 2, so the scan starts
            // at row 1.
            const auto first = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), y0);
            int r = std::max(0, static_cast<int>(first - sec.rowTops.begin()) - 1);
            for (; r < sec.rowTops.size() && sec.rowTops.at(r) < y1; ++r) {
                // Zero-height rows are skipped, and a row must reach past y0 to count.
                if (sec.rowHeights.at(r) > 0 && sec.rowTops.at(r) + sec.rowHeights.at(r) > y0)
                    wanted << IndexPath{s, r};
            }
        }

        // Unwanted cells go back to the pools before any new cell is requested, so the data source
        // can dequeue them.
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            if (!wanted.contains(it.key())) {
                recycle(it.value());
                it = m_visible.erase(it);
            } else {
                ++it;
            }
        }

        for (const IndexPath& ip : std::as_const(wanted)) {
            UITableViewCell* cell = m_visible.value(ip);
            const bool fresh = cell == nullptr;
            if (fresh) {
                UITableViewDataSource* ds = dataSource();
                // With no data source, no more cells are made in this pass; section views are
                // still placed.
                if (!ds)
                    break;
                m_dequeued.clear();
                cell = ds->cellForRowAtIndexPath(this, ip);
                if (!self)
                    return;
                // Cells dequeued but not returned go back to their pools.
                for (auto* d : std::as_const(m_dequeued)) {
                    if (d != cell)
                        m_pool[d->reuseIdentifier()].append(d);
                }
                m_dequeued.clear();
                // A missing cell is logged and replaced by a blank cell with no identifier, which
                // is deleted rather than pooled once it scrolls away.
                if (!cell) {
                    Log::line(QStringLiteral("table view: no cell for row %1 of section %2").arg(ip.row).arg(ip.section));
                    cell = new UITableViewCell(QString());
                }
                adoptCell(cell, ip);
                m_visible.insert(ip, cell);
            }
            const Section& sec = m_sections.at(ip.section);
            // Every wanted cell, old or new, is placed again, since a rebuild may have moved rows.
            cell->setGeometry(0, sec.rowTops.at(ip.row), width, sec.rowHeights.at(ip.row));
            // willDisplayCell runs only for cells new to view, after their geometry is set and
            // before they are shown.
            if (fresh) {
                if (auto* del = delegate())
                    del->willDisplayCell(this, cell, ip);
                if (!self)
                    return;
                cell->show();
            }
        }

        // Section views whose section is out of view or past the current count are deleted; keys()
        // is a copy, so removal during the loop is fine.
        for (auto* views : {&m_headers, &m_footers}) {
            for (int s : views->keys()) {
                if (!sectionsInView.contains(s) || s >= m_sections.size())
                    dropSectionViews({s});
            }
        }
        for (int s : std::as_const(sectionsInView)) {
            placeSectionView(m_headers, s, true, y0, y1);
            placeSectionView(m_footers, s, false, y0, y1);
        }
    } while (m_layoutAgain);
    m_inLayout = false;
}

void UITableView::reloadData()
{
    // The pending reload is cleared because it runs now. Selection and delete confirmation are
    // forgotten, since the same indexes may now name other rows.
    m_needsReload = false;
    m_confirmDelete.reset();
    m_selected.reset();
    recycleAll();
    dropSectionViews(m_headers.keys() + m_footers.keys());
    rebuildGeometry();
    layoutVisible();
}

void UITableView::reloadSections(const QList<int>& sections)
{
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (sections.contains(it.key().section)) {
            recycle(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    // A confirmation in a reloaded section is dropped; confirmations elsewhere are kept.
    if (m_confirmDelete && sections.contains(m_confirmDelete->section))
        m_confirmDelete.reset();
    dropSectionViews(sections);
    rebuildGeometry();
    // The selection survives only if its index still exists after the rebuild.
    if (m_selected && !isValidIndexPath(*m_selected))
        m_selected.reset();
    // Rows whose index moved out of a section that shrank are dropped by the layout.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!isValidIndexPath(it.key())) {
            recycle(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    layoutVisible();
}

void UITableView::reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths)
{
    for (const IndexPath& ip : indexPaths) {
        if (UITableViewCell* cell = m_visible.take(ip))
            recycle(cell);
    }
    // Heights may have changed, so geometry is rebuilt; the other visible cells are kept and moved
    // by the layout.
    rebuildGeometry();
    layoutVisible();
}

void UITableView::deleteRowsAtIndexPaths(const QList<IndexPath>&)
{
    // Deleting or inserting rows reloads everything, with no animation and with the selection
    // cleared.
    reloadData();
}

void UITableView::insertRowsAtIndexPaths(const QList<IndexPath>&)
{
    reloadData();
}

UITableViewCell* UITableView::cellForRowAtIndexPath(const IndexPath& ip) const
{
    return m_visible.value(ip);
}

std::optional<IndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) const
{
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        if (it.value() == cell)
            return it.key();
    }
    return std::nullopt;
}

QList<IndexPath> UITableView::indexPathsForVisibleRows() const
{
    // Sorted with IndexPath's ordering, because the hash has none.
    QList<IndexPath> out = m_visible.keys();
    std::sort(out.begin(), out.end());
    return out;
}

void UITableView::scrollToRowAtIndexPath(const IndexPath& ip, ScrollPosition position, bool /*animated*/)
{
    const QRect r = rectForRowAtIndexPath(ip);
    if (r.isNull())
        return;
    const int h = viewport()->height();
    const int now = contentOffsetY();
    int y = now;
    switch (position) {
    // Example with viewport 400 and a row at 1000..1043: Top gives 1000, Middle 1021 - 200 = 821,
    // Bottom 1044 - 400 = 644. None scrolls only when the row is not fully visible. The result is
    // clamped to the scroll range.
    case ScrollPosition::Top: y = r.top(); break;
    case ScrollPosition::Middle: y = r.center().y() - h / 2; break;
    case ScrollPosition::Bottom: y = r.bottom() + 1 - h; break;
    case ScrollPosition::None:
        if (r.top() < now)
            y = r.top();
        else if (r.bottom() + 1 > now + h)
            y = r.bottom() + 1 - h;
        break;
    }
    setContentOffsetY(std::clamp(y, 0, std::max(0, m_contentHeight - h)));
}

void UITableView::selectRowAtIndexPath(const IndexPath& ip, bool animated, ScrollPosition position)
{
    if (!isValidIndexPath(ip))
        return;
    // Selecting in code calls no delegate; the old cell is cleared only when a different row was
    // selected.
    if (m_selected && *m_selected != ip) {
        if (auto* old = m_visible.value(*m_selected))
            old->setSelected(false, animated);
    }
    m_selected = ip;
    if (auto* cell = m_visible.value(ip))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(ip, position, animated);
}

void UITableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated)
{
    // Only the selected row can be deselected; any other path is ignored.
    if (m_selected != ip)
        return;
    m_selected.reset();
    if (auto* cell = m_visible.value(ip))
        cell->setSelected(false, animated);
}

void UITableView::setEditing(bool editing, bool /*animated*/)
{
    // Entering or leaving editing drops any pending delete confirmation and applies the controls
    // again to the visible cells.
    m_editing = editing;
    m_confirmDelete.reset();
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        applyEditingState(it.value(), it.key());
}

void UITableView::showDeleteConfirmation(const std::optional<IndexPath>& ip)
{
    UITableViewDataSource* ds = dataSource();
    // nullopt clears the confirmation. A path is accepted only if it is valid and the data source
    // lets that row be edited.
    if (ip && (!isValidIndexPath(*ip) || !ds || !ds->canEditRowAtIndexPath(this, *ip)))
        return;
    m_confirmDelete = ip;
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        applyEditingState(it.value(), it.key());
}

void UITableView::commitDeleteForCell(UITableViewCell* cell)
{
    const auto ip = indexPathForCell(cell);
    UITableViewDataSource* ds = dataSource();
    if (!ip || !ds)
        return;
    // The button is removed before the data source is told to commit the delete.
    if (m_confirmDelete) {
        m_confirmDelete.reset();
        cell->setDeleteButton(false, QString());
    }
    ds->commitEditingStyle(this, UITableViewCellEditingStyle::Delete, *ip);
}

std::optional<IndexPath> UITableView::indexPathForRowAtContentY(int y) const
{
    // Linear search over all rows; headers, footers and space past the end give nullopt.
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section& sec = m_sections.at(s);
        for (int r = 0; r < sec.rowTops.size(); ++r)
            if (y >= sec.rowTops.at(r) && y < sec.rowTops.at(r) + sec.rowHeights.at(r))
                return IndexPath{s, r};
    }
    return std::nullopt;
}

void UITableView::moveRowByUser(const IndexPath& from, const IndexPath& to)
{
    UITableViewDataSource* ds = dataSource();
    // A move is passed on only while editing, within one section, between two different valid rows
    // that the data source lets move; the table then reloads fully.
    if (!m_editing || !ds || from == to || !isValidIndexPath(from) || !isValidIndexPath(to) || from.section != to.section
        || !ds->canMoveRowAtIndexPath(this, from))
        return;
    ds->moveRowAtIndexPath(this, from, to);
    reloadData();
}

bool UITableView::eventFilter(QObject* watched, QEvent* event)
{
    // Handles events on a widget named reorderControl; a press counts only if the widget's parent
    // is a cell.
    if (watched->objectName() == QLatin1String("reorderControl")) {
        auto* handle = qobject_cast<QWidget*>(watched);
        auto* cell = handle ? qobject_cast<UITableViewCell*>(handle->parentWidget()) : nullptr;
        if (event->type() == QEvent::MouseButtonPress && cell) {
            // The press records the row being dragged and is eaten, so the cell does not see a
            // tap.
            m_reorderFrom = indexPathForCell(cell);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_reorderFrom) {
            const IndexPath from = *std::exchange(m_reorderFrom, std::nullopt);
            const QPoint at = m_container->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            std::optional<IndexPath> to = indexPathForRowAtContentY(at.y());
            // When the release is on no row, a point above the section's top means row 0 and any
            // other point its last row. A row in another section cancels the move.
            if (!to && from.section < m_sections.size()) {
                // Past either end of the section: its first or last row.
                const Section& sec = m_sections.at(from.section);
                to = IndexPath{from.section, at.y() < sec.top ? 0 : static_cast<int>(sec.rowTops.size()) - 1};
            }
            if (to && to->section == from.section)
                moveRowByUser(from, *to);
            return true;
        }
        // Moves during a drag are eaten; nothing follows the pointer.
        if (event->type() == QEvent::MouseMove && m_reorderFrom)
            return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

void UITableView::cellTapped(UITableViewCell* cell)
{
    if (const auto ip = indexPathForCell(cell))
        tapRowAtIndexPath(*ip);
}

void UITableView::tapRowAtIndexPath(const IndexPath& ip)
{
    if (!isValidIndexPath(ip))
        return;
    // A tap while a delete button is showing only dismisses the button.
    if (m_confirmDelete) {
        showDeleteConfirmation(std::nullopt);
        return;
    }
    // No selection happens while editing or when selection is turned off.
    if (m_editing || !m_allowsSelection)
        return;
    QPointer<UITableView> self(this);
    // Moving to another row deselects the old one and tells the delegate first; if that callback
    // destroys the table, nothing more happens.
    if (m_selected && *m_selected != ip) {
        const IndexPath old = *m_selected;
        m_selected.reset();
        if (auto* cell = m_visible.value(old))
            cell->setSelected(false, false);
        if (auto* del = delegate())
            del->didDeselectRowAtIndexPath(this, old);
        if (!self)
            return;
    }
    m_selected = ip;
    if (auto* cell = m_visible.value(ip))
        cell->setSelected(true, false);
    // Tapping the row already selected skips the deselect step but calls didSelectRowAtIndexPath
    // again.
    if (auto* del = delegate())
        del->didSelectRowAtIndexPath(this, ip);
}

void UITableView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Showing runs a layout, which also performs any pending reload.
    layoutVisible();
}

void UITableView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The page step and range follow the new viewport height before the layout reads the offset.
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    layoutVisible();
}
