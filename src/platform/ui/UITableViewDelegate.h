#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/UITableViewDataSource.h"

#include <QString>

class QWidget;
class UITableView;
class UITableViewCell;

// The delegate role of a table: heights, section views, selection and editing answers.
// Heights below zero mean "the table's own value". A screen that is a QObject and adopts
// this role is held weakly by the table.
class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;

    virtual double heightForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) { return -1; }
    virtual double heightForHeaderInSection(UITableView* tableView, int section) { return -1; }
    virtual double heightForFooterInSection(UITableView* tableView, int section) { return -1; }
    // A new view for a section header or footer (the table takes it and deletes it when it
    // scrolls away); null for none (a title from the data source then gets a plain label).
    virtual QWidget* viewForHeaderInSection(UITableView* tableView, int section) { return nullptr; }
    virtual QWidget* viewForFooterInSection(UITableView* tableView, int section) { return nullptr; }

    virtual void willDisplayCell(UITableView* tableView, UITableViewCell* cell, const IndexPath& indexPath) {}
    virtual void didSelectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {}
    virtual void didDeselectRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath) {}

    virtual UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath)
    {
        return UITableViewCellEditingStyle::Delete;
    }
    virtual QString titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView* tableView, const IndexPath& indexPath)
    {
        return QStringLiteral("删除");
    }

    virtual void scrollViewDidScroll(UITableView* tableView) {}
};
