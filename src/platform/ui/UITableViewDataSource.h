#pragma once

#include "platform/ui/IndexPath.h"

#include <QString>

class UITableView;
class UITableViewCell;

enum class UITableViewCellEditingStyle { None, Delete, Insert };

// The data-source role of a table: how many sections and rows, and the cell of each row.
// A screen that is a QObject and adopts this role is held weakly by the table.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(UITableView* tableView) { return 1; }
    virtual int numberOfRowsInSection(UITableView* tableView, int section) = 0;
    // Build or reuse (dequeueReusableCellWithIdentifier) the cell of a row.
    virtual UITableViewCell* cellForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) = 0;
    virtual QString titleForHeaderInSection(UITableView* tableView, int section) { return {}; }
    virtual QString titleForFooterInSection(UITableView* tableView, int section) { return {}; }

    // Editing: rows that can be deleted, and the deletion itself. The data source updates its
    // model, then tells the table (deleteRowsAtIndexPaths or reloadData).
    virtual bool canEditRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) { return false; }
    virtual void commitEditingStyle(UITableView* tableView, UITableViewCellEditingStyle style, const IndexPath& indexPath) {}
    virtual bool canMoveRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) { return false; }
    virtual void moveRowAtIndexPath(UITableView* tableView, const IndexPath& from, const IndexPath& to) {}
};
