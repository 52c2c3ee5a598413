#pragma once

// The process figures the benchmark programs report: CPU time of the calling thread, of the whole
// process and of each of its threads by name, and a "Vm...:" line of /proc/self/status (VmRSS,
// VmHWM). Plain functions, callable on any thread; a figure that cannot be read is -1 (a thread that
// cannot be read is left out).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include <unistd.h>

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

// The fields of a stat file ("/proc/PID/stat", "/proc/self/task/TID/stat") after the name, which
// may hold spaces and parentheses: field N of stat(5) is at N - 3. Empty when unreadable.
inline QList<QByteArray> StatFields(const QString &sStatPath)
{
    QFile file(sStatPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    const qsizetype nClose = stat.lastIndexOf(')');
    return nClose < 0 ? QList<QByteArray>() : stat.mid(nClose + 2).split(' ');
}

// CPU seconds (user and system) of a process, or of a thread of this one, from its stat file; -1
// when unreadable.
inline double StatCpuSeconds(const QString &sStatPath)
{
    // utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = StatFields(sStatPath);
    if (fields.size() < 13)
        return -1;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// The CPU seconds of a thread so far, with its name.
struct ThreadCpuTime
{
    QString sName;
    double seconds = 0;
};

// Every thread of this process by thread id (the GUI thread's id is the process id).
inline std::map<int, ThreadCpuTime> ThreadCpuTimes()
{
    std::map<int, ThreadCpuTime> threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &sTid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const double seconds = StatCpuSeconds(tasks.filePath(sTid) + QStringLiteral("/stat"));
        if (seconds < 0)
            continue;
        QFile comm(tasks.filePath(sTid) + QStringLiteral("/comm"));
        const QString sName = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : sTid;
        threads[sTid.toInt()] = {sName, seconds};
    }
    return threads;
}

// The CPU seconds of each part of the process between two readings of its threads: the GUI thread
// (the process's first), Qt Quick's render thread (that of a GPU renderer, or of the software
// renderer), Mesa's software rasteriser threads (what a GPU does on a machine with one) and every
// other thread.
struct CpuParts
{
    double gui = 0;
    double renderThread = 0;
    double rasteriser = 0;
    double other = 0;

    // The render thread and the rasteriser together: all of the drawing on this machine.
    double Rendering() const { return renderThread + rasteriser; }
};

inline CpuParts PartsOf(const std::map<int, ThreadCpuTime> &before, const std::map<int, ThreadCpuTime> &after)
{
    CpuParts parts;
    for (const auto &[tid, thread] : after) {
        const auto it = before.find(tid);
        const double seconds = thread.seconds - (it == before.end() ? 0 : it->second.seconds);
        if (tid == int(::getpid()))
            parts.gui += seconds;
        else if (thread.sName.startsWith(QLatin1String("QSGRenderThread"))
                 || thread.sName.startsWith(QLatin1String("QSGSoftwareRend")))
            parts.renderThread += seconds;
        else if (thread.sName.startsWith(QLatin1String("llvmpipe")))
            parts.rasteriser += seconds;
        else
            parts.other += seconds;
    }
    return parts;
}

// Prints each thread's CPU seconds between two readings, the busiest first, one line each with its
// name and id ("    NAME (TID)  S s"); threads that took none are left out.
inline void PrintCpuByThread(const std::map<int, ThreadCpuTime> &before, const std::map<int, ThreadCpuTime> &after)
{
    std::vector<std::pair<double, QString>> byThread;
    for (const auto &[tid, thread] : after) {
        const auto it = before.find(tid);
        const double seconds = thread.seconds - (it == before.end() ? 0 : it->second.seconds);
        if (seconds > 0)
            byThread.emplace_back(seconds, QStringLiteral("%1 (%2)").arg(thread.sName).arg(tid));
    }
    std::sort(byThread.begin(), byThread.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[seconds, sName] : byThread)
        std::printf("    %-28s %.2f s\n", qPrintable(sName), seconds);
}

} // namespace BenchSupport
