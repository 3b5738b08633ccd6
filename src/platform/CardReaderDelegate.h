#pragma once
// The bracelet reader's callbacks, always on the main thread, on a later turn than the call
// that caused them.
class CardReaderDelegate {
public:
    virtual void deviceConnected() {}
    virtual void deviceDisconnected() {}
    virtual void decodeError() {}

protected:
    CardReaderDelegate() = default;
    virtual ~CardReaderDelegate() = default;
};
