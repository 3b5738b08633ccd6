#pragma once

#include <QList>
#include <QUrl>

// Opens addresses outside the application (store page, telephone, web browser). Every address
// is recorded; it is handed to the desktop only while handing-off is on (main() turns it on,
// except for --tour and --self-test; tests leave it off). Main thread only.
class URLOpener {
public:
    static bool openURL(const QUrl& url);
    [[nodiscard]] static const QList<QUrl>& opened();
    static void clear();
    static void setHandOff(bool on);
};
