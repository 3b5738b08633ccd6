#pragma once
// The Bluetooth state the card reader reports before a bracelet top-up. Stands in for the
// card-reader kit's state query until that kit is here: a value the program (or a test)
// sets; off until set. Main thread only.
namespace BluetoothState {

enum class State { Unknown, PoweredOff, PoweredOn };

[[nodiscard]] State current();
void setCurrent(State state);
[[nodiscard]] inline bool isPoweredOn() { return current() == State::PoweredOn; }

}  // namespace BluetoothState
