// The simulated operator: serves the bus server (and later the other services) on loopback.
#include "sim/lib/Operator.h"
#include "sim/lib/QuitOnSignal.h"

#include "protocol/ProtocolSettings.h"

#include <QCommandLineParser>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    // The tile server draws text: a GUI application, without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // SIGTERM (as run.sh stops it) and SIGINT end the loop: main() returns and cleans up.
    const QuitOnSignal quitOnSignal;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated bus operator on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Bus server port (0: any free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption printPorts(
        QStringLiteral("print-ports"),
        QStringLiteral("Once listening, print one line of the application's arguments (--city-list, --bus-server, ...)."));
    const QCommandLineOption settingsOption(QStringLiteral("protocol-settings"), QStringLiteral("Protocol settings file."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption mapSearchPortOption(QStringLiteral("mapsearch-port"),
                                                 QStringLiteral("Map search port (0: any free one)."), QStringLiteral("N"),
                                                 QStringLiteral("0"));
    const QCommandLineOption encryptOption(
        QStringLiteral("encrypt-replies"),
        QStringLiteral("Encrypt the bus server's replies to requests that send \"aversion: 1.0\"."));
    parser.addOptions({portOption, printPorts, settingsOption, mapSearchPortOption, encryptOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "trovu-sim: bad port\n");
        return 2;
    }
    const QString path = parser.isSet(settingsOption) ? parser.value(settingsOption) : ProtocolSettings::defaultPath();
    QString error;
    const auto settings = ProtocolSettings::load(path, &error);
    if (!settings) {
        std::fprintf(stderr, "trovu-sim: %s\n", qPrintable(error));
        return 2;
    }

    sim::Operator::Options options;
    options.signText = settings->signText;
    options.encryptReplies = parser.isSet(encryptOption);
    options.busPort = static_cast<quint16>(port);
    options.usualPorts = true;
    const uint mapSearchPort = parser.value(mapSearchPortOption).toUInt(&portOk);
    if (!portOk || mapSearchPort > 65535) {
        std::fprintf(stderr, "trovu-sim: bad map search port\n");
        return 2;
    }
    options.mapSearchPort = static_cast<quint16>(mapSearchPort);
    // Every service, its data read once (sim/lib/Operator).
    const auto simulated = sim::Operator::create(options, &error);
    if (!simulated) {
        std::fprintf(stderr, "trovu-sim: %s\n", qPrintable(error));
        return 2;
    }
    const bool listening = simulated->listen(&error);
    for (const QString& warning : simulated->warnings()) std::fprintf(stderr, "trovu-sim: %s\n", qPrintable(warning));
    if (!listening) {
        std::fprintf(stderr, "trovu-sim: %s\n", qPrintable(error));
        return 1;
    }
    // The demo camera's pictures (QR codes of a stop, an operator page, another host's page, a
    // text), written on a worker thread; the arguments are printed once they are there.
    QTemporaryDir frameDir;
    QFutureWatcher<QStringList> frames;
    QObject::connect(&frames, &QFutureWatcher<QStringList>::finished, &app, [&] {
        if (!parser.isSet(printPorts)) return;
        // One line of the application's arguments (scripts/run.sh passes it on); a new service
        // adds its flag in sim::Operator::appArguments.
        QStringList args = simulated->appArguments();
        if (!frames.result().isEmpty()) args << QStringLiteral("--camera-frames") << frameDir.path();
        std::printf("%s\n", qPrintable(args.join(QLatin1Char(' '))));
        std::fflush(stdout);
    });
    frames.setFuture(frameDir.isValid() ? simulated->writeDemoFrames(frameDir.path())
                                        : QtFuture::makeReadyFuture(QStringList()));
    const int status = app.exec();
    frames.waitForFinished();
    return status;
}
