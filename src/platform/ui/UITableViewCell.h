#pragma once

#include "platform/ui/IndexPath.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class QPushButton;
class UIImageView;
class UITableView;

// One row of a table. Custom cells put their widgets on contentView(); the standard parts
// (picture, text, detail text) are built on first use and laid out by the cell's style.
// A tap on the cell (outside its buttons) selects the row. Cells are reused: a table gives
// a cell back through dequeueReusableCellWithIdentifier after prepareForReuse().
class UITableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class Style { Default, Value1, Subtitle };
    enum class Accessory { None, DisclosureIndicator, Checkmark, DetailButton };
    enum class SelectionStyle { None, Default };

    explicit UITableViewCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    UITableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~UITableViewCell() override;

    [[nodiscard]] QString reuseIdentifier() const { return m_reuseIdentifier; }
    [[nodiscard]] QWidget* contentView() const { return m_contentView; }
    QLabel* textLabel();
    QLabel* detailTextLabel();
    UIImageView* imageView();

    [[nodiscard]] Accessory accessoryType() const { return m_accessory; }
    void setAccessoryType(Accessory accessory);
    void setAccessoryView(QWidget* view);   // takes it; null removes
    [[nodiscard]] QWidget* accessoryView() const { return m_accessoryView; }

    [[nodiscard]] SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; update(); }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    void setBackgroundColor(const QColor& color);

    // Called before a reused cell is handed out again.
    virtual void prepareForReuse();

    [[nodiscard]] UITableView* tableView() const;
    [[nodiscard]] bool isShowingDeleteButton() const;
    // The drag handle of a row that can move, shown in the table's editing mode.
    [[nodiscard]] QWidget* reorderControl() const { return m_reorderControl; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class UITableView;
    void ensureStandardLayout();
    void layoutParts();
    void setDeleteButton(bool shown, const QString& title);
    void setReorderControl(bool shown, QObject* filter);
    void setShowsSeparator(bool shows) { m_separator = shows; update(); }

    QString m_reuseIdentifier;
    Style m_style = Style::Default;
    QWidget* m_contentView = nullptr;
    QLabel* m_textLabel = nullptr;
    QLabel* m_detailLabel = nullptr;
    UIImageView* m_imageView = nullptr;
    Accessory m_accessory = Accessory::None;
    QPointer<QWidget> m_accessoryView;
    QLabel* m_accessoryMark = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QLabel* m_reorderControl = nullptr;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QColor m_background = Qt::white;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_separator = true;
    QPoint m_pressPos;
    bool m_pressed = false;
    QPointer<UITableView> m_table;
};
