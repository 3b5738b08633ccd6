/*
 * Holds the reported Bluetooth state in one global, powered off until set.
 */
#include "platform/BluetoothState.h"

namespace BluetoothState {

namespace {
State g_state = State::PoweredOff;
}

State current() { return g_state; }
void setCurrent(State state) { g_state = state; }

}  // namespace BluetoothState
