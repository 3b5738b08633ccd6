#pragma once

class UITextField;

// The text-field role of a screen: the return key, and the start and end of editing.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    // The return key: a screen usually calls resignFirstResponder() here.
    virtual bool textFieldShouldReturn(UITextField* textField) { return true; }
    virtual void textFieldDidBeginEditing(UITextField* textField) {}
    virtual void textFieldDidEndEditing(UITextField* textField) {}
};
