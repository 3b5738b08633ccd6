/*
 * Keeps the installed RequestContext in one file-level pointer, not owned and null until
 * setCurrent(), and gets the default advertising identifier from DeviceInfo.
 */
#include "protocol/RequestContext.h"

#include "platform/DeviceInfo.h"

namespace {
RequestContext* g_current = nullptr;
}

QString RequestContext::advertisingIdentifier() const { return DeviceInfo::currentDevice().advertisingIdentifier(); }

void RequestContext::setCurrent(RequestContext* context) { g_current = context; }

RequestContext* RequestContext::current() { return g_current; }
