// The simulated operator: serves the bus server and the JSON services on loopback.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("trovu-sim: nothing to serve yet\n");
    return 0;
}
