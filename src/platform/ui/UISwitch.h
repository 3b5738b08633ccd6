#pragma once

#include <QAbstractButton>

// An on/off switch as the phone's toolkit draws it: a rounded track with a round knob, green
// and the knob to the right when on, grey and the knob to the left when off. It shows no text.
// A tap flips it and emits clicked(); setOn() changes it without a signal of its own. Keeps an
// integer tag (e.g. the row of a table cell it sits in). Always kSize.
class UISwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kSize{51, 31};

    explicit UISwitch(QWidget* parent = nullptr);

    [[nodiscard]] bool isOn() const { return isChecked(); }
    void setOn(bool on);

    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    [[nodiscard]] QSize sizeHint() const override { return kSize; }
    [[nodiscard]] QSize minimumSizeHint() const override { return kSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag = 0;
};
