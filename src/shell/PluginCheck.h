#pragma once
// The self-test's check of the program's two plug-ins, which load only when first used: the
// browser engine (a bundled page must open) and the reminder sound's multimedia module (it
// must load). An installed copy without them would start and settle, but show no web page and
// play no sound. Main thread only.
#include <QString>

class PluginCheck {
public:
    // Empty when the bundled page qrc:/web/1.html opened within realTimeoutMs; else the fault.
    [[nodiscard]] static QString openWebPage(int realTimeoutMs);
    // Empty when the sound module loads; else the fault.
    [[nodiscard]] static QString findSoundModule();
};
