// What saving and opening a large session costs: 1000 channels in 10 scenes, 3 sorters, 17 named
// groups, 200 frequencies and 200 transmitter notes, held by the session stores of the program in
// an application store.
//
// Save is the whole of SaveSession: every store dehydrated, the JSON written and the file
// replaced. Load is the whole of LoadSession as on opening a session: the file read and parsed,
// every store rehydrated, its inventories refilled and its list models rebuilt (the scene members
// mirrored into the channels' "scenes", the associations searched). "Load" starts from a new
// session, as at program start; "LoadOver" replaces the same session, as when the user opens a
// file while one is open. "NewSessionOverShow" is the part of that which lets go of the show.
//
// A load or a new session lets go of the session before after it returns, in slices on the event
// loop (Utils::ReleaseLater): the user waits for the load, not for that. The benchmarks let go of it
// between two loads, untimed, as the program's event loop would, so that each load starts where a
// load in the program starts; "LetGoOfShowAfterLoad" times those slices by themselves, and
// "NewSessionOverShow" includes them.
//
// The device stores hold only their settings in a session; the receiver store is built without its
// device controllers and the transmitter store is left out, so that the benchmark opens no socket.
// Goal: a load under 100 ms of CPU time on one core, the "CPU" column of BM_LoadSession (its label
// says so); the "Time" column is the wall time, which a busy machine stretches. The loads also
// report, per load, the part of that CPU time spent in the kernel ("sysMs") and the pages touched
// for the first time ("faults"), each of which the system has to fault in.

#include "bench/BenchMain.h"
#include "bench/BenchShow.h"
#include "core/ModelUtils.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Orvo;
using namespace BenchShow;

namespace {

// One application store with the show, and its session file, for the whole program.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<BenchAppStore> app;
    QString sPath;

    static Fixture &Get()
    {
        static Fixture s_fixture;
        return s_fixture;
    }

private:
    Fixture()
    {
        // The application store's data folder goes to the temporary folder too, should anything
        // look it up.
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        app = std::make_unique<BenchAppStore>();
        FillSession(*app);
        sPath = dir.filePath(QStringLiteral("show.svs"));
        if (!app->SaveSession(sPath) || !HoldsTheShow(*app)) {
            std::fprintf(stderr, "the session could not be built or saved\n");
            std::abort();
        }
    }
};

// What the loads of a benchmark spent in the kernel and how many pages they touched for the first
// time (minor faults), per load: the part of the CPU column that the heap's pages cost.
class KernelShare
{
public:
    void Start() { ::getrusage(RUSAGE_SELF, &m_before); }
    void Stop()
    {
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        m_dSystemSeconds += double(after.ru_stime.tv_sec - m_before.ru_stime.tv_sec)
                            + double(after.ru_stime.tv_usec - m_before.ru_stime.tv_usec) / 1e6;
        m_nFaults += after.ru_minflt - m_before.ru_minflt;
        ++m_nLoads;
    }
    void Report(benchmark::State &state) const
    {
        if (m_nLoads == 0)
            return;
        state.counters["sysMs"] = 1000.0 * m_dSystemSeconds / double(m_nLoads);
        state.counters["faults"] = double(m_nFaults) / double(m_nLoads);
    }

private:
    rusage m_before{};
    double m_dSystemSeconds = 0.0;
    long m_nFaults = 0;
    long m_nLoads = 0;
};

void BM_SaveSession(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    for (auto _ : state) {
        if (!fixture.app->SaveSession(fixture.sPath))
            state.SkipWithError("save failed");
    }
    state.counters["fileKiB"] = static_cast<double>(QFileInfo(fixture.sPath).size()) / 1024.0;
}
BENCHMARK(BM_SaveSession)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadSession(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    KernelShare kernel;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.app->NewSession();
        Utils::ReleasePendingNow();
        state.ResumeTiming();
        kernel.Start();
        if (!fixture.app->LoadSession(fixture.sPath))
            state.SkipWithError("load failed");
        kernel.Stop();
    }
    kernel.Report(state);
    if (!HoldsTheShow(*fixture.app))
        state.SkipWithError("the loaded session is incomplete");
    state.SetLabel("goal: CPU under 100 ms");
}
BENCHMARK(BM_LoadSession)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadSessionOver(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    KernelShare kernel;
    for (auto _ : state) {
        state.PauseTiming();
        Utils::ReleasePendingNow();
        state.ResumeTiming();
        kernel.Start();
        if (!fixture.app->LoadSession(fixture.sPath))
            state.SkipWithError("load failed");
        kernel.Stop();
    }
    kernel.Report(state);
    if (!HoldsTheShow(*fixture.app))
        state.SkipWithError("the loaded session is incomplete");
    state.SetLabel("goal: CPU under 100 ms");
}
BENCHMARK(BM_LoadSessionOver)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What the event loop does after a load over the show: the slices that let go of the show before.
void BM_LetGoOfShowAfterLoad(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    for (auto _ : state) {
        state.PauseTiming();
        Utils::ReleasePendingNow();
        fixture.app->LoadSession(fixture.sPath);
        state.ResumeTiming();
        Utils::ReleasePendingNow();
    }
}
BENCHMARK(BM_LetGoOfShowAfterLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What letting go of the show costs by itself: a new session replacing the loaded one, with the
// slices that follow it.
void BM_NewSessionOverShow(benchmark::State &state)
{
    Fixture &fixture = Fixture::Get();
    for (auto _ : state) {
        state.PauseTiming();
        Utils::ReleasePendingNow();
        fixture.app->LoadSession(fixture.sPath);
        Utils::ReleasePendingNow();
        state.ResumeTiming();
        fixture.app->NewSession();
        Utils::ReleasePendingNow();
    }
}
BENCHMARK(BM_NewSessionOverShow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // Every load says which file it loads; warnings stay.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &sMessage) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(sMessage));
    });
    QCoreApplication application(argc, argv);
    return BenchSupport::RunBenchmarks(argc, argv);
}
