#pragma once

#include "platform/ui/UIViewController.h"

#include <QString>

class QLabel;

// A plain screen standing in for a tab whose screen is not built yet: its title in the bar
// and a short note in the middle. Main thread only.
class PlaceholderViewController : public UIViewController {
    Q_OBJECT
public:
    explicit PlaceholderViewController(const QString& title, QWidget* parent = nullptr);

    void viewDidLoad() override;

private:
    QLabel* m_note = nullptr;
};
