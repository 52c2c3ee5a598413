// The Zelt transmitters end to end: fake gateways on loopback TCP, the gateway controller and the
// transmitter controller wired to each other as the transmitter store wires them.

#include "devices/zelt/GatewayController.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/TcpSocketConnector.h"
#include "devices/zelt/TransmitterController.h"
#include "devices/zelt/TransmitterDevice.h"

#include "core/MapAttributeItem.h"
#include "lib/valuecompare/ValueCompare.h"

#include "tests/support/zelt/FakeZeltGateway.h"
#include "tests/support/ZeltTransmitterTestData.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Orvo;
using namespace ZeltTest;
using namespace Orvo::Zelt::GatewayDevicePayload;
using TestSupport::FakeZeltGateway;
using Item = Orvo::Zelt::TransmitterDevice::Attributes::Item;
using Limit = MapAttributeItem::Item::SubItem;
using ConnectorItem = Zelt::TcpSocketConnector::Attributes::Item;
using FrameCommand = Orvo::Zelt::TransmitterDevicePayload::CommandId_e;

namespace {

constexpr int kWaitMs = 15000;
const QString kTransmitter = QStringLiteral("4660"); // 0x1234

// What the gateway wrote into one transmitter load message: marker, expiry, frame.
struct Load
{
    int expireTime = -1;
    SentFrame frame;
};

Load ReadLoad(const FakeZeltGateway::Request &request)
{
    Load load;
    if (request.payload.size() >= 2) {
        load.expireTime = uint8_t(request.payload.at(1));
        load.frame = ReadFrame(request.payload.mid(2));
    }
    return load;
}

QList<Load> Loads(const FakeZeltGateway &fake)
{
    QList<Load> loads;
    for (const FakeZeltGateway::Request &request : fake.GetRequests()) {
        if (request.kind == FakeZeltGateway::Kind::ApplicationPacket
            && request.command == ApplicationMode::TransmitterLoadMessage)
            loads.append(ReadLoad(request));
    }
    return loads;
}

// The application commands the gateway was sent after its initialisation, in order.
QList<int> RadioCommands(const FakeZeltGateway &fake)
{
    QList<int> commands;
    for (const FakeZeltGateway::Request &request : fake.GetRequests()) {
        if (request.kind == FakeZeltGateway::Kind::ApplicationPacket
            && (request.command == ApplicationMode::TransmitterLoadMessage
                || request.command == ApplicationMode::TransmitterMessageKill))
            commands.append(request.command);
    }
    return commands;
}

// Both controllers as the transmitter store holds them, with fake gateways they know.
struct Stage
{
    Controller<Zelt::GatewayController> gateways;
    Controller<Zelt::TransmitterController> transmitters;
    QSignalSpy transmitterUpdates{&transmitters, &DeviceController::AttributesUpdated};
    std::vector<std::unique_ptr<FakeZeltGateway>> fakes;

    Stage()
    {
        // Every payload of one Zelt controller goes to the other.
        QObject::connect(
            &gateways, &DeviceController::DevicePayloadAvailable, &transmitters,
            [this](const DevicePayload::Ptr_t &pPayload) { transmitters.RequestSendDevicePayload(pPayload); });
        QObject::connect(&transmitters, &DeviceController::DevicePayloadAvailable, &gateways,
                         [this](const DevicePayload::Ptr_t &pPayload) { gateways.RequestSendDevicePayload(pPayload); });
    }

    // A gateway with that serial number found (as its discovery reply would make it) and initialised.
    FakeZeltGateway *AddGateway(uint16_t serialNumber, uint8_t rfChannel)
    {
        fakes.push_back(std::make_unique<FakeZeltGateway>());
        FakeZeltGateway *pFake = fakes.back().get();
        pFake->SetSerialNumber(serialNumber);
        pFake->SetFirmwareVersion(1, 10, 4);
        FakeZeltGateway::Config_t config = pFake->GetConfig();
        config.rfChannel = rfChannel;
        pFake->SetConfig(config);
        if (!pFake->ListenTcp())
            return nullptr;
        auto pConnector = QSharedPointer<Zelt::TcpSocketConnector>::create(QStringLiteral("tcp-%1").arg(serialNumber));
        pConnector->SetValues({{ConnectorItem::sIp, pFake->GetTcpAddress().toString()},
                               {ConnectorItem::sPort, uint(pFake->GetTcpPort())}});
        gateways.OnConnectorFound(pConnector, ExternalDevicePayload::Ptr_t::create());
        const QString sId = QString::number(serialNumber);
        if (!QTest::qWaitFor([&]() { return gateways.GetDeviceIds().contains(sId); }, kWaitMs))
            return nullptr;
        pFake->ClearRequests();
        return pFake;
    }

