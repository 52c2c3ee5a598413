// Cost of one read of a busy Rezize AD4Q receiver from its bytes to the receiver store's channel
// rows: the framing and parsing of the reports, the batch update of the device's tree, the queued
// update through its controller and the rows of the four channels. A read holds a metering sample
// of every channel (all four antennas changing) and a few item reports, as a receiver metering at
// the store's rate sends them.

#include "devices/ReceiverController.h"
#include "devices/rezize/ReceiverDevice.h"
#include "devices/TcpSocketConnector.h"
#include "stores/ReceiverStore.h"

#include "bench/BenchMain.h"
#include "bench/BenchRezizeReceiver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

using namespace Orvo;

namespace {

using Receiver = BenchSupport::LoadedAd4q;

// A Rezize controller that holds the receiver the benchmark hands it, and finds nothing itself.
class BenchController : public Orvo::ReceiverController
{
public:
    QString GetFamily() const override { return ReceiverStore::Family::s_szRezizeReceiver; }
    void SetScannerPeriod(unsigned int) override {}
    void StartScanner() override {}
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override
    {
        return Orvo::ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
    }
    void Hold(const Device::Ptr_t &pDevice) { OnDeviceInitialized(pDevice); }

protected:
    void CreateDevice(const Connector::Ptr_t &) override {}
};

// The n-th read: every channel's sample with levels that move, and item reports.
QByteArray Read(int n)
{
    QByteArray read;
    for (int nChannel = 1; nChannel <= 4; ++nChannel) {
        const QByteArray level = QByteArray::number(60 + (n + nChannel) % 30);
        read +=
            "< SAMPLE " + QByteArray::number(nChannel) + " ALL 005 024 " + QByteArray::number(80 + n % 20) + " 090 BB";
        for (int nAntenna = 0; nAntenna < 4; ++nAntenna)
            read += " 06" + QByteArray::number((n + nAntenna) % 4) + " 0"
                    + QByteArray::number(60 + (n + nChannel + nAntenna) % 30);
        read += " >";
    }
    read += "< REP 1 TX_BATT_BARS " + QByteArray::number(n % 5) + " >< REP 1 SLOT_BATT_MINS 3 " + QByteArray::number(n)
            + " >";
    return read;
}

void BM_ReceiverRows(benchmark::State &state)
{
    QSharedPointer<BenchController> pController;
    auto pStore = std::make_unique<ReceiverStore>(
        ReceiverStore::ControllerCreators_t{{[&pController]() -> DeviceController::Ptr_t {
                                                 pController = Controller<BenchController>::Create();
                                                 return pController;
                                             },
                                             0}},
        nullptr);
    const auto pReceiver = QSharedPointer<Receiver>::create();
    pController->Hold(pReceiver);
    QCoreApplication::sendPostedEvents();
    if (pStore->GetChannelModel()->count() != 4) {
        state.SkipWithError("the receiver's channels have no rows");
        return;
    }
    QList<QByteArray> reads;
    for (int n = 0; n < 64; ++n)
        reads.append(Read(n));

    int nRead = 0;
    for (auto _ : state) {
        pReceiver->ParseIncomingData(reads.at(nRead++ % reads.size()));
        QCoreApplication::sendPostedEvents();
    }
    pController->RemoveKnownDevice(pReceiver->GetId());
    QCoreApplication::sendPostedEvents();
    pStore.reset();
    pController.reset();
    QCoreApplication::sendPostedEvents();
}
BENCHMARK(BM_ReceiverRows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return BenchSupport::RunBenchmarks(argc, argv);
}
