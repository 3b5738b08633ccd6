#pragma once

class UIActionSheet;

// The answer of an action sheet: the index of the button the user chose (the cancel index
// for a tap beside the sheet).
class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheet(UIActionSheet* actionSheet, int buttonIndex) = 0;
};
