#pragma once

#include "platform/ui/UITextField.h"

#include <QPointer>

class UISearchBarDelegate;

// A search field for the navigation bar: a rounded one-line field with a placeholder and a
// clear button that tells its delegate of every change the user makes (typing, deleting,
// clearing) and of the search key. Changes made in code are not reported. The delegate is
// held weakly when it is a QObject. Main thread only.
class UISearchBar : public UITextField {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    explicit UISearchBar(QWidget* parent = nullptr);

    void setSearchDelegate(UISearchBarDelegate* delegate);
    [[nodiscard]] UISearchBarDelegate* searchDelegate() const;

private:
    UISearchBarDelegate* m_searchDelegate = nullptr;
    QPointer<QObject> m_searchDelegateGuard;
    bool m_searchDelegateIsQObject = false;
};
