// Scale run of the Zelt family: simulated gateways with simulated transmitters at their default
// heartbeat interval (a sonavik_simhost child process on sv-veth1) against the application's Zelt
// gateway and transmitter controllers in this process, wired to each other as the transmitter store
// wires them. One iteration per configuration; the arguments are gateways, transmitters per gateway
// and seconds of running (default 2, 100, 30):
//   scripts/netns-run build/bench/bench_zelt_scale
// After the run the child stops its transmitters and reports what each one sent; the run then waits
// for the last of those heartbeats to reach the trees and compares both sides. Counters:
//   transmitters  transmitters that appeared in the application (of all that were simulated), and
//                 all_seen_ms the time from the start of the controllers until the last one did
//   sent          heartbeats the simulated transmitters sent
//   linked        of those, the ones sent once the application held the TCP link to their gateway
//                 (the first one that arrives creates the transmitter device and reaches it once made)
//   relayed       relay payloads the gateway controller handed to the transmitter controller
//   tree          heartbeats that reached a transmitter's tree
//   missing       heartbeats sent after a transmitter's first in its tree that never reached it
//                 (gaps and a missing tail), duplicate: the counters that reached a tree twice
//   cpu_s         user and system CPU time of this process from the start of the controllers to the
//                 arrival of the last heartbeat, and cpu_us_per_hb that per heartbeat in a tree;
//                 steady_cpu_us_per_hb the same from the moment every transmitter was known
// It opens sockets, so it runs inside the private test network like the tests.

#include "core/MapAttributeItem.h"
#include "devices/DeviceController.h"
#include "devices/zelt/GatewayController.h"
#include "devices/zelt/TransmitterController.h"
#include "devices/zelt/TransmitterDevice.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/FreePorts.h"

#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTcpServer>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>

using namespace Orvo;
using Item = Orvo::Zelt::TransmitterDevice::Attributes::Item;
using Limit = MapAttributeItem::Item::SubItem;

