// The Zelt family end to end inside the private test network: the application's gateway and
// transmitter controllers, wired to each other as the transmitter store wires them, against a
// simulation host's simulated gateway and transmitter. Discovery over UDP and the link over TCP,
// heartbeats into the transmitter's tree, a setting there and back, and the gateway taken off the
// network and put back.

#include "tools/simhost/SimulationHost.h"

#include "core/MapAttributeItem.h"
#include "devices/DeviceController.h"
#include "devices/ReadPacer.h"
#include "devices/zelt/GatewayController.h"
#include "devices/zelt/GatewayDevice.h"
#include "devices/zelt/TransmitterController.h"
#include "devices/zelt/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"

#include "tests/support/ConnectorTestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace Orvo;
using Item = Orvo::Zelt::TransmitterDevice::Attributes::Item;
using GatewayItem = Orvo::Zelt::GatewayDevice::Attributes::Item;
using Limit = MapAttributeItem::Item::SubItem;

namespace {

constexpr int kWaitMs = 30000;
// Longer than the transmitters' range time-out, with room for a loaded machine.
constexpr int kRangeWaitMs = 45000;
const QString kGateway = QStringLiteral("7001");
const QString kTransmitter = QStringLiteral("1001");

quint16 FreePort(const QHostAddress &address)
{
    QTcpServer server;
    return server.listen(address, 0) ? server.serverPort() : 0;
}

// The application side: both Zelt controllers, every payload of one handed to the other.
struct Application
{
    Controller<Zelt::GatewayController> gateways;
    Controller<Zelt::TransmitterController> transmitters;
    // The heartbeat counters that reached each transmitter's tree, in order.
    QHash<QString, QList<uint>> treeCounters;

    Application()
    {
        QObject::connect(
            &gateways, &DeviceController::DevicePayloadAvailable, &transmitters,
            [this](const DevicePayload::Ptr_t &pPayload) { transmitters.RequestSendDevicePayload(pPayload); });
        QObject::connect(&transmitters, &DeviceController::DevicePayloadAvailable, &gateways,
                         [this](const DevicePayload::Ptr_t &pPayload) { gateways.RequestSendDevicePayload(pPayload); });
        // An accepted heartbeat is one update that ends with the RSSI list.
        QObject::connect(&transmitters, &DeviceController::AttributesUpdated,
                         [this](const QString &, const QString &sId, const AttributeItem::ItemViewList_t &views) {
                             if (views.isEmpty() || views.last().item != Item::sRssiList)
                                 return;
                             const QVariant counter =
                                 AttributeItem::ItemView_t::GetValue(views, Item::sHeartbeatCounter, QVariant());
                             treeCounters[sId].append(counter.toMap().value(Limit::sValue).toUInt());
                         });
        gateways.SetScannerPeriod(1000);
        gateways.StartScanner();
    }

    QVariant Value(const QString &sKey) const
    {
        const auto pTree = transmitters.GetAttributes(kTransmitter);
        return pTree ? pTree->GetValue(sKey) : QVariant();
    }
    QVariant Requested(const QString &sKey) const
    {
        const auto pTree = transmitters.GetAttributes(kTransmitter);
        return pTree ? pTree->GetSubItemValue(sKey, Limit::sRequestedValue) : QVariant();
    }
    uint LastCounter() const
    {
        const QList<uint> counters = treeCounters.value(kTransmitter);
        return counters.isEmpty() ? 0 : counters.last();
    }
    bool InRange() const { return Value(Item::sInControlRange).toBool() && Value(Item::sInMonitorRange).toBool(); }
    bool OutOfRange() const
    {
        return Value(Item::sInControlRange).isValid() && !Value(Item::sInControlRange).toBool()
               && !Value(Item::sInMonitorRange).toBool();
    }
};

} // namespace

class TestZeltEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gatewayAndTransmitter()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        SimHost::HostConfig config;
        config.sNetworkInterface = QStringLiteral("sv-veth1");
        const quint16 port = FreePort(QHostAddress(QStringLiteral("10.213.0.2")));
        QVERIFY(port != 0);
        config.Generate(1, 1, kGateway.toUInt(), kTransmitter.toUInt(), port);
        config.heartbeatIntervalMs = 1000;
        SimHost::SimulationHost host(config);
        QSignalSpy ready(&host, &SimHost::SimulationHost::Ready);
        QString sError;
        QVERIFY2(host.Start(sError), qPrintable(sError));
        QVERIFY(ConnectorTest::WaitFor([&]() { return !ready.isEmpty(); }, kWaitMs));
        const SimulatedDevice::Ptr_t pSimulated = host.GetTransmitter(kTransmitter);
        QVERIFY(pSimulated);

        Application application;
        QSignalSpy removed(&application.gateways, &DeviceController::DeviceRemoved);

        // The gateway: found by the UDP discovery, loaded over TCP.
        QVERIFY(
            ConnectorTest::WaitFor([&]() { return application.gateways.GetDeviceIds().contains(kGateway); }, kWaitMs));
        const auto pGateway = application.gateways.GetAttributes(kGateway);
        QVERIFY(pGateway);
        QVERIFY(ConnectorTest::WaitFor(
            [&]() { return Utils::IsSameValue(pGateway->GetValue(GatewayItem::sName), QStringLiteral("HG-SIM")); },
            kWaitMs));
        QVERIFY(Utils::IsSameValue(pGateway->GetValue(GatewayItem::sRfChannel), 14u));
        QCOMPARE(pGateway->GetValue(GatewayItem::sSerialNumber).toUInt(), kGateway.toUInt());

        // The transmitter: its product values, the made-up RSSI of its gateway, a rising counter. (The
        // simulated product, 98, carries no name the application shows: its name is 0 characters long.)
        QVERIFY(ConnectorTest::WaitFor([&]() { return application.treeCounters.value(kTransmitter).size() >= 2; },
                                       kWaitMs));
        QCOMPARE(application.Value(Item::sProductId).toUInt(), 98u);
        // The gateway's stream comes in on its controller's read tick (a heartbeat keeps it there for a
        // tick or two).
        QVERIFY(ConnectorTest::WaitFor([&]() { return application.gateways.GetReadTick().GetConnectorCount() == 1; },
                                       kWaitMs));
        for (const QString &sKey :
             {Item::sProductId, Item::sFrequency, Item::sFrequencyMin, Item::sFrequencyMax, Item::sPaPowerCount,
              Item::sRfModemChannel, Item::sSleepWakeInterval, Item::sAudioMicGain})
            QVERIFY2(Utils::IsSameValue(application.Value(sKey), pSimulated->GetValue(sKey)),
                     qPrintable(sKey + QStringLiteral(": ") + application.Value(sKey).toString() + QStringLiteral(" / ")
                                + pSimulated->GetValue(sKey).toString()));
        QVERIFY(Utils::IsSameValue(application.Value(Item::sSleepWakeInterval), 1000u));
        const int rssi = application.Value(Item::sMaxRssi).toInt();
        QVERIFY2(rssi >= -30 && rssi <= -10, qPrintable(QString::number(rssi)));
        QCOMPARE(application.Value(Item::sMaxRssiGatewayId).toString(), kGateway);
        QVERIFY(application.InRange());
        const QList<uint> counters = application.treeCounters.value(kTransmitter);
        for (int i = 1; i < counters.size(); ++i)
            QCOMPARE(counters.at(i), counters.at(i - 1) + 1);
        QCOMPARE(application.Value(Item::sHeartbeatCounter).toUInt(), counters.last());

        // A setting: requested in the tree, carried to the simulated transmitter, confirmed by a later
        // heartbeat, which clears the request.
        const int gain = pSimulated->GetValue(Item::sAudioMicGain).toInt() == 12 ? 11 : 12;
        application.transmitters.RequestSetConfig(kTransmitter, {{Item::sAudioMicGain, gain}});
        // The request is recorded one pass of the event loop later (queued to the device), long before
        // a heartbeat could confirm it.
        QVERIFY(ConnectorTest::WaitFor(
            [&]() { return Utils::IsSameValue(application.Requested(Item::sAudioMicGain), gain); }, kWaitMs));
        QVERIFY(!Utils::IsSameValue(application.Value(Item::sAudioMicGain), gain));
        QVERIFY(ConnectorTest::WaitFor(
            [&]() { return Utils::IsSameValue(pSimulated->GetValue(Item::sAudioMicGain), gain); }, kWaitMs));
        QVERIFY(ConnectorTest::WaitFor(
            [&]() {
                return Utils::IsSameValue(application.Value(Item::sAudioMicGain), gain)
                       && !application.Requested(Item::sAudioMicGain).isValid();
            },
            kWaitMs));

        // The gateway off the network: gone at its next keep-alive; the transmitter stays, out of
        // range once its heartbeats have stayed away for the range time.
        QVERIFY(host.StopGateway(kGateway));
        QVERIFY(
            ConnectorTest::WaitFor([&]() { return !application.gateways.GetDeviceIds().contains(kGateway); }, kWaitMs));
        QCOMPARE(removed.size(), 1);
        QVERIFY(ConnectorTest::WaitFor([&]() { return application.OutOfRange(); }, kRangeWaitMs));
        QVERIFY(application.transmitters.GetDeviceIds().contains(kTransmitter));
        const uint lastBeforeStop = application.LastCounter();

        // Back on the network: both come back.
        QVERIFY(host.StartGateway(kGateway));
        QVERIFY(
            ConnectorTest::WaitFor([&]() { return application.gateways.GetDeviceIds().contains(kGateway); }, kWaitMs));
        QVERIFY(ConnectorTest::WaitFor(
            [&]() { return application.InRange() && application.LastCounter() > lastBeforeStop + 1; }, kWaitMs));
        const int rssiAgain = application.Value(Item::sMaxRssi).toInt();
        QVERIFY(rssiAgain >= -30 && rssiAgain <= -10);
        QCOMPARE(application.Value(Item::sMaxRssiGatewayId).toString(), kGateway);

        application.gateways.PrepareToQuit();
        application.transmitters.PrepareToQuit();
        host.Stop();
    }
};

QTEST_GUILESS_MAIN(TestZeltEndToEnd)
#include "tst_zelt_end_to_end.moc"