    // The gateway hears a heartbeat of the transmitter.
    static void Hear(FakeZeltGateway &fake, const Heartbeat_t &heartbeat, int8_t rssi, bool fSecured = false,
                     uint16_t linkId = 0)
    {
        const QByteArray frame = HeartbeatFrame(heartbeat, 0x1234, linkId, fSecured);
        fake.Send(Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, 1, rssi));
    }

    QVariant Value(const QString &key) const { return transmitters.GetAttributes(kTransmitter)->GetValue(key); }
    bool WaitForValue(const QString &key, const QVariant &value)
    {
        return QTest::qWaitFor(
            [&]() {
                return transmitters.GetDeviceIds().contains(kTransmitter) && Utils::IsSameValue(Value(key), value);
            },
            kWaitMs);
    }
    int HeartbeatUpdates() const
    {
        int count = 0;
        for (const QList<QVariant> &arguments : transmitterUpdates) {
            const auto views = arguments.at(2).value<AttributeItem::ItemViewList_t>();
            count += (!views.isEmpty() && views.last().item == Item::sRssiList) ? 1 : 0;
        }
        return count;
    }
};

} // namespace

class TestTransmittersThroughGateways : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heardThroughOneGateway()
    {
        Stage stage;
        FakeZeltGateway *pGateway = stage.AddGateway(77, 11);
        QVERIFY(pGateway);

        // The first heartbeat makes the transmitter known and reaches its device once it is made; the
        // second one goes straight to it.
        Stage::Hear(*pGateway, TypicalHeartbeat(3, 10), -55, true, 0x0777);
        QTRY_VERIFY_WITH_TIMEOUT(stage.transmitters.GetDeviceIds().contains(kTransmitter), kWaitMs);
        QVERIFY(stage.WaitForValue(Item::sHeartbeatCounter, 10u));
        QTRY_COMPARE_WITH_TIMEOUT(stage.HeartbeatUpdates(), 1, kWaitMs);
        Stage::Hear(*pGateway, TypicalHeartbeat(3, 11), -55, true, 0x0777);
        QVERIFY(stage.WaitForValue(Item::sHeartbeatCounter, 11u));
        QVERIFY(stage.WaitForValue(Item::sMaxRssiGatewayId, "77"));
        QVERIFY(Utils::IsSameValue(stage.Value(Item::sMaxRssi), -55));
        // The gateway's own RF channel came with the relay.
        QVERIFY(Utils::IsSameValue(stage.Value(Item::sMaxRssiGatewayRfChannel), 11u));
        QVERIFY(Utils::IsSameValue(stage.Value(Item::sName), "Lead vocal"));
        QVERIFY(Utils::IsSameValue(stage.Value(Item::sLinkId), 0x0777u));
        QTRY_COMPARE_WITH_TIMEOUT(stage.HeartbeatUpdates(), 2, kWaitMs);

        // A setting for the transmitter goes out as a load message with the unicast expiry.
        stage.transmitters.RequestSetConfig(kTransmitter, {{Item::sPowerMode, 0}, {Item::sSessionLinkId, 0x0101}});
        QTRY_COMPARE_WITH_TIMEOUT(Loads(*pGateway).size(), 1, kWaitMs);
        const Load load = Loads(*pGateway).first();
        QCOMPARE(load.expireTime, 30);
        QVERIFY(load.frame.fParsed);
        QCOMPARE(load.frame.command, FrameCommand::PowerModeSet);
        QCOMPARE(load.frame.destinationId, uint16_t(0x1234));
        QVERIFY(load.frame.fSecured);
        QCOMPARE(load.frame.linkId, uint16_t(0x0101));
        QCOMPARE(load.frame.payload, QByteArray(1, '\0'));
        QVERIFY(Utils::IsSameValue(
            stage.transmitters.GetAttributes(kTransmitter)->GetSubItemValue(Item::sPowerMode, Limit::sRequestedValue),
            0u));

        // The transmitter obeys: its next heartbeat confirms the request.
        Heartbeat_t obeyed = TypicalHeartbeat(3, 12);
        obeyed.statusBits &= ~uint8_t(0x03);
        Stage::Hear(*pGateway, obeyed, -55, true, 0x0777);
        QVERIFY(stage.WaitForValue(Item::sPowerMode, 0u));
        QVERIFY(!stage.transmitters.GetAttributes(kTransmitter)
                     ->GetSubItemValue(Item::sPowerMode, Limit::sRequestedValue)
                     .isValid());
    }

    void heardThroughTwoGateways()
    {
        Stage stage;
        FakeZeltGateway *pNear = stage.AddGateway(77, 11);
        FakeZeltGateway *pFar = stage.AddGateway(88, 3);
        QVERIFY(pNear && pFar);
        Stage::Hear(*pFar, TypicalHeartbeat(3, 10), -80);
        QTRY_VERIFY_WITH_TIMEOUT(stage.transmitters.GetDeviceIds().contains(kTransmitter), kWaitMs);
        QVERIFY(stage.WaitForValue(Item::sHeartbeatCounter, 10u));
        QTRY_COMPARE_WITH_TIMEOUT(stage.HeartbeatUpdates(), 1, kWaitMs);

        // Both hear the same heartbeat: one update of the transmitter, two RSSI entries.
        Stage::Hear(*pFar, TypicalHeartbeat(3, 11), -80);
        QVERIFY(stage.WaitForValue(Item::sHeartbeatCounter, 11u));
        Stage::Hear(*pNear, TypicalHeartbeat(3, 11), -40);
        QVERIFY(stage.WaitForValue(Item::sMaxRssiGatewayId, "77"));
        QVERIFY(Utils::IsSameValue(stage.Value(Item::sMaxRssi), -40));
        QVERIFY(Utils::IsSameValue(stage.Value(Item::sMaxRssiGatewayRfChannel), 11u));
        QCOMPARE(stage.transmitters.GetAttributes(kTransmitter)->GetIdsList(Item::sRssiList),
                 (QStringList{"88", "77"}));
        QCOMPARE(stage.HeartbeatUpdates(), 2);

        // A frame for the transmitter goes to every gateway; the link id frame names the best one's channel.
        stage.transmitters.RequestSetConfig(kTransmitter, {{Item::sLinkId, 0x4242}});
        QTRY_COMPARE_WITH_TIMEOUT(Loads(*pNear).size(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(Loads(*pFar).size(), 1, kWaitMs);
        QCOMPARE(Loads(*pNear).first().frame.command, FrameCommand::LinkIdSet);
        QCOMPARE(Loads(*pNear).first().frame.payload.toHex(' '), QByteArray("42 42 0b"));
        QCOMPARE(Loads(*pFar).first().frame.payload, Loads(*pNear).first().frame.payload);
    }

    void broadcastAndStop()
    {
        Stage stage;
        FakeZeltGateway *pGateway = stage.AddGateway(77, 11);
        QVERIFY(pGateway);

        // A broadcast replaces the one in progress: kill, then load with the request's expiry.
        stage.transmitters.RequestSetConfig(
            "65535", {{Item::sMuteMode, 1}, {Zelt::DevicePayload::Settings::sBroadcastExpireTime, 20}});
        QTRY_COMPARE_WITH_TIMEOUT(
            RadioCommands(*pGateway),
            (QList<int>{ApplicationMode::TransmitterMessageKill, ApplicationMode::TransmitterLoadMessage}), kWaitMs);
        const Load load = Loads(*pGateway).first();
        QCOMPARE(load.expireTime, 20);
        QCOMPARE(load.frame.command, FrameCommand::MuteModeSet);
        QCOMPARE(load.frame.destinationId, uint16_t(0xFFFF));
        QCOMPARE(load.frame.transactionId, uint16_t(0xFFFF));
        QVERIFY(load.frame.fSecured);
        // Nothing of it is a transmitter device.
        QVERIFY(stage.transmitters.GetDeviceIds().isEmpty());

        // Stopping wins over the settings of the same request.
        stage.transmitters.RequestSetConfig("65535", {{Item::sStopBroadcast, true}, {Item::sMuteMode, 0}});
        QTRY_COMPARE_WITH_TIMEOUT(RadioCommands(*pGateway).size(), 3, kWaitMs);
        QCOMPARE(RadioCommands(*pGateway).last(), int(ApplicationMode::TransmitterMessageKill));
        QCOMPARE(Loads(*pGateway).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTransmittersThroughGateways)
#include "tst_transmitters_through_gateways.moc"
