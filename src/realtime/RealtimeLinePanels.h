#pragma once
// The two fixed panels of the line screen: the information area above the stops (first and
// last stop, service hours, plan time, comments, the direction button) and the tips panel
// below them (the two nearest vehicles, or a note that none is coming). Widgets only; the
// screen fills them. Main thread only.
#include <QLabel>
#include <QPointer>
#include <QWidget>

class UIButton;

class RealtimeInfoPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 78;
    explicit RealtimeInfoPanel(QWidget* parent = nullptr);

    QPointer<QLabel> fromtoLabel, startEndLabel, commonLabel, planLabel, planTextLabel;
    QPointer<UIButton> changeDirectionButton;
};

class RealtimeTipsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 74;
    explicit RealtimeTipsPanel(QWidget* parent = nullptr);

    QPointer<QWidget> tips1View, tips2View;
    QPointer<QLabel> tipsNoneLabel1;
    QPointer<QLabel> tips1Label1, tips1Label2, tips1Label3, tips1Label4;
    QPointer<QLabel> tips2Label1, tips2Label2, tips2Label3, tips2Label4;
};
