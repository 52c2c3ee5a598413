// Cost of the Zelt gateway stream parsers on hostile input: a read loop over 256 KiB of noise built to
// defeat resynchronisation (headers that claim long packets, line starts without an end, lines full
// of line starts), next to the same amount of valid traffic. The time per byte must stay flat as the
// input grows; the counter "bytes/s" reads the throughput.

#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"

#include <benchmark/benchmark.h>

using namespace Orvo::Zelt;
using namespace Orvo::Zelt::GatewayDevicePayload;

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Fills size bytes with the unit repeated.
QByteArray Repeat(const QByteArray &unit, int64_t size)
{
    return unit.repeated(static_cast<qsizetype>(size / unit.size() + 1)).left(static_cast<qsizetype>(size));
}

void ApplicationLoop(benchmark::State &state, const QByteArray &unit)
{
    const QByteArray data = Repeat(unit, state.range(0));
    for (auto _ : state) {
        OperationMode_e mode{};
        ApplicationMode::CommandId_e command{};
        uint16_t transactionId = 0;
        QByteArray payload;
        uint32_t position = 0, next = 0;
        int packets = 0;
        while (GatewayPacketParser::ParseNextApplicationModePacket(data, position, mode, command, transactionId,
                                                                   payload, next)) {
            position = next;
            ++packets;
        }
        benchmark::DoNotOptimize(packets);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
}

void TerminalLoop(benchmark::State &state, const QByteArray &unit, const QByteArray &lineEnd)
{
    const QByteArray data = Repeat(unit, state.range(0)) + lineEnd;
    for (auto _ : state) {
        OperationMode_e mode{};
        TerminalMode::CommandId_e command{};
        uint16_t registerId = 0;
        QByteArray payload;
        uint32_t position = 0, next = 0;
        int lines = 0;
        while (GatewayPacketParser::ParseNextTerminalModePacket(data, position, mode, command, registerId, payload,
                                                                next)) {
            position = next;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
}

void BM_ApplicationValidPackets(benchmark::State &state)
{
    ApplicationLoop(state, GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(QByteArray(99, 'h'), 1, -50));
}

void BM_ApplicationHeadersClaiming64KiB(benchmark::State &state)
{
    ApplicationLoop(state, Hex("02FFFE02"));
}

void BM_ApplicationHeadersClaimingLongestPacket(benchmark::State &state)
{
    ApplicationLoop(state, Hex("02010D02"));
}

void BM_TerminalValidLines(benchmark::State &state)
{
    TerminalLoop(state, QByteArray("$REG,16,10\r"), QByteArray());
}

void BM_TerminalOneLineOfHeaders(benchmark::State &state)
{
    TerminalLoop(state, QByteArray("$REG,"), QByteArray("\r"));
}

void BM_TerminalLineStartsWithoutEnd(benchmark::State &state)
{
    TerminalLoop(state, QByteArray("$RR 1"), QByteArray());
}

} // namespace

BENCHMARK(BM_ApplicationValidPackets)->Arg(16 << 10)->Arg(256 << 10);
BENCHMARK(BM_ApplicationHeadersClaiming64KiB)->Arg(16 << 10)->Arg(256 << 10);
BENCHMARK(BM_ApplicationHeadersClaimingLongestPacket)->Arg(16 << 10)->Arg(256 << 10);
BENCHMARK(BM_TerminalValidLines)->Arg(16 << 10)->Arg(256 << 10);
BENCHMARK(BM_TerminalOneLineOfHeaders)->Arg(16 << 10)->Arg(256 << 10);
BENCHMARK(BM_TerminalLineStartsWithoutEnd)->Arg(16 << 10)->Arg(256 << 10);

BENCHMARK_MAIN();
