// Cost per byte of an Rezize receiver's report path (framing, dispatch, the batch update of the tree
// and the reports relayed to the slot transmitters), for a busy receiver's stream and for hostile
// streams, at three lengths: the time per byte stays flat as the stream grows. Reads of 1500 bytes;
// after each read the updates the tree queued for the device are delivered, as the event loop would.

#include "devices/rezize/ReceiverDevice.h"
#include "devices/TcpSocketConnector.h"

#include "bench/BenchMain.h"
#include "bench/BenchRezizeReceiver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

using namespace Orvo;

namespace {

using Receiver = BenchSupport::LoadedAd4q;

QByteArray Repeat(const QByteArray &unit, qsizetype nLength, const QByteArray &tail = QByteArray())
{
    QByteArray stream;
    stream.reserve(nLength + unit.size() + tail.size());
    while (stream.size() < nLength)
        stream += unit;
    return stream + tail;
}

// A receiver in full flow: the samples of four channels and some item reports, with changing values.
QByteArray BusyStream(qsizetype nLength)
{
    QByteArray stream;
    int n = 0;
    while (stream.size() < nLength) {
        for (int nChannel = 1; nChannel <= 4; ++nChannel) {
            stream += "< SAMPLE " + QByteArray::number(nChannel) + " ALL 005 024 " + QByteArray::number(80 + n % 20)
                      + " 090 BB 060 080 060 081 060 082 060 083 >";
        }
        stream += "< REP 1 TX_BATT_BARS " + QByteArray::number(n % 5) + " >< REP 2 AUDIO_GAIN 0"
                  + QByteArray::number(20 + n % 10) + " >< REP 1 SLOT_BATT_MINS 3 " + QByteArray::number(n) + " >\r\n";
        ++n;
    }
    return stream;
}

QByteArray Stream(int nKind, qsizetype nLength)
{
    switch (nKind) {
    case 0: return BusyStream(nLength);
    // Report starts that never end.
    case 1: return Repeat("< REP ", nLength);
    // One long report with a start at every few bytes, ended at last.
    case 2: return Repeat("< REP a<", nLength, " >");
    // Ends without starts.
    case 3: return Repeat(">", nLength);
    // Reports just under the length limit, each with a start every 8 bytes: the pattern is tried
    // at every start, and the ending is a valid one.
    case 5: return Repeat(Repeat("< REP a<", 60 << 10, " >"), nLength);
    // The same without the blank before the end, which no report can match.
    case 6: return Repeat(Repeat("< REP a<", 60 << 10, ">"), nLength);
    // Invalid reports, each one warned about.
    default: return Repeat("< REP 1 >", nLength);
    }
}

void BM_ReportStream(benchmark::State &state)
{
    const QByteArray stream = Stream(static_cast<int>(state.range(0)), state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto pReceiver = std::make_unique<Receiver>();
        state.ResumeTiming();
        for (qsizetype i = 0; i < stream.size(); i += 1500) {
            pReceiver->ParseIncomingData(stream.mid(i, 1500));
            QCoreApplication::sendPostedEvents();
        }
        state.PauseTiming();
        pReceiver.reset();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.size());
    // Inverted rate of (bytes / 1e9) per second: nanoseconds per byte.
    state.counters["ns/byte"] =
        benchmark::Counter(static_cast<double>(stream.size()) / 1e9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Kinds: 0 busy, 1 unended starts, 2 one overlong report, 3 bare ends, 4 invalid reports, 5 and 6
// long reports full of starts.
BENCHMARK(BM_ReportStream)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {64 << 10, 256 << 10, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::RunQuietBenchmarks(argc, argv);
}
