#pragma once
// Memory for benchmark counters: this process's resident now and peak so far, and a field of
// any process's /proc status.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/resource.h>

inline double rssMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / (1 << 20);
}

inline double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A field of /proc/<pid>/status ("VmRSS", "VmHWM"; pid "self" for this process) in kB; 0 when
// the process or the field is not there. The rusage of a spawned child would count this
// process's memory too: its peak is taken over the mm it had before exec.
inline double statusKb(const QString& pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
    return 0;
}
