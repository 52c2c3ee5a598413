#pragma once

// The end of every benchmark program's main: reads the benchmark options, runs the selected
// benchmarks and returns the program's exit code (1 for an option it does not know). The caller
// makes its Qt application object first, on the thread that calls this, and owns it; nothing here
// keeps a pointer to the arguments after it returns.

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

} // namespace BenchSupport
