/*
 * Starts one thread that hands the listener a new SEService for the module's device; the
 * destructor waits for it.
 */
#include "platform/SEDeviceController.h"

SEDeviceController::SEDeviceController(SEServiceListener* listener, const CardICModule& module) {
    if (!listener || !module.isValid()) return;
    m_thread = std::thread([listener, module] { listener->serviceConnected(std::make_shared<SEService>(module.deviceUuid)); });
}

SEDeviceController::~SEDeviceController() {
    if (m_thread.joinable()) m_thread.join();
}
