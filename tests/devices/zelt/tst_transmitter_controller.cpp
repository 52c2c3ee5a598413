/*
 * Drives the transmitter controller from both sides: gateway relays go in and become devices, and
 * setting requests go in and come out as payloads for the gateways. A device is created some event
 * loop passes after its first relay, so the tests wait for it before they rely on direct delivery.
 * A setting for a group or for every transmitter yields its payload within the call, while one for
 * a single transmitter travels through that device's queue. Results are read from the device's
 * attribute tree and from signal spies on the controller.
 */
#include "devices/zelt/TransmitterController.h"

#include "devices/zelt/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"

#include "tests/support/MessageCatcher.h"
#include "tests/support/WireTestData.h"
#include "tests/support/ZeltTransmitterTestData.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Orvo;
using namespace TestSupport;
using namespace ZeltTest;
using Item = Orvo::Zelt::TransmitterDevice::Attributes::Item;
using namespace Orvo::Zelt::TransmitterDevicePayload;

namespace {

// Upper limit for waits on queued work. The waits end as soon as their condition holds, so the
// generous value costs time only when a test fails.
constexpr int kWaitMs = 10000;

// A controller as the transmitter store holds it, with the payloads it emits for the gateways.
struct Fixture
{
    // Has to stay the first member: the spies below take its address while they are initialised,
    // and they are destroyed before it because members go in reverse order.
    Controller<Zelt::TransmitterController> controller;
    QSignalSpy added{&controller, &DeviceController::DeviceAdded};
    QSignalSpy payloads{&controller, &DeviceController::DevicePayloadAvailable};
    QSignalSpy updates{&controller, &DeviceController::AttributesUpdated};

    // Product 3 and an RSSI of -60 stay fixed; a test varies the transmitter, the counter and the
    // gateway, which are what decide about devices, order and RSSI entries.
    void Relay(const QString &sTransmitterId, uint16_t counter, const QString &sGateway = QStringLiteral("G1"))
    {
        // The conversion of the device itself is used, so the id inside the frame fits the id the
        // relay is addressed to: "4660" becomes 0x1234.
        const uint16_t id = Zelt::TransmitterDevice::TransmitterIdFromDeviceId(sTransmitterId);
        controller.RequestSendDevicePayload(
            ZeltTest::Relay(sGateway, sTransmitterId, HeartbeatFrame(TypicalHeartbeat(3, counter), id), -60));
    }
    // A transmitter whose device the controller has created.
    bool Known(const QString &sTransmitterId, uint16_t counter = 10)
    {
        // This uses up the counter. A test that goes on relaying has to pass a higher one, such as
        // 11 after the default 10, or the device takes the relay for a copy.
        Relay(sTransmitterId, counter);
        // A timeout gives false instead of failing the test, which is why callers wrap the call in
        // QVERIFY.
        return QTest::qWaitFor([&]() { return controller.GetDeviceIds().contains(sTransmitterId); }, kWaitMs);
    }
    QVariant Value(const QString &sId, const QString &key) const
    {
        // The attributes are dereferenced unchecked, so the id has to belong to a device that has
        // been created already.
        return controller.GetAttributes(sId)->GetValue(key);
    }
    // The first index picks the emission, the second its argument. The index must be below the
    // number of recorded payloads, so the tests compare that count first.
    DevicePayload::Ptr_t Payload(int index) const { return payloads.at(index).at(0).value<DevicePayload::Ptr_t>(); }
};

} // namespace

