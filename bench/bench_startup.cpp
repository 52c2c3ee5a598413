// What the program's start costs: from the start of its process to the first frame of its main
// window (offscreen), with an empty session and with the large show of bench_session (1000
// channels in 10 scenes, BenchShow.h) as the last session, which the program opens at start.
// Each iteration is a new process (bench_startup_child: the program's own start-up, which ends
// itself after the first frame), timed from its start until it reports the frame; the process's
// end is not timed. Goals on this machine: under 1 s empty, under 2 s with the show.
//
// The program starts every scanner: run it only inside the private network,
//     scripts/netns-run build/bench/bench_startup
// which it checks.

#include "bench/BenchMain.h"
#include "bench/BenchShow.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace BenchShow;

namespace {

constexpr int s_nTimeoutMs = 60000;

struct Homes
{
    QTemporaryDir empty;
    QTemporaryDir show;

    static Homes &Get()
    {
        static Homes s_homes;
        return s_homes;
    }

private:
    Homes()
    {
        // The show's home holds the session and the application data that names it as the last
        // session, written by the program's own stores (which keep this folder from now on).
        qputenv("XDG_DATA_HOME", (show.path() + QStringLiteral("/share")).toLocal8Bit());
        BenchAppStore app;
        FillSession(app);
        const QString sPath = show.filePath(QStringLiteral("show.svs"));
        app.SetSessionFileName(sPath);
        if (!app.SaveSession(sPath) || !HoldsTheShow(app) || !app.SaveAppData()) {
            std::fprintf(stderr, "the show could not be built or saved\n");
            std::abort();
        }
    }
};

// One start of the program with that home; the time to its first frame, or a negative number.
double StartOnce(const QString &sHome, int nExpectedChannels, QString &sError)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), sHome);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), sHome + QStringLiteral("/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), sHome + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), sHome + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);

    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(SONAVIK_STARTUP_CHILD), QStringList());
    QByteArray output;
    double dSeconds = -1;
    while (timer.elapsed() < s_nTimeoutMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        output += process.readAllStandardError();
        const int nAt = output.indexOf("frame ");
        if (nAt >= 0 && output.indexOf('\n', nAt) > nAt) {
            dSeconds = double(timer.nsecsElapsed()) / 1e9;
            const int nChannels = output.mid(nAt + 6, output.indexOf('\n', nAt) - nAt - 6).toInt();
            if (nChannels != nExpectedChannels) {
                sError = QStringLiteral("the program held %1 channels, not %2").arg(nChannels).arg(nExpectedChannels);
                dSeconds = -1;
            }
            break;
        }
    }
    if (dSeconds < 0 && sError.isEmpty())
        sError = QStringLiteral("no first frame: ") + QString::fromLocal8Bit(output.right(2000));
    if (!process.waitForFinished(s_nTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return dSeconds;
}

void Run(benchmark::State &state, const QString &sHome, int nChannels)
{
    for (auto _ : state) {
        QString sError;
        const double dSeconds = StartOnce(sHome, nChannels, sError);
        if (dSeconds < 0) {
            state.SkipWithError(qPrintable(sError));
            break;
        }
        state.SetIterationTime(dSeconds);
    }
}

void BM_StartToFirstFrame_EmptySession(benchmark::State &state)
{
    Run(state, Homes::Get().empty.path(), 0);
}
BENCHMARK(BM_StartToFirstFrame_EmptySession)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_StartToFirstFrame_ShowOf1000Channels(benchmark::State &state)
{
    Run(state, Homes::Get().show.path(), nChannels);
}
BENCHMARK(BM_StartToFirstFrame_ShowOf1000Channels)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qgetenv("SONAVIK_IN_NETNS") != "1") {
        std::fprintf(stderr, "bench_startup: run it inside the private network (scripts/netns-run)\n");
        return 2;
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &sMessage) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(sMessage));
    });
    QCoreApplication application(argc, argv);
    return BenchSupport::RunBenchmarks(argc, argv);
}
