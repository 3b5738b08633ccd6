#pragma once

#include <QString>

class UISearchBar;

// The search-bar role of a screen: every change of the text, and the search key.
class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual void searchBarTextDidChange(UISearchBar* searchBar, const QString& searchText) {}
    virtual void searchBarSearchButtonClicked(UISearchBar* searchBar) {}
};