// Slots that end in _data fill the rows for the slot of the same name. Each test builds its own
// controller, so no device is carried from one test or row to the next.
class TestTransmitterController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void familyAndSchema()
    {
        Controller<Zelt::TransmitterController> controller;
        QCOMPARE(controller.GetFamily(), QStringLiteral("zeltTransmitter"));
        const QSharedPointer<DeviceAttributes> pSchema = controller.GetDefaultAttributesMap();
        // The default map lists a transmitter's items without naming a family, although the
        // controller itself reports one.
        QVERIFY(pSchema->GetFamily().isEmpty());
        QVERIFY(pSchema->Contains(Item::sRssiList));
        QVERIFY(pSchema->Contains(Item::sHeartbeatCounter));
    }

    void theFirstRelayCreatesTheDevice()
    {
        Fixture fixture;
        fixture.Relay("4660", 10);
        // Creation is not finished when the relay call returns, so the signal has to be awaited
        // with the event loop running.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.added.count(), 1, kWaitMs);
        QCOMPARE(fixture.added.at(0).at(0).toString(), QStringLiteral("zeltTransmitter"));
        QCOMPARE(fixture.added.at(0).at(1).toString(), QStringLiteral("4660"));
        QCOMPARE(fixture.controller.GetDeviceIds(), QStringList{"4660"});
        // That relay waited for the new device and reached it as it joined, its update forwarded.
        QVERIFY(Utils::IsSameValue(fixture.Value("4660", Item::sHeartbeatCounter), 10u));
        // One gateway has relayed so far, hence one entry.
        QCOMPARE(fixture.controller.GetAttributes("4660")->GetIdsList(Item::sRssiList).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.updates.count() > 0, kWaitMs);
        QCOMPARE(fixture.updates.at(0).at(0).toString(), QStringLiteral("zeltTransmitter"));
        QCOMPARE(fixture.updates.at(0).at(1).toString(), QStringLiteral("4660"));

        // The next one goes straight to it.
        fixture.Relay("4660", 11);
        // Compared without any wait: for a device that exists, the relay must have been read
        // before the call returned.
        QVERIFY(Utils::IsSameValue(fixture.Value("4660", Item::sHeartbeatCounter), 11u));
    }

    // A known transmitter's update reaches the controller's listeners while its relay is read (the
    // transmitter store queues it), not one pass of the event loop later.
    void updatesOfAKnownTransmitterAreForwardedAtOnce()
    {
        Fixture fixture;
        QVERIFY(fixture.Known("4660"));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.updates.count() > 0, kWaitMs);
        // Delivers what the creation left in the event queue, so that the clear below removes it
        // and the count of 1 can come from the next relay alone.
        QCoreApplication::sendPostedEvents();
        fixture.updates.clear();
        fixture.Relay("4660", 11);
        // No event loop pass lies between the relay and this line; an update that was forwarded
        // through the queue would leave the count at 0.
        QCOMPARE(fixture.updates.count(), 1);
        QCOMPARE(fixture.updates.at(0).at(1).toString(), QStringLiteral("4660"));
        QVERIFY(AttributeItem::ItemView_t::Contains(fixture.updates.at(0).at(2).value<AttributeItem::ItemViewList_t>(),
                                                    Item::sHeartbeatCounter));
    }

    void relaysBeforeItsCreationMakeOneDeviceAndReachItInOrder()
    {
        // The event loop does not run between the three relays, so all of them arrive before
        // either device exists and have to be held.
        Fixture fixture;
        fixture.Relay("4660", 10);
        fixture.Relay("4660", 11, "G2");
        fixture.Relay("17", 1);
        QTRY_COMPARE_WITH_TIMEOUT(fixture.added.count(), 2, kWaitMs);
        // The order of the ids is not that of the relays: 4660 was heard first, yet "17" leads the
        // list.
        QCOMPARE(fixture.controller.GetDeviceIds(), (QStringList{"17", "4660"}));
        // Both relays reached the device, the later one last; both gateways heard it.
        QVERIFY(Utils::IsSameValue(fixture.Value("4660", Item::sHeartbeatCounter), 11u));
        QCOMPARE(fixture.controller.GetAttributes("4660")->GetIdsList(Item::sRssiList).size(), 2);
        QVERIFY(Utils::IsSameValue(fixture.Value("17", Item::sHeartbeatCounter), 1u));
        // Later relays go to the device.
        fixture.Relay("4660", 12);
        QVERIFY(Utils::IsSameValue(fixture.Value("4660", Item::sHeartbeatCounter), 12u));
    }

    void relaysHeldForOneTransmitterAreBounded()
    {
        Fixture fixture;
        // Five beyond the limit. A holder that refused newcomers instead of dropping the oldest
        // would end with the counter at the limit, not at nRelays.
        const int nRelays = Zelt::TransmitterController::s_nMaxHeldRelays + 5;
        // Counting starts at 1 because a new device does not accept a first heartbeat with counter
        // 0.
        for (int n = 1; n <= nRelays; ++n)
            fixture.Relay("4660", uint(n));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.added.count(), 1, kWaitMs);
        // The newest ones are kept: the last heartbeat is the one in the tree.
        QVERIFY(Utils::IsSameValue(fixture.Value("4660", Item::sHeartbeatCounter), uint(nRelays)));
    }

    void broadcastSettings_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QVariant>("expire");
        QTest::addColumn<int>("expectedExpire");
        QTest::newRow("every transmitter, 30 s") << "65535" << QVariant(30) << 30;
        // The invalid variant makes the test leave the expiry out of the request, so the
        // controller's default of 10 s has to show up.
        QTest::newRow("no expiry named: 10 s") << "65535" << QVariant() << 10;
        // The gateways' load message carries 8 bits.
        QTest::newRow("300 s is cut to 44") << "65535" << QVariant(300) << 44;
        // 65295 is 0xFF0F, the highest of the group ids.
        QTest::newRow("group 16") << "65295" << QVariant(5) << 5;
    }
    void broadcastSettings()
    {
        QFETCH(QString, deviceId);
        QFETCH(QVariant, expire);
        QFETCH(int, expectedExpire);
        Fixture fixture;
        // The session link id is a parameter of the request and not a setting: it ends up in the
        // frame's link id and adds no payload of its own.
        AttributeItem::ItemViewList_t views{{Item::sPowerMode, 2}, {Item::sSessionLinkId, 0x5A5A}};
        if (expire.isValid())
            views.append({Zelt::DevicePayload::Settings::sBroadcastExpireTime, expire});
        fixture.controller.RequestSetConfig(deviceId, views);
        // Read straight after the request, so a broadcast payload has to be emitted within the
        // call and not through a device's queue.
        QCOMPARE(fixture.payloads.count(), 1);
        const DevicePayload::Ptr_t pPayload = fixture.Payload(0);
        QCOMPARE(pPayload->type, int(Zelt::DevicePayload::Broadcast));
        QCOMPARE(pPayload->targetId, deviceId);
        QVERIFY(pPayload->destinationIds.isEmpty());
        // For the row with 300 s the low 8 bits remain: 300 - 256 = 44.
        QCOMPARE(pPayload->settings.value("broadcastExpireTime").toInt(), expectedExpire);
        const SentFrame frame = ReadFrame(pPayload->data);
        QCOMPARE(frame.command, PowerModeSet);
        QVERIFY(frame.fSecured);
        // The group id is the destination inside the frame as well as the target of the payload
        // around it.
        QCOMPARE(QString::number(frame.destinationId), deviceId);
        QCOMPARE(frame.linkId, uint16_t(0x5A5A));
        QCOMPARE(frame.payload, Hex("02"));
        // Only the transmitters that obey confirm it: no device exists or changes.
        QVERIFY(fixture.controller.GetDeviceIds().isEmpty());
    }

    void powerAndMuteInOneRequest()
    {
        Fixture fixture;
        // Each setting needs a frame with its own command, so the request splits into two
        // payloads, here in the order in which it lists them.
        fixture.controller.RequestSetConfig("65283", {{Item::sMuteMode, 1}, {Item::sPowerMode, 0}});
        QCOMPARE(fixture.payloads.count(), 2);
        QCOMPARE(ReadFrame(fixture.Payload(0)->data).command, MuteModeSet);
        QCOMPARE(ReadFrame(fixture.Payload(1)->data).command, PowerModeSet);
        // No session named: link id 0.
        QCOMPARE(ReadFrame(fixture.Payload(0)->data).linkId, uint16_t(0));
    }

    void stopBroadcastWinsOverTheSettings()
    {
        Fixture fixture;
        fixture.controller.RequestSetConfig("65281", {{Item::sMuteMode, 1}, {Item::sStopBroadcast, true}});
        // A single payload for two items: the mute mode is dropped, not sent before or after the
        // stop.
        QCOMPARE(fixture.payloads.count(), 1);
        const DevicePayload::Ptr_t pPayload = fixture.Payload(0);
        QCOMPARE(pPayload->type, int(Zelt::DevicePayload::StopBroadcast));
        QCOMPARE(pPayload->targetId, QStringLiteral("65281"));
        QVERIFY(pPayload->data.isEmpty());
    }

    void aGroupGetsOnlyPowerAndMuteModes()
    {
        Fixture fixture;
        ExpectLog(QtWarningMsg, "[WRN] Cannot broadcast update value for ZELT Transmitter attribute - name - 65280");
        // 65280 is 0xFF00, the first group id. The request therefore takes the broadcast route,
        // which has no frame for a name.
        fixture.controller.RequestSetConfig("65280", {{Item::sName, "Choir"}});
        QCOMPARE(fixture.payloads.count(), 0);
    }

    void unknownDevices_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::newRow("not in the map") << "1234";
        // Text that is no number converts to id 0, which is not a group id, so the request ends as
        // one for an unknown device.
        QTest::newRow("not a number: transmitter 0") << "abc";
    }
    void unknownDevices()
    {
        QFETCH(QString, deviceId);
        Fixture fixture;
        ExpectLog(QtDebugMsg, "[DBG] Cannot set config attribute for a unknown device id - " + deviceId);
        fixture.controller.RequestSetConfig(deviceId, {{Item::sPowerMode, 1}});
        QCOMPARE(fixture.payloads.count(), 0);
    }

    // The path form arrives at the same place.
    void pathFormForAGroup()
    {
        Fixture fixture;
        // The empty path addresses the top level of the tree, the same place as an item view
        // without a path.
        fixture.controller.RequestSetConfig("65535", {}, Item::sPowerMode, 1);
        QCOMPARE(fixture.payloads.count(), 1);
    }

    void oneTransmitterGetsItsSettingThroughItsDevice()
    {
        Fixture fixture;
        QVERIFY(fixture.Known("4660", 10));
        fixture.Relay("4660", 11); // now read: the device knows its product
        fixture.controller.RequestSetConfig("4660", {{Item::sPowerMode, 0}, {Item::sSessionLinkId, 0x0102}});
        // Queued to the device, forwarded queued by the controller.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.payloads.count(), 1, kWaitMs);
        const DevicePayload::Ptr_t pPayload = fixture.Payload(0);
        QCOMPARE(pPayload->type, int(Zelt::DevicePayload::Unicast));
        // Unlike a broadcast, the payload names the transmitter as its source and leaves the
        // target empty.
        QCOMPARE(pPayload->sourceId, QStringLiteral("4660"));
        QVERIFY(pPayload->destinationIds.isEmpty());
        const SentFrame frame = ReadFrame(pPayload->data);
        QCOMPARE(frame.command, PowerModeSet);
        QCOMPARE(frame.destinationId, uint16_t(4660));
    }

    void aRelayWithoutDestinationsReachesEveryTransmitter()
    {
        Fixture fixture;
        QVERIFY(fixture.Known("1", 10));
        QVERIFY(fixture.Known("2", 10));
        auto pRelay = ZeltTest::Relay("G1", QString(), HeartbeatFrame(TypicalHeartbeat(3, 20), 1), -60);
        // Cleared explicitly, so that the list is empty whatever the helper made of the empty id.
        pRelay->destinationIds.clear();
        fixture.controller.RequestSendDevicePayload(pRelay);
        // The frame carries transmitter id 1, yet device 2 takes the counter too: delivery follows
        // the destination list and not the id inside the frame.
        QVERIFY(Utils::IsSameValue(fixture.Value("1", Item::sHeartbeatCounter), 20u));
        QVERIFY(Utils::IsSameValue(fixture.Value("2", Item::sHeartbeatCounter), 20u));
        // The relay without destinations must not create a device either.
        QCOMPARE(fixture.controller.GetDeviceIds(), (QStringList{"1", "2"}));
    }

    // Transmitters never fail the keep-alive pass: a silent one keeps its device.
    void transmittersStayThroughTheKeepAlivePass()
    {
        Fixture fixture;
        QVERIFY(fixture.Known("4660"));
        fixture.controller.ValidateDevices();
        QCOMPARE(fixture.controller.GetDeviceIds(), QStringList{"4660"});
    }
};

// A core application without a GUI is enough, but it is needed: the queued creation and forwarding
// rely on its event loop.
QTEST_GUILESS_MAIN(TestTransmitterController)
#include "tst_transmitter_controller.moc"
