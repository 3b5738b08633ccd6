#pragma once

class UIAlertView;

// The answer of an alert: the index of the button the user chose.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertView(UIAlertView* alertView, int buttonIndex) = 0;
};
