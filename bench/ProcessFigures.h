#pragma once

// The process figures the benchmark programs report: CPU time of the calling thread and of the whole
// process, and a "Vm...:" line of /proc/self/status (VmRSS, VmHWM). Plain functions, callable on any
// thread; a figure that cannot be read is -1.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>

namespace BenchSupport {

inline double ThreadCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline double ProcessCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A "Vm...:" line of /proc/self/status, in kB.
inline long StatusKb(const char *szKey)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(szKey) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace BenchSupport
