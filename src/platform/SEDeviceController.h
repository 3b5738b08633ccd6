#pragma once
// Creates the secure-element service for a bracelet's IC-card module and tells the listener,
// on a new thread of its own that it starts for this, that the service is connected. The
// listener must hand over to the main thread itself. The thread is joined when the controller
// goes, so the listener must outlive the controller. Created and destroyed on the main thread.
#include "platform/CardReaderController.h"
#include "platform/SEService.h"

#include <memory>
#include <thread>

class SEServiceListener {
public:
    // On the controller's own thread.
    virtual void serviceConnected(std::shared_ptr<SEService> service) = 0;

protected:
    SEServiceListener() = default;
    virtual ~SEServiceListener() = default;
};

class SEDeviceController {
public:
    SEDeviceController(SEServiceListener* listener, const CardICModule& module);
    ~SEDeviceController();
    SEDeviceController(const SEDeviceController&) = delete;
    SEDeviceController& operator=(const SEDeviceController&) = delete;

private:
    std::thread m_thread;
};
