/*
 * Shows the bundled terms text read-only, with its marks filled in before display. viewDidLoad
 * reads the resource once, and the view stays empty if the resource cannot be opened. The
 * organisation comes from the current city's "tuiguang", with a fixed wording as fallback, and the
 * application name comes from the bundle.
 */
#include "shell/menus/LawServiceViewController.h"

#include "platform/BundleInfo.h"
#include "shell/AppDelegate.h"

#include <QFile>
#include <QResizeEvent>

LawServiceViewController::LawServiceViewController(QWidget* parent) : BaseUIViewController(parent) {
    setObjectName(QStringLiteral("LawServiceViewController"));
}

QString LawServiceViewController::fillMarks(QString text, const QString& organisation, const QString& appName) {
    text.replace(QLatin1String("##ORGANIZEATION##"), organisation);
    text.replace(QLatin1String("##APPNAME##"), appName);
    return text;
}

void LawServiceViewController::viewDidLoad() {
    BaseUIViewController::viewDidLoad();
    setTitle(QStringLiteral("使用条款"));
    lawTextView = new QPlainTextEdit(this);
    lawTextView->setObjectName(QStringLiteral("lawTextView"));
    lawTextView->setReadOnly(true);
    QFile file(QStringLiteral(":/lawservice.txt"));
    if (file.open(QIODevice::ReadOnly)) {
        const AppDelegate* app = AppDelegate::app();
        QString organisation = app ? app->currentCity.value(QStringLiteral("tuiguang")).toString() : QString();
        if (organisation.isEmpty()) organisation = QStringLiteral("本软件运营方");   // a city without it
        // The resource is decoded as UTF-8 before the marks are replaced.
        lawTextView->setPlainText(fillMarks(QString::fromUtf8(file.readAll()), organisation,
                                            BundleInfo::mainBundle().displayName));
    }
    lawTextView->show();
}

void LawServiceViewController::resizeEvent(QResizeEvent* event) {
    BaseUIViewController::resizeEvent(event);
    // Leaves an 8-pixel margin on each side. The guard covers a resize that arrives before
    // viewDidLoad has created the view.
    if (lawTextView) lawTextView->setGeometry(rect().adjusted(8, 8, -8, -8));
}
