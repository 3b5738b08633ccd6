// The reference of the start-up benchmark: an empty Qt Widgets window of the application's
// size, started the same way, reporting like the application's self-test once it is shown.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include <sys/resource.h>

namespace {

long long residentMemoryKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(375, 667);
    window.show();
    QTimer::singleShot(0, &app, [&] {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const long long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
                                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
        std::printf("self-test: settled on main after %lld ms, VmRSS %lld kB, CPU %lld ms\n",
                    static_cast<long long>(clock.elapsed()), residentMemoryKb(), cpuMs);
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
