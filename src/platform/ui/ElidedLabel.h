#pragma once
// A one-line label that paints its text cut with "…" at the right when the text is wider
// than the label. text() stays the whole text; shownText() is what is painted. Its minimum
// width is small, so a layout may give it less than its text needs. Main thread only.
#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as painted at the label's present width.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
