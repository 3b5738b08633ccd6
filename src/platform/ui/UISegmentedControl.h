#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

// A row of mutually exclusive segments. valueChanged reports a choice made by the user
// (not one set in code). Segments are named "segment0", "segment1", ...
class UISegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit UISegmentedControl(const QStringList& items, QWidget* parent = nullptr);

    [[nodiscard]] int numberOfSegments() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] QString titleForSegmentAtIndex(int index) const { return m_items.value(index); }
    [[nodiscard]] int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);   // -1: none
    void setTintColor(const QColor& color);
    [[nodiscard]] QColor tintColor() const { return m_tint; }

Q_SIGNALS:
    void valueChanged(int selectedSegmentIndex);

private:
    void restyle();

    QStringList m_items;
    QList<QPushButton*> m_buttons;
    QButtonGroup* m_group = nullptr;
    int m_selected = -1;
    QColor m_tint = QColor(0, 122, 255);
};
