// Program entry: command line, wiring, start-up.
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool selfTest = app.arguments().contains(QStringLiteral("--self-test"));
    QLabel window(QStringLiteral("Trovu"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(375, 667);
    window.show();
    if (selfTest) QTimer::singleShot(200, &app, &QCoreApplication::quit);
    return app.exec();
}
