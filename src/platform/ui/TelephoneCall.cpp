/*
 * Shows a confirmation alert naming the number and opens a tel: URL only for button index 1, the
 * first button after cancel; it returns the alert, or null for an empty number.
 */
#include "platform/ui/TelephoneCall.h"

#include "platform/ui/UIAlertView.h"
#include "platform/ui/URLOpener.h"

#include <QUrl>

namespace TelephoneCall {

UIAlertView* confirmAndDial(const QString& number, QWidget* view) {
    if (number.isEmpty()) return nullptr;
    auto* alert = new UIAlertView(QStringLiteral("拨打电话"), number, nullptr, QStringLiteral("取消"), {QStringLiteral("呼叫")});
    alert->setHandler(alert, [number](int button) {
        if (button == 1) URLOpener::openURL(QUrl(QStringLiteral("tel:") + number));
    });
    alert->showInView(view);
    return alert;
}

}  // namespace TelephoneCall
