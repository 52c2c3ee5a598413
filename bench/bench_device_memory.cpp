// The memory a device costs in the running program: heap bytes (glibc's count of bytes in use) and
// resident memory per device, for each family as the program makes its devices: the family's own
// controller builds each device's tree on its pool thread, loads it there and hands it to this
// thread, which then takes the device's live updates.
//   - Zelt transmitters: N transmitters that each took a few heartbeats relayed by two gateways,
//     through the Zelt transmitter controller (the first relay of an unknown transmitter makes its
//     device on the pool; the relays wait for it).
//   - Rezize AD4Q (with its four channels, one slot transmitter linked), Kv70 and EM 3732 receivers:
//     found by their controllers' discovery, connected, loaded and metered by fakes of the receivers
//     that run in a second process of this program (--peers), so that only the application's side is
//     counted. They sample at 5 Hz (the EM 3732 at 10 Hz) for a while before the count.
// What a store keeps of the updates counts too: for every device, the last sub-item map of each
// attribute that an update named, as the stores' rows hold them (an attribute's map is then shared
// with the row, so that its next write copies it).
// Goals: under 64 kB per Zelt transmitter, under 256 kB per receiver unit with its channels. The
// receivers need the private test network: scripts/netns-run build/bench/bench_device_memory

#include "core/Utils.h"
#include "devices/DummyConnector.h"
#include "devices/em373x/ReceiverController.h"
#include "devices/kv70slxd/ReceiverController.h"
#include "devices/rezize/ReceiverController.h"
#include "devices/zelt/TransmitterController.h"
#include "devices/zelt/TransmitterDevice.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/em373x/FakeEm3732.h"
#include "tests/support/ZeltTransmitterTestData.h"

#include "bench/BenchEmPeers.h"
#include "bench/BenchMain.h"
#include "bench/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QNetworkInterface>
#include <QProcess>
#include <QTimer>

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <sys/prctl.h>

using namespace Orvo;
using ZeltTransmitter = Orvo::Zelt::TransmitterDevice;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using TestSupport::FakeAsciiReceiver;
using TestSupport::FakeEm3732;
using TestSupport::FakeHeartbeatSender;

using BenchSupport::StatusKb;

