#pragma once

// The end of every benchmark program's main: reads the benchmark options, runs the selected
// benchmarks and returns the program's exit code (1 for an option it does not know). The caller
// makes its Qt application object first, on the thread that calls this, and owns it; nothing here
// keeps a pointer to the arguments after it returns. RunQuietBenchmarks makes the application object
// itself and drops every log message meanwhile.

#include <QCoreApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace BenchSupport {

inline int RunBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The benchmarks of a program whose code under test logs as it goes (every invalid report is
// warned about): the messages are dropped, so that the figures are the code's, not the terminal's.
inline int RunQuietBenchmarks(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return RunBenchmarks(argc, argv);
}

} // namespace BenchSupport
