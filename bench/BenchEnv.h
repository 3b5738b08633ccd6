#pragma once
// A benchmark's size or duration from the environment: the variable's value when it is a
// positive integer, else the fallback.
#include <QtGlobal>

inline int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}
