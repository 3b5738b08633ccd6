#pragma once
// A telephone call with confirmation, the one way every screen dials: an alert names the
// number ("拨打电话", the number, "取消" and "呼叫"), and only "呼叫" opens "tel:<number>"
// through URLOpener. Main thread only.
#include <QString>

class QWidget;
class UIAlertView;

namespace TelephoneCall {

// Asks before dialling number (already cut to what a dialler takes), over the window of view
// (the key window when null). Null and nothing shown for an empty number.
UIAlertView* confirmAndDial(const QString& number, QWidget* view = nullptr);

}  // namespace TelephoneCall
