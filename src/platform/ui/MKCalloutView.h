#pragma once
// The bubble over a selected marker: its title, its subtitle and, when the marker's view asks
// for one, a right-hand button. The map view places it and hears the button. Main thread only.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class MKCalloutView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 250;

    explicit MKCalloutView(QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& subtitle, bool rightButton);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QPushButton* rightButton() const { return m_button; }
    // Puts the bubble's tip at the view point `tip` of the parent; the bubble moves sideways to
    // stay inside the parent (the tip still points at `tip`).
    void placeTip(const QPoint& tip);
    // The tip's point in the parent's coordinates.
    [[nodiscard]] QPoint tip() const { return pos() + QPoint(m_tipX, height()); }

Q_SIGNALS:
    void rightButtonTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_button = nullptr;
    int m_tipX = 0;   // the tip's x in the bubble
};
