// Program entry: reads the command line, wires the platform and launches the application.
#include "app/AppScreens.h"
#include "platform/ui/AppFont.h"
#include "platform/ui/URLOpener.h"
#include "app/tour/AppTour.h"
#include "app/tour/TourSteps.h"
#include "shell/AppWiring.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>

namespace {

// Why the program cannot start, in a window where a person sees the screen: started from the
// desktop there is no terminal to read the log line on. Returns once the window is closed.
void showStartFailure(const QString& reason) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Trovu"), QStringLiteral("Trovu 无法启动"));
    box.setInformativeText(reason);
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 300px; }"));   // a path on few lines
    box.addButton(QStringLiteral("退出"), QMessageBox::AcceptRole);
    box.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::printf("%s", qPrintable(AppWiring::usage()));
        return 0;
    }
    QString error;
    const auto options = AppWiring::parse(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "trovu: %s\n%s", qPrintable(error), qPrintable(AppWiring::usage()));
        return 2;
    }
    // A self-test or a tour needs no screen.
    if ((options->selfTest || !options->tourDir.isEmpty()) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Web pages share the window's graphics contexts (the engine itself loads with the first page).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The window composes through OpenGL from its first frame, so the first web page does not
    // make Qt destroy and re-create it (a black flash) to switch it over. Not for the
    // window-less platforms, and a choice already made in the environment stands.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.startsWith("offscreen") && !platform.startsWith("minimal") && !qEnvironmentVariableIsSet("QT_WIDGETS_RHI")) {
        qputenv("QT_WIDGETS_RHI", "1");
        if (!qEnvironmentVariableIsSet("QT_WIDGETS_RHI_BACKEND")) qputenv("QT_WIDGETS_RHI_BACKEND", "opengl");
    }
    AppFont font;   // fontconfig's configuration is read meanwhile
    QApplication qapp(argc, argv);
    font.apply();
    registerAppScreens();
    // Addresses (mail, telephone, store, web) go to the desktop's programs, and a failed start
    // is explained in a window, except in the unattended runs.
    const bool attended = !options->selfTest && options->tourDir.isEmpty();
    URLOpener::setHandOff(attended);
    AppWiring wiring(*options);
    if (!wiring.start()) {
        if (attended) showStartFailure(wiring.startError());
        return 1;
    }
    if (options->selfTest) return wiring.runSelfTest();
    if (!options->tourDir.isEmpty()) {
        TourSteps::addAll();
        return AppTour(wiring, options->tourDir).run();
    }
    return qapp.exec();
}
