// The memory a device costs: heap bytes (glibc's count of bytes in use) and resident memory per
// device, for N Zelt transmitters that each took a few heartbeats relayed by two gateways, and for N
// Rezize AD4Q receivers with their four channels loaded and a busy stream read. The last update of
// every device stays held, as the transmitter store's row holds it, so that what the tree keeps for
// its holders counts too. Goals: under 64 kB per Zelt transmitter, under 256 kB per receiver unit
// with its channels.
//   scripts/netns-run build/bench/bench_device_memory

#include "core/Utils.h"
#include "devices/TcpSocketConnector.h"
#include "devices/zelt/TransmitterDevice.h"
#include "tests/support/ZeltTransmitterTestData.h"

#include "bench/BenchMain.h"
#include "bench/BenchRezizeReceiver.h"
#include "bench/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <malloc.h>

#include <memory>
#include <vector>

using namespace Orvo;
using ZeltTransmitter = Orvo::Zelt::TransmitterDevice;
using ItemViewList_t = AttributeItem::ItemViewList_t;

using BenchSupport::StatusKb;

namespace {

long HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return long(info.uordblks + info.hblkhd);
}

// Counts heap and resident memory from its making to Report, per device.
class Footprint
{
public:
    Footprint() : m_nHeap(HeapInUse()), m_nResidentKb(StatusKb("VmRSS")) {}
    void Report(benchmark::State &state, int nDevices) const
    {
        state.counters["heap_B/device"] = double(HeapInUse() - m_nHeap) / nDevices;
        state.counters["rss_kB/device"] = double(StatusKb("VmRSS") - m_nResidentKb) / nDevices;
    }

private:
    long m_nHeap;
    long m_nResidentKb;
};

QString TransmitterId(int n)
{
    return QString::number(1000 + n);
}

void BM_ZeltTransmitterMemory(benchmark::State &state)
{
    const int nDevices = int(state.range(0));
    // Heartbeats prepared before the count starts: a few typical ones through each of two gateways.
    std::vector<std::vector<DevicePayload::Ptr_t>> relays(static_cast<size_t>(nDevices));
    for (int n = 0; n < nDevices; ++n) {
        const QString sId = TransmitterId(n);
        const uint16_t wId = ZeltTransmitter::TransmitterIdFromDeviceId(sId);
        for (int i = 0; i < 4; ++i) {
            const QByteArray frame =
                ZeltTest::HeartbeatFrame(ZeltTest::TypicalHeartbeat(3, uint16_t(i + 1)), wId, 0, true);
            relays[size_t(n)].push_back(
                ZeltTest::Relay(i % 2 ? QStringLiteral("GW-0002") : QStringLiteral("GW-0001"), sId, frame, -60 - i, 5));
        }
    }
    for (auto _ : state) {
        Footprint footprint;
        std::vector<QSharedPointer<ZeltTransmitter>> devices;
        QHash<QString, ItemViewList_t> held;
        for (int n = 0; n < nDevices; ++n) {
            auto pDevice =
                QSharedPointer<ZeltTransmitter>::create(QSharedPointer<DummyConnector>::create(TransmitterId(n)));
            QObject::connect(
                pDevice.data(), &Device::AttributesUpdated,
                [&held](const QString &, const QString &sId, const ItemViewList_t &views) { held.insert(sId, views); });
            for (const auto &pRelay : relays[size_t(n)]) {
                pDevice->RequestSendDevicePayload(pRelay);
                QCoreApplication::sendPostedEvents();
            }
            devices.push_back(pDevice);
        }
        footprint.Report(state, nDevices);
        if (held.size() != nDevices)
            state.SkipWithError("a transmitter took no heartbeat");
        state.PauseTiming();
        held.clear();
        devices.clear();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZeltTransmitterMemory)->Arg(200)->Arg(800)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RezizeAd4qMemory(benchmark::State &state)
{
    const int nDevices = int(state.range(0));
    QByteArray stream;
    for (int n = 0; n < 8; ++n) {
        for (int nChannel = 1; nChannel <= 4; ++nChannel) {
            stream += "< SAMPLE " + QByteArray::number(nChannel) + " ALL 005 024 " + QByteArray::number(80 + n)
                      + " 090 BB 060 080 060 081 060 082 060 083 >";
            stream += "< REP " + QByteArray::number(nChannel) + " TX_BATT_BARS " + QByteArray::number(n % 5)
                      + " >< REP " + QByteArray::number(nChannel) + " AUDIO_GAIN 0" + QByteArray::number(20 + n) + " >";
        }
    }
    for (auto _ : state) {
        Footprint footprint;
        std::vector<std::unique_ptr<BenchSupport::LoadedAd4q>> devices;
        QHash<QString, ItemViewList_t> held;
        for (int n = 0; n < nDevices; ++n) {
            auto pDevice = std::make_unique<BenchSupport::LoadedAd4q>();
            QObject::connect(pDevice.get(), &Device::AttributesUpdated,
                             [&held, n](const QString &, const QString &, const ItemViewList_t &views) {
                                 held.insert(QString::number(n), views);
                             });
            pDevice->ParseIncomingData(stream);
            QCoreApplication::sendPostedEvents();
            devices.push_back(std::move(pDevice));
        }
        footprint.Report(state, nDevices);
        state.PauseTiming();
        held.clear();
        devices.clear();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RezizeAd4qMemory)->Arg(20)->Arg(80)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::RunQuietBenchmarks(argc, argv);
}
