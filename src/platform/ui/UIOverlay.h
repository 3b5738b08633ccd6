#pragma once

#include <QColor>
#include <QWidget>

class QInputEvent;

// A layer over a whole window (alerts, action sheets, toasts, progress): follows the
// window's size, may dim what is behind it and may take all touches. One that takes them
// drops a press made before it was on screen (input that waited in the queue while the main
// thread was busy, meant for what was shown then; the second half of a double click whose
// first half was), with its release: it stays up instead of taking a tap the person never
// aimed at it. Times are InputClock's (monotonic). Main thread only.
class UIOverlay : public QWidget {
    Q_OBJECT
public:
    // host null: the key window; with no window at all the overlay is a 375 x 667 window itself.
    UIOverlay(QWidget* host, const QColor& dim, bool blocksInput);

    // The window a transient piece shown for `view` goes to (the key window for null).
    [[nodiscard]] static QWidget* hostFor(QWidget* view);
    void setDim(const QColor& dim);
    void setBlocksInput(bool blocks);
    // Puts the overlay on top of its host and shows it.
    void present();
    // Re-parents the overlay into the window shown for `view` and covers it.
    void moveToHost(QWidget* view);
    // Re-parents the overlay into `area` itself and covers only that widget.
    void cover(QWidget* area);

Q_SIGNALS:
    void backgroundTapped();

protected:
    // Whether the input was aimed before the overlay came on screen (false when that cannot be told).
    [[nodiscard]] bool aimedBeforeShown(const QInputEvent& event) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void watchInput();
    [[nodiscard]] bool madeBeforeShown(QObject* receiver, QEvent* event) const;

    QColor m_dim;
    qint64 m_shownAt = 0;       // InputClock time of the first paint after showing (of showing until then)
    bool m_painted = false;
    bool m_droppingPress = false;
};
