/*
 * Builds the search field and forwards user edits and the return key to the delegate. The delegate
 * is looked up again at each signal, so a QObject delegate that has been destroyed is never
 * called.
 */
#include "platform/ui/UISearchBar.h"

#include "platform/ui/UISearchBarDelegate.h"

UISearchBar::UISearchBar(QWidget* parent)
    : UITextField(parent)
{
    setObjectName(QStringLiteral("searchBar"));
    setClearButtonEnabled(true);
    setFixedHeight(kHeight);
    setStyleSheet(QStringLiteral("UISearchBar { border: none; border-radius: 6px; padding: 0 8px;"
                                 " background: rgb(230, 230, 235); }"));
    // Typing, deleting and the clear button all report through textEdited.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (auto* d = searchDelegate())
            d->searchBarTextDidChange(this, text);
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (auto* d = searchDelegate())
            d->searchBarSearchButtonClicked(this);
    });
}

void UISearchBar::setSearchDelegate(UISearchBarDelegate* delegate)
{
    m_searchDelegate = delegate;
    // dynamic_cast finds the QObject part if there is one; a plain delegate leaves the guard null
    // and is kept as a raw pointer.
    m_searchDelegateGuard = dynamic_cast<QObject*>(delegate);
    m_searchDelegateIsQObject = m_searchDelegateGuard != nullptr;
}

UISearchBarDelegate* UISearchBar::searchDelegate() const
{
    // Null only when the delegate was a QObject that has since been destroyed; a non-QObject
    // delegate is returned as it was set.
    return (m_searchDelegateIsQObject && !m_searchDelegateGuard) ? nullptr : m_searchDelegate;
}