namespace {

// Receivers of each family that the peers run.
constexpr int kReceiversPerFamily = 16;
constexpr int kSampleIntervalMs = 200;
constexpr int kEmReportIntervalMs = 100;
constexpr int kAnnounceIntervalMs = 500;
// How long the receivers stream before the count, once all of them are loaded.
constexpr int kStreamMs = 3000;
constexpr int kLoadTimeoutMs = 120000;

const QString s_szInterface = QStringLiteral("sv-veth1");
const QHostAddress s_peer(QStringLiteral("10.213.0.2"));

// Every EM 3732 receiver on an address of its own: the application tells them apart by address.
QHostAddress EmAddress(int n)
{
    return QHostAddress(QStringLiteral("10.213.0.%1").arg(40 + n));
}

QString EmDeviceId(int n)
{
    return QStringLiteral("b0b1c2d3e%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

bool InPrivateNetwork()
{
    return qgetenv("SONAVIK_IN_NETNS") == "1";
}

long HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return long(info.uordblks + info.hblkhd);
}

// Runs the event loop until the predicate holds (asked every 20 ms) or the time is up.
bool WaitFor(const std::function<bool()> &predicate, int nTimeoutMs)
{
    if (predicate())
        return true;
    const QDeadlineTimer deadline(nTimeoutMs);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (predicate() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    return predicate();
}

void Spin(int nMs)
{
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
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

// What the stores' rows keep of a device's updates: the last sub-item map of each attribute, by
// device, path and attribute id.
class Rows
{
public:
    void Take(const QString &sDeviceId, const ItemViewList_t &views)
    {
        QHash<QString, QVariant> &row = m_rows[sDeviceId];
        for (const AttributeItem::ItemView_t &view : views) {
            if (view.path.isEmpty()) {
                row.insert(view.item, view.value);
                continue;
            }
            QString sKey;
            for (const auto &step : view.path)
                sKey += step.first + QLatin1Char('/') + step.second + QLatin1Char('/');
            row.insert(sKey + view.item, view.value);
        }
    }
    qsizetype Devices() const { return m_rows.size(); }
    void Clear() { m_rows.clear(); }

private:
    QHash<QString, QHash<QString, QVariant>> m_rows;
};

// ---- Zelt transmitters --------------------------------------------------------------------------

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
        auto pController = std::make_unique<Controller<Zelt::TransmitterController>>();
        Rows rows;
        int nAdded = 0;
        QObject::connect(pController.get(), &DeviceController::DeviceAdded, [&nAdded]() { ++nAdded; });
        QObject::connect(
            pController.get(), &DeviceController::AttributesUpdated,
            [&rows](const QString &, const QString &sId, const ItemViewList_t &views) { rows.Take(sId, views); });
        const Footprint footprint;
        // The first relay of each transmitter makes its device on the controller's pool; the others
        // wait for it there, and are read once the device is handed over.
        for (size_t i = 0; i < relays.front().size(); ++i) {
            for (int n = 0; n < nDevices; ++n)
                pController->RequestSendDevicePayload(relays[size_t(n)][i]);
            if (i == 0)
                WaitFor([&]() { return nAdded == nDevices; }, kLoadTimeoutMs);
            QCoreApplication::sendPostedEvents();
        }
        WaitFor([&]() { return rows.Devices() == nDevices; }, 10000);
        footprint.Report(state, nDevices);
        const bool fAll = nAdded == nDevices && rows.Devices() == nDevices;
        rows.Clear();
        pController.reset();
        QCoreApplication::sendPostedEvents();
        if (!fAll)
            state.SkipWithError("a transmitter was not made or took no heartbeat");
    }
}
BENCHMARK(BM_ZeltTransmitterMemory)->Arg(200)->Arg(800)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- receivers ----------------------------------------------------------------------------------

// The peers' process: this program with --peers, started once by the first receiver benchmark and
// ended with the program.
class Peers
{
public:
    static bool Start(QString &sError)
    {
        static Peers s_peers;
        if (s_peers.m_fReady)
            return true;
        if (!InPrivateNetwork()) {
            sError = QStringLiteral("the receivers need the private test network (scripts/netns-run)");
            return false;
        }
        if (!AddEmAddresses(sError))
            return false;
        s_peers.m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        s_peers.m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peers")});
        if (!s_peers.m_process.waitForStarted(10000)) {
            sError = QStringLiteral("the peers did not start");
            return false;
        }
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && !s_peers.m_process.canReadLine())
            s_peers.m_process.waitForReadyRead(500);
        if (s_peers.m_process.readLine().trimmed() != "ready") {
            sError = QStringLiteral("the peers did not get ready");
            return false;
        }
        s_peers.m_fReady = true;
        return true;
    }

private:
    ~Peers()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    static bool AddEmAddresses(QString &sError)
    {
        QList<QHostAddress> addresses;
        for (int n = 0; n < kReceiversPerFamily; ++n)
            addresses.append(EmAddress(n));
        return BenchEmPeers::AddPeerAddresses(addresses, s_szInterface, sError);
    }

    QProcess m_process;
    bool m_fReady = false;
};

// The fake receivers, each announced to discovery and metering from the start.
int RunPeers()
{
    if (!InPrivateNetwork()) {
        std::fprintf(stderr, "bench_device_memory --peers: needs the private test network\n");
        return 2;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    struct AsciiPeer
    {
        QString sCid;
        QString sFunction;
        TestSupport::FakeReceiverProfile profile;
        std::unique_ptr<FakeAsciiReceiver> pFake;
        std::unique_ptr<FakeHeartbeatSender> pSender;
    };
    std::vector<AsciiPeer> ascii;
    const auto addAscii = [&ascii](const QString &sCid, const QString &sFunction,
                                   const TestSupport::FakeReceiverProfile &profile) {
        AsciiPeer peer;
        peer.sCid = sCid;
        peer.sFunction = sFunction;
        peer.profile = profile;
        peer.pFake = std::make_unique<FakeAsciiReceiver>(profile);
        peer.pFake->SetDeviceItem(QStringLiteral("DEVICE_ID"), QStringLiteral("{%1}").arg(sCid));
        peer.pSender = std::make_unique<FakeHeartbeatSender>();
        ascii.push_back(std::move(peer));
    };
    for (int n = 0; n < kReceiversPerFamily; ++n) {
        addAscii(QStringLiteral("ad4q-%1").arg(n + 1), QStringLiteral("AD4Q"), TestSupport::FakeProfiles::Ad4q(false));
        // One slot transmitter on the first channel, as a crew has them.
        ascii.back().pFake->LinkTransmitter(QStringLiteral("1"), QStringLiteral("3"),
                                            QStringLiteral("Vox%1").arg(n + 1), QStringLiteral("AD2"), true);
    }
    for (int n = 0; n < kReceiversPerFamily; ++n)
        addAscii(QStringLiteral("kv70-%1").arg(n + 1), QStringLiteral("Orvo-KV70"), TestSupport::FakeProfiles::Kv70());
    for (AsciiPeer &peer : ascii) {
        // The receiver is reached at the heartbeat's source port: the heartbeats leave from its TCP port.
        if (!peer.pFake->Listen(s_peer) || !peer.pSender->Bind(s_peer, peer.pFake->Port())) {
            std::fprintf(stderr, "bench_device_memory --peers: %s cannot listen\n", qPrintable(peer.sCid));
            return 2;
        }
    }
    // Levels that move, so that every sampled channel shows new readings.
    QTimer sampleTimer;
    int nTick = 0;
    QObject::connect(&sampleTimer, &QTimer::timeout, [&ascii, &nTick]() {
        ++nTick;
        for (size_t n = 0; n < ascii.size(); ++n) {
            const AsciiPeer &peer = ascii[n];
            const int nRssi = 60 + (nTick * 7 + int(n)) % 30;
            for (const QString &sChannel : peer.profile.sampledChannels)
                peer.pFake->SendSample(sChannel, peer.pFake->SampleFields(peer.profile.nSampleFields, nRssi));
        }
    });
    sampleTimer.start(kSampleIntervalMs);

    using BenchEmPeers::EmPeer;
    std::vector<std::unique_ptr<EmPeer>> em;
    for (int n = 0; n < kReceiversPerFamily; ++n) {
        FakeEm3732::Identity_t identity;
        identity.sDeviceId = EmDeviceId(n);
        identity.address = EmAddress(n);
        identity.sInterface = s_szInterface;
        // Readings that move; sent once a receiver has asked the fake for anything.
        std::unique_ptr<EmPeer> pPeer = BenchEmPeers::MakeEmPeer(identity);
        EmPeer *pRaw = pPeer.get();
        if (!pRaw->pFake->Start()) {
            std::fprintf(stderr, "bench_device_memory --peers: EM 3732 %d cannot start\n", n);
            return 2;
        }
        pRaw->pReportTimer->start(kEmReportIntervalMs);
        em.push_back(std::move(pPeer));
    }

    const auto announce = [&ascii]() {
        for (const AsciiPeer &peer : ascii)
            peer.pSender->Send(
                FakeHeartbeatSender::Heartbeat(peer.sCid, peer.sFunction, {{QStringLiteral("name"), peer.sCid}}));
    };
    QTimer announceTimer;
    QObject::connect(&announceTimer, &QTimer::timeout, announce);
    announce();
    announceTimer.start(kAnnounceIntervalMs);
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// One family's receivers, found, loaded and metered by the family's controller.
template <class Family> void ReceiverMemory(benchmark::State &state)
{
    QString sError;
    if (!Peers::Start(sError)) {
        state.SkipWithError(qPrintable(sError));
        return;
    }
    for (auto _ : state) {
        // The controller itself and its scanner are not the devices' memory.
        auto pController = std::make_unique<Controller<Family>>();
        // As the receiver store starts them: the EM 3732 controller sets its period itself.
        if constexpr (!std::is_same_v<Family, Em373x::ReceiverController>)
            pController->SetScannerPeriod(3000);
        pController->StartScanner();
        Rows rows;
        int nAdded = 0;
        QObject::connect(pController.get(), &DeviceController::DeviceAdded, [&nAdded]() { ++nAdded; });
        QObject::connect(
            pController.get(), &DeviceController::AttributesUpdated,
            [&rows](const QString &, const QString &sId, const ItemViewList_t &views) { rows.Take(sId, views); });
        Spin(50);
        const Footprint footprint;
        const bool fLoaded = WaitFor([&]() { return nAdded >= kReceiversPerFamily; }, kLoadTimeoutMs);
        if (fLoaded)
            Spin(kStreamMs);
        footprint.Report(state, kReceiversPerFamily);
        state.counters["receivers"] = double(nAdded);
        state.counters["updated"] = double(rows.Devices());
        rows.Clear();
        pController.reset();
        QCoreApplication::sendPostedEvents();
        if (!fLoaded)
            state.SkipWithError("not every receiver was loaded");
        else if (state.counters["updated"] != kReceiversPerFamily)
            state.SkipWithError("a receiver sent no update");
    }
}

void BM_RezizeAd4qMemory(benchmark::State &state)
{
    ReceiverMemory<Rezize::ReceiverController>(state);
}
BENCHMARK(BM_RezizeAd4qMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Kv70Memory(benchmark::State &state)
{
    ReceiverMemory<Kv70Slxd::ReceiverController>(state);
}
BENCHMARK(BM_Kv70Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Em3732Memory(benchmark::State &state)
{
    ReceiverMemory<Em373x::ReceiverController>(state);
}
BENCHMARK(BM_Em3732Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--peers") {
        QCoreApplication application(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return RunPeers();
    }
    return BenchSupport::RunQuietBenchmarks(argc, argv);
}
