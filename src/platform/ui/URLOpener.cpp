/*
 * Records each valid URL in a process-wide list that callers can read and clear, and passes it to
 * QDesktopServices only while hand-off is on.
 */
#include "platform/ui/URLOpener.h"

#include <QDesktopServices>

namespace {
QList<QUrl>& list() {
    static QList<QUrl> l;
    return l;
}
bool g_handOff = false;
}  // namespace

bool URLOpener::openURL(const QUrl& url) {
    if (!url.isValid()) return false;
    list().append(url);
    return g_handOff ? QDesktopServices::openUrl(url) : true;
}

const QList<QUrl>& URLOpener::opened() { return list(); }
void URLOpener::clear() { list().clear(); }
void URLOpener::setHandOff(bool on) { g_handOff = on; }
