// A race planted on purpose on a thread that Qt started, for the thread-sanitizer build only: the
// test passes when the sanitizer reports it with the project's suppressions in force, which shows
// that those suppressions hide no race of the project's own code on a pool thread.
//
//   tsan_planted_race pool         the racing write runs in a task started on a QThreadPool
//   tsan_planted_race concurrent   the racing write runs in a QtConcurrent::run on the global pool
//
// The task is handed over through core/ThreadHandOff.h, as the project's own tasks are. The main
// thread writes the shared value once the task runs on the pool thread (so that neither the start
// of that thread nor a wait that runs a task not yet started on the waiting thread orders it), and
// the two threads signal each other with relaxed atomics only, which order nothing: both writes are
// unordered. Exit status 0 when the sanitizer stayed silent.

#include "core/ThreadHandOff.h"

#include <QCoreApplication>
#include <QtConcurrent>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

int g_planted = 0;
std::atomic<bool> g_taskRuns{false};
std::atomic<bool> g_mainHasWritten{false};

[[gnu::noinline]] void PlantedWriteOnPoolThread()
{
    g_taskRuns.store(true, std::memory_order_relaxed);
    while (!g_mainHasWritten.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
    g_planted = 2;
}

[[gnu::noinline]] void PlantedWriteOnMainThread()
{
    g_planted = 1;
    g_mainHasWritten.store(true, std::memory_order_relaxed);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool bConcurrent = argc > 1 && std::strcmp(argv[1], "concurrent") == 0;
    if (argc < 2 || (!bConcurrent && std::strcmp(argv[1], "pool") != 0)) {
        std::fprintf(stderr, "usage: %s pool|concurrent\n", argv[0]);
        return 2;
    }
    QThreadPool pool;
    QFuture<void> future;
    if (bConcurrent)
        future = QtConcurrent::run(QThreadPool::globalInstance(), Orvo::Utils::HandOff(&PlantedWriteOnPoolThread));
    else
        pool.start(Orvo::Utils::HandOff(&PlantedWriteOnPoolThread));
    while (!g_taskRuns.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
    PlantedWriteOnMainThread();
    if (bConcurrent)
        future.waitForFinished();
    else
        pool.waitForDone();
    std::printf("the sanitizer reported no race (value %d)\n", g_planted);
    return 0;
}