namespace {

constexpr int kReadyWaitMs = 60000;
constexpr int kDrainWaitMs = 30000;

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Sent
{
    quint64 count = 0;
    uint lastCounter = 0;
};

void BM_ZeltScale(benchmark::State &state)
{
    if (qgetenv("SONAVIK_IN_NETNS") != "1") {
        state.SkipWithError("needs the private test network (scripts/netns-run)");
        return;
    }
    const int gatewayCount = int(state.range(0));
    const int perGateway = int(state.range(1));
    const int seconds = int(state.range(2));
    const int transmitterCount = gatewayCount * perGateway;

    for (auto _ : state) {
        const quint16 port = TestSupport::FreeTcpPorts(QHostAddress(QStringLiteral("10.213.0.2")), gatewayCount);
        QProcess host;
        host.start(QStringLiteral(SONAVIK_SIMHOST_PATH),
                   {QStringLiteral("--interface"), QStringLiteral("sv-veth1"), QStringLiteral("--gateways"),
                    QString::number(gatewayCount), QStringLiteral("--transmitters-per-gateway"),
                    QString::number(perGateway), QStringLiteral("--port"), QString::number(port)});
        QByteArray output;
        const auto readLines = [&host, &output]() {
            output += host.readAllStandardOutput();
            return output;
        };
        if (!ConnectorTest::WaitFor([&]() { return readLines().contains("ready"); }, kReadyWaitMs)) {
            state.SkipWithError(qPrintable(QStringLiteral("the simulation host did not start: ")
                                           + QString::fromLocal8Bit(host.readAllStandardError())));
            break;
        }
        output.clear();

        // The application side, timed from here.
        const double cpuStart = CpuSeconds();
        QElapsedTimer elapsed;
        elapsed.start();
        auto pGateways = std::make_unique<Controller<Zelt::GatewayController>>();
        auto pTransmitters = std::make_unique<Controller<Zelt::TransmitterController>>();
        quint64 relayed = 0;
        QHash<QString, QList<uint>> treeCounters;
        QObject::connect(pGateways.get(), &DeviceController::DevicePayloadAvailable, pTransmitters.get(),
                         [&](const DevicePayload::Ptr_t &pPayload) {
                             ++relayed;
                             pTransmitters->RequestSendDevicePayload(pPayload);
                         });
        QObject::connect(pTransmitters.get(), &DeviceController::DevicePayloadAvailable, pGateways.get(),
                         [&](const DevicePayload::Ptr_t &pPayload) { pGateways->RequestSendDevicePayload(pPayload); });
        QObject::connect(pTransmitters.get(), &DeviceController::AttributesUpdated,
                         [&](const QString &, const QString &sId, const AttributeItem::ItemViewList_t &views) {
                             if (views.isEmpty() || views.last().item != Item::sRssiList)
                                 return;
                             const QVariant counter =
                                 AttributeItem::ItemView_t::GetValue(views, Item::sHeartbeatCounter, QVariant());
                             treeCounters[sId].append(counter.toMap().value(Limit::sValue).toUInt());
                         });
        pGateways->SetScannerPeriod(3000);
        pGateways->StartScanner();

        double allSeenMs = -1;
        double cpuAllSeen = 0;
        quint64 treeAllSeen = 0;
        const auto treeTotal = [&treeCounters]() {
            quint64 total = 0;
            for (const QList<uint> &counters : qAsConst(treeCounters))
                total += quint64(counters.size());
            return total;
        };
        ConnectorTest::WaitFor(
            [&]() {
                if (allSeenMs < 0 && treeCounters.size() >= transmitterCount) {
                    allSeenMs = double(elapsed.elapsed());
                    cpuAllSeen = CpuSeconds();
                    treeAllSeen = treeTotal();
                }
                return elapsed.elapsed() >= qint64(seconds) * 1000;
            },
            seconds * 1000 + 1000);

        // The child stops its transmitters and says what they sent.
        ::kill(pid_t(host.processId()), SIGUSR1);
        if (!ConnectorTest::WaitFor([&]() { return readLines().contains("sent-end"); }, kReadyWaitMs)) {
            state.SkipWithError("the simulation host did not report");
            break;
        }
        QHash<QString, Sent> sent;
        for (const QByteArray &line : output.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 4 && fields.at(0) == "sent")
                sent.insert(QString::fromLatin1(fields.at(1)), {fields.at(2).toULongLong(), fields.at(3).toUInt()});
        }
        // Until the last heartbeat of every transmitter that appeared has reached its tree.
        ConnectorTest::WaitFor(
            [&]() {
                for (auto it = treeCounters.cbegin(); it != treeCounters.cend(); ++it) {
                    if (it.value().isEmpty() || it.value().last() != sent.value(it.key()).lastCounter)
                        return false;
                }
                return true;
            },
            kDrainWaitMs);
        const double cpuEnd = CpuSeconds();
        const double cpu = cpuEnd - cpuStart;
        const double wallMs = double(elapsed.elapsed());

        quint64 sentTotal = 0;
        quint64 linked = 0;
        quint64 tree = 0;
        quint64 missing = 0;
        quint64 duplicate = 0;
        for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
            sentTotal += it.value().count;
            const QList<uint> counters = treeCounters.value(it.key());
            if (counters.isEmpty())
                continue;
            // Counters run 1, 2, ...: the first in the tree created the device.
            const uint first = counters.first();
            const uint last = it.value().lastCounter;
            linked += last >= first ? last - first + 1 : 0;
            tree += quint64(counters.size());
            QSet<uint> seen;
            for (const uint counter : counters) {
                if (seen.contains(counter))
                    ++duplicate;
                seen.insert(counter);
            }
            for (uint counter = first; counter <= last; ++counter)
                missing += seen.contains(counter) ? 0 : 1;
        }

        state.SetIterationTime(wallMs / 1000.0);
        state.counters["transmitters"] = double(treeCounters.size());
        state.counters["simulated"] = double(transmitterCount);
        state.counters["all_seen_ms"] = allSeenMs;
        state.counters["sent"] = double(sentTotal);
        state.counters["linked"] = double(linked);
        state.counters["relayed"] = double(relayed);
        state.counters["tree"] = double(tree);
        state.counters["missing"] = double(missing);
        state.counters["duplicate"] = double(duplicate);
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_us_per_hb"] = tree > 0 ? cpu * 1e6 / double(tree) : 0.0;
        // Once every transmitter is known: the heartbeats alone, without discovery and creation.
        const quint64 steadyTree = tree - qMin(tree, treeAllSeen);
        state.counters["steady_cpu_us_per_hb"] =
            allSeenMs >= 0 && steadyTree > 0 ? (cpuEnd - cpuAllSeen) * 1e6 / double(steadyTree) : 0.0;
        if (treeCounters.size() != transmitterCount || missing != 0 || duplicate != 0)
            state.SkipWithError("not every transmitter appeared, or heartbeats were lost");

        pGateways->PrepareToQuit();
        pTransmitters->PrepareToQuit();
        pTransmitters.reset();
        pGateways.reset();
        host.terminate();
        host.waitForFinished(kReadyWaitMs);
    }
}

} // namespace

BENCHMARK(BM_ZeltScale)->Args({2, 100, 30})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return BenchSupport::RunBenchmarks(argc, argv);
}
