#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/UITableViewDataSource.h"
#include "platform/ui/UITableViewDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QVector>

#include <optional>

class UITableViewCell;

// A scrolling list of sections and rows fed by a data source and a delegate. Only the rows in
// view have cell widgets; cells that scroll away wait in a pool per reuse identifier for
// dequeueReusableCellWithIdentifier. Heights are fixed per row, header and footer (asked
// again on each reload). The data source and delegate are held weakly when they are QObjects.
// Main thread only.
class UITableView : public QScrollArea {
    Q_OBJECT
public:
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };
    static constexpr int kDefaultRowHeight = 44;

    explicit UITableView(QWidget* parent = nullptr);
    ~UITableView() override;

    void setDataSource(UITableViewDataSource* dataSource);
    [[nodiscard]] UITableViewDataSource* dataSource() const;
    void setDelegate(UITableViewDelegate* delegate);
    [[nodiscard]] UITableViewDelegate* delegate() const;

    [[nodiscard]] int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);
    // Below zero: 22 when the section has a title, else 0.
    void setSectionHeaderHeight(int height) { m_headerHeight = height; }
    void setSectionFooterHeight(int height) { m_footerHeight = height; }
    [[nodiscard]] SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }

    void reloadData();
    void reloadSections(const QList<int>& sections);
    void reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths);
    // After the data source changed its model: the table takes the new counts.
    void deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths);
    void insertRowsAtIndexPaths(const QList<IndexPath>& indexPaths);

    UITableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);

    [[nodiscard]] int numberOfSections() const { return static_cast<int>(m_sections.size()); }
    [[nodiscard]] int numberOfRowsInSection(int section) const;
    [[nodiscard]] UITableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;   // rows in view only
    [[nodiscard]] std::optional<IndexPath> indexPathForCell(const UITableViewCell* cell) const;
    [[nodiscard]] QList<IndexPath> indexPathsForVisibleRows() const;
    [[nodiscard]] QRect rectForRowAtIndexPath(const IndexPath& indexPath) const;   // in content coordinates
    [[nodiscard]] int contentHeight() const { return m_contentHeight; }
    [[nodiscard]] int contentOffsetY() const;
    void setContentOffsetY(int y);

    [[nodiscard]] std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);

    [[nodiscard]] bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated);
    // The row's delete button, as a swipe on a phone shows it (null hides any).
    void showDeleteConfirmation(const std::optional<IndexPath>& indexPath);

    // Editing mode: rows the data source lets move show a handle; dragging it to another row
    // of the section moves the row there (moveRowAtIndexPath, then the table reloads).
    // The handle's drag calls this at its end; so may the test driver.
    void moveRowByUser(const IndexPath& from, const IndexPath& to);
    // The row under a point of the table's content (null outside any row).
    [[nodiscard]] std::optional<IndexPath> indexPathForRowAtContentY(int y) const;

    // The user's tap on a row (cells call it; the test driver too): selects it and tells the delegate.
    void tapRowAtIndexPath(const IndexPath& indexPath);

    // Cells built by this table so far (for tests of reuse).
    [[nodiscard]] int createdCellCount() const { return m_createdCells; }

Q_SIGNALS:
    void didScroll();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class UITableViewCell;
    struct Section {
        int top = 0;
        int headerHeight = 0;
        int footerHeight = 0;
        QString headerTitle;
        QString footerTitle;
        QVector<int> rowTops;      // absolute
        QVector<int> rowHeights;
        int bottom = 0;
    };

    void rebuildGeometry();
    void layoutVisible();
    void recycle(UITableViewCell* cell);
    void recycleAll();
    void dropSectionViews(const QList<int>& sections);
    void adoptCell(UITableViewCell* cell, const IndexPath& indexPath);
    void applyEditingState(UITableViewCell* cell, const IndexPath& indexPath);
    void placeSectionView(QHash<int, QPointer<QWidget>>& views, int section, bool header, int y0, int y1);
    [[nodiscard]] bool isValidIndexPath(const IndexPath& indexPath) const;
    [[nodiscard]] int heightOr(double asked, int fallback) const;
    void cellTapped(UITableViewCell* cell);
    void commitDeleteForCell(UITableViewCell* cell);

    UITableViewDataSource* m_dataSource = nullptr;
    QPointer<QObject> m_dataSourceGuard;
    bool m_dataSourceIsQObject = false;
    UITableViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsQObject = false;

    QWidget* m_container = nullptr;
    QVector<Section> m_sections;
    int m_contentHeight = 0;
    int m_rowHeight = kDefaultRowHeight;
    int m_headerHeight = -1;
    int m_footerHeight = -1;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    bool m_allowsSelection = true;
    bool m_editing = false;
    std::optional<IndexPath> m_confirmDelete;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_reorderFrom;   // the row whose handle is held

    QHash<IndexPath, UITableViewCell*> m_visible;
    QHash<QString, QList<UITableViewCell*>> m_pool;
    QList<UITableViewCell*> m_dequeued;   // handed out during one cellForRowAtIndexPath call
    QHash<int, QPointer<QWidget>> m_headers;
    QHash<int, QPointer<QWidget>> m_footers;
    int m_createdCells = 0;
    bool m_inLayout = false;
    bool m_layoutAgain = false;
    bool m_needsReload = true;   // the first layout loads the data, as a reload would
};
