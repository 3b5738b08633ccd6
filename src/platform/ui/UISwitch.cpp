/*
 * Paints the switch from its checked state: a pill-shaped track coloured by state and a white knob
 * inset at the left or right end. It is drawn half transparent when disabled and the knob is
 * greyed while pressed. setOn changes the state with signals blocked.
 */
#include "platform/ui/UISwitch.h"

#include <QPainter>

namespace {
const QColor kOnTrack{0x4C, 0xD9, 0x64};
const QColor kOffTrack{0xE5, 0xE5, 0xEA};
const QColor kKnobEdge{0xD0, 0xD0, 0xD5};
constexpr qreal kKnobInset = 2;
}  // namespace

UISwitch::UISwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFixedSize(kSize);
    setFocusPolicy(Qt::NoFocus);
}

void UISwitch::setOn(bool on) {
    // Blocks every signal of this button during the change, so only user taps are reported.
    const QSignalBlocker quiet(this);
    setChecked(on);
}

void UISwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(isOn() ? kOnTrack : kOffTrack);
    if (!isEnabled()) p.setOpacity(0.5);
    p.drawRoundedRect(track, radius, radius);
    // With kSize 51 x 31 the track is 30 high, so the knob is 26 across and sits 2 from the
    // track's edge.
    const qreal knob = track.height() - 2 * kKnobInset;
    const qreal x = isOn() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    p.setPen(QPen(kKnobEdge, 0.5));
    p.setBrush(isDown() ? QColor(0xF2, 0xF2, 0xF2) : QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + kKnobInset, knob, knob));
}
