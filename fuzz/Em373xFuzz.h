#pragma once

// Shared by the EM 3732 fuzz targets: the bounded-work check. A parser of untrusted datagrams must
// do work linear in its input: the thread's CPU time for one parse of a long input stays below a
// fixed cost per byte (generous, for sanitizer builds) plus a constant. CPU time of the thread, not
// wall time, so that a loaded machine does not fail the check.

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace SonavikFuzz {

inline double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The input repeated (from offset on, after a copy of its first offset bytes) up to length bytes.
inline QByteArray Stretch(const QByteArray &input, qsizetype offset, qsizetype length)
{
    QByteArray body = input.mid(offset);
    if (body.isEmpty())
        body = QByteArray(1, '\0');
    QByteArray stretched = input.left(offset);
    stretched.reserve(length);
    while (stretched.size() < length)
        stretched += body.left(length - stretched.size());
    return stretched;
}

// Whether an input is one of the quarter, picked by its hash, that the long-input check stretches:
// it costs a parse of the largest datagram, so the others skip it to keep the fuzzer fast.
inline bool CheckedLong(const QByteArray &input)
{
    return (qHash(input) >> 8) % 4 == 0;
}

// Whether parse took at most nsPerByte per byte of input plus one millisecond, in the best of three
// runs: a pause of the process (the sanitizer's allocator returning memory, page faults) can slow
// one run, but work that grows faster than the input is slow in every run.
inline bool WorkIsBounded(const QByteArray &input, const std::function<void(const QByteArray &)> &parse,
                          double nsPerByte = 5000.0)
{
    const double allowed = 1e-3 + double(input.size()) * nsPerByte * 1e-9;
    double best = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double start = ThreadCpuSeconds();
        parse(input);
        const double spent = ThreadCpuSeconds() - start;
        best = attempt == 0 ? spent : std::min(best, spent);
        if (best <= allowed)
            break;
    }
    if (getenv("SONAVIK_FUZZ_VERBOSE"))
        fprintf(stderr, "work: %lld bytes, %.3f ms\n", (long long)input.size(), best * 1e3);
    return best <= allowed;
}

} // namespace SonavikFuzz
