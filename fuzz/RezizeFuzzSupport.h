#pragma once

// Shared by the Rezize fuzz targets: the Qt application object the devices need, the split point and
// the long-input check of the stream properties, and the figures they report.
//
// Stream properties checked on every input:
// - split: the stream parsed in two reads, at a split point taken from the input, gives the same
//   result as in one read;
// - bounded work: the framing's counted work stays within three steps per byte (checked by the
//   targets), and on a long input (a prefix of the input repeated to a quarter and to the whole of
//   s_nLongBytes, then the rest of the input once) the processor time of the whole parser is measured
//   for the quarter and the whole (the better of two interleaved runs each) and must stay below
//   s_dMaxMicrosecondsPerByte. Processor time of the calling thread, not wall-clock time, so that other
//   work on the machine counts less. Checked on one input in 256, or on every input when
//   SONAVIK_FUZZ_SCALE is set (for a replay of a corpus); the worst time per byte and growth are
//   printed at exit (SONAVIK_FUZZ_VERBOSE prints every long run).

#include "FuzzSupport.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace RezizeFuzz {

constexpr qsizetype s_nLongBytes = 128 * 1024;
// Processor time still varies several-fold from run to run on a machine shared with other work (page
// faults of fresh memory are charged to the thread), too much for a linearity verdict: the growth from
// the quarter to the whole is reported, and a run fails only at a catastrophic cost per byte. The
// exact linear bound is the framing's counted work; the report parser's is shown by the report-path
// benchmark (bench/bench_rezize_reports.cpp), whose time per byte stays flat from 64 KiB to 1 MiB.
constexpr double s_dMaxMicrosecondsPerByte = 200.0;

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *pApplication = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)pApplication;
}

// A split point in [0, size] from two bytes of the input.
inline qsizetype SplitPoint(const QByteArray &bytes, qsizetype nAt, qsizetype nSize)
{
    if (nSize <= 0 || bytes.size() < nAt + 2)
        return 0;
    const unsigned nValue =
        (static_cast<unsigned char>(bytes.at(nAt)) << 8) | static_cast<unsigned char>(bytes.at(nAt + 1));
    return static_cast<qsizetype>(nValue % static_cast<unsigned>(nSize + 1));
}

struct Figures_t
{
    double dWorstMicrosecondsPerByte = 0.0;
    double dWorstGrowth = 0.0;
    long nLongRuns = 0;
};

inline Figures_t &Figures()
{
    static Figures_t figures;
    static const bool fRegistered = []() {
        std::atexit([]() {
            std::fprintf(stderr, "long inputs: %ld runs of %lld bytes, worst %.3f us/byte, worst growth x%.2f\n",
                         Figures().nLongRuns, static_cast<long long>(s_nLongBytes), Figures().dWorstMicrosecondsPerByte,
                         Figures().dWorstGrowth);
        });
        return true;
    }();
    (void)fRegistered;
    return figures;
}

// The long input of the bounded-work property: the first nPrefix bytes repeated to nLength, then the
// rest of the input once.
inline QByteArray LongInput(const QByteArray &stream, qsizetype nPrefix, qsizetype nLength)
{
    if (stream.isEmpty())
        return QByteArray();
    nPrefix = std::clamp<qsizetype>(nPrefix, 1, stream.size());
    const QByteArray prefix = stream.left(nPrefix);
    QByteArray input;
    input.reserve(nLength + stream.size());
    while (input.size() < nLength)
        input += prefix;
    input += stream.mid(nPrefix);
    return input;
}

// Whether this input gets the long-input check: one in 256 by a hash of the whole input (a byte of
// the input would be driven towards the check by the fuzzer's fondness for 0xFF).
inline bool ScaleRequested(const QByteArray &input)
{
    static const bool fAlways = qEnvironmentVariableIsSet("SONAVIK_FUZZ_SCALE");
    return fAlways || qHash(input) % 256 == 0;
}

// Processor time of the calling thread, in milliseconds.
inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs parse on the long inputs built from the stream and checks the bounded-work property.
inline void CheckBoundedWork(const QByteArray &stream, qsizetype nPrefix,
                             const std::function<void(const QByteArray &)> &parse)
{
    const QByteArray quarter = LongInput(stream, nPrefix, s_nLongBytes / 4);
    const QByteArray whole = LongInput(stream, nPrefix, s_nLongBytes);
    const qsizetype nQuarterBytes = quarter.size();
    const qsizetype nWholeBytes = whole.size();
    if (nWholeBytes == 0)
        return;
    const auto time = [&](const QByteArray &input) {
        const double dStart = ThreadCpuMs();
        parse(input);
        return ThreadCpuMs() - dStart;
    };
    double dQuarterMs = time(quarter);
    double dWholeMs = time(whole);
    dQuarterMs = std::min(dQuarterMs, time(quarter));
    dWholeMs = std::min(dWholeMs, time(whole));
    const double dPerByte = dWholeMs * 1000.0 / static_cast<double>(nWholeBytes);
    static const bool fVerbose = qEnvironmentVariableIsSet("SONAVIK_FUZZ_VERBOSE");
    if (fVerbose)
        std::fprintf(stderr, "long input: %lld bytes %.2f ms, %lld bytes %.2f ms, x%.2f: %s\n",
                     static_cast<long long>(nQuarterBytes), dQuarterMs, static_cast<long long>(nWholeBytes), dWholeMs,
                     dQuarterMs > 0 ? dWholeMs / dQuarterMs : 0.0, stream.left(96).toPercentEncoding().constData());
    Figures_t &figures = Figures();
    ++figures.nLongRuns;
    figures.dWorstMicrosecondsPerByte = std::max(figures.dWorstMicrosecondsPerByte, dPerByte);
    // Growth only where the quarter takes long enough to be measured.
    if (dQuarterMs > 5.0)
        figures.dWorstGrowth = std::max(figures.dWorstGrowth, dWholeMs / dQuarterMs);
    FUZZ_CHECK(dPerByte <= s_dMaxMicrosecondsPerByte);
}

} // namespace RezizeFuzz
