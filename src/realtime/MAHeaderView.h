#pragma once
// The collapsible header of a province section in the offline-map list: an arrow
// ("arrow_right" closed, "arrow_down" open), the province's name, a 1-point line at the
// bottom; a tap anywhere toggles it and tells the delegate. Main thread only.
#include <QPointer>
#include <QWidget>

class MAHeaderView;
class QLabel;
class UIImageView;

class MAHeaderViewDelegate {
public:
    virtual ~MAHeaderViewDelegate() = default;
    virtual void headerView(MAHeaderView* headerView, qint64 section, bool expanded) {}
};

class MAHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit MAHeaderView(const QRect& frame, QWidget* parent = nullptr);
    MAHeaderView(const QRect& frame, bool expanded, QWidget* parent = nullptr);

    MAHeaderViewDelegate* delegate = nullptr;   // not owned; outlives the header (the table's owner)
    bool expanded = false;
    qint64 section = 0;
    UIImageView* expandImageView = nullptr;
    QLabel* label = nullptr;

    [[nodiscard]] QString text() const;
    void setText(const QString& text);

    void toggle();
    void singleTapGesture();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupBackgroundMaskView();
    void setupExpandImageView();
    void setupLabel();
    void updateUI();
    void notifyDelegate();
    void layoutParts();

    QWidget* m_mask = nullptr;
};
