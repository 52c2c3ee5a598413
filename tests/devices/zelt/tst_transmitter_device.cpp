/*
 * Tests one transmitter device on its own, without a controller around it. Gateway relays are read
 * within the call, whereas settings and commands are queued to the device and have to be flushed
 * before their payloads can be checked. Much of the behaviour hangs on three pieces of state: the
 * last accepted heartbeat counter, which separates new heartbeats from copies; the RSSI list with
 * one entry per gateway, from which the best reading is derived; and the range expiry, which every
 * readable heartbeat or copy restarts. Time is controlled either through a replaced clock or
 * through short range intervals.
 */
#include "devices/zelt/TransmitterDevice.h"

#include "core/MapAttributeItem.h"
#include "core/ModelUtils.h"
#include "core/QSListModel.h"
#include "devices/DeviceAttributes.h"
#include "devices/zelt/RangeExpiryQueue.h"
#include "lib/valuecompare/ValueCompare.h"

#include "tests/support/MessageCatcher.h"
#include "tests/support/WireTestData.h"
#include "tests/support/ZeltTransmitterTestData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace Orvo;
using namespace TestSupport;
using namespace ZeltTest;
using ZeltTransmitter = Orvo::Zelt::TransmitterDevice;
using Item = ZeltTransmitter::Attributes::Item;
using Limit = MapAttributeItem::Item::SubItem;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using namespace Orvo::Zelt::TransmitterDevicePayload;

namespace {

const QString kId = QStringLiteral("4660"); // 0x1234

// A transmitter device as the controller makes it, with what it emits.
struct Transmitter
{
    // The connector's id becomes the device's id. The spies are attached before any relay, so they
    // record everything the device emits from its first heartbeat on.
    explicit Transmitter(const QString &sId = kId)
        : pDevice(QSharedPointer<ZeltTransmitter>::create(QSharedPointer<DummyConnector>::create(sId))),
          payloads(pDevice.data(), &Device::DevicePayloadAvailable),
          updates(pDevice.data(), &Device::AttributesUpdated)
    {}

    // A relay of a gateway; read at once (the caller runs on the device's thread).
    void Relay(const Heartbeat_t &heartbeat, const QString &sGateway = QStringLiteral("G1"), int8_t rssi = -60,
               uint rfChannel = 5, bool fSecured = false, uint16_t linkId = 0)
    {
        // The id is asked from the device at each call, so frames follow a test that rewrites the
        // id in the tree.
        RelayFrame(HeartbeatFrame(heartbeat, TransmitterIdFromDevice(), linkId, fSecured), sGateway, rssi, rfChannel);
    }
    // Takes the finished frame, which lets tests send damaged, shortened or lengthened ones
    // through the same path as good heartbeats.
    void RelayFrame(const QByteArray &frame, const QString &sGateway = QStringLiteral("G1"), int8_t rssi = -60,
                    uint rfChannel = 5)
    {
        pDevice->RequestSendDevicePayload(ZeltTest::Relay(sGateway, pDevice->GetId(), frame, rssi, rfChannel));
    }
    // Ids that are no number give 0 here, so a test that relays needs a decimal id.
    uint16_t TransmitterIdFromDevice() const { return ZeltTransmitter::TransmitterIdFromDeviceId(pDevice->GetId()); }

    // Runs a configuration or command request (queued to the device) to its end.
    void Configure(const ItemViewList_t &views)
    {
        // This call only queues the request. Nothing has been sent or written when it returns.
        pDevice->RequestSetConfig(views);
        // Queued calls arrive as MetaCall events. Sending just those, and just to this device,
        // runs the request to its end without letting timers run in between.
        QCoreApplication::sendPostedEvents(pDevice.data(), QEvent::MetaCall);
    }
    void Command(const ItemViewList_t &views)
    {
        pDevice->RequestSendCommand(views);
        // Commands are queued like settings, so without this flush a payload count would be read
        // too early.
        QCoreApplication::sendPostedEvents(pDevice.data(), QEvent::MetaCall);
    }

    // The emissions of accepted heartbeats (each ends with the RSSI list).
    int HeartbeatUpdates() const
    {
        // Counts by the shape of the emission: the separate update of the best reading does not
        // end with the RSSI list and so stays out, as do updates from settings.
        int count = 0;
        for (const QList<QVariant> &arguments : updates) {
            // The signal's arguments are the family, the id and the list of changed items, in this
            // order.
            const auto views = arguments.at(2).value<ItemViewList_t>();
            // The test for an empty list has to come first, since last() may not be called on one.
            count += (!views.isEmpty() && views.last().item == Item::sRssiList) ? 1 : 0;
        }
        return count;
    }
    QVariant Value(const QString &key) const { return pDevice->GetAttributes()->GetValue(key); }
    QVariant RssiValue(const QString &sGateway, const QString &key) const
    {
        // The path selects the list and, within it, the entry that has the gateway's id; the key
        // is then looked up in that entry.
        return pDevice->GetAttributes()->GetValue({{Item::sRssiList, sGateway}}, key);
    }
    QStringList RssiGateways() const { return pDevice->GetAttributes()->GetIdsList(Item::sRssiList); }
    DevicePayload::Ptr_t Payload(int index) const { return payloads.at(index).at(0).value<DevicePayload::Ptr_t>(); }
    // The time left is -1 when nothing is queued. A value of 0 still means an entry that is due
    // but has not run yet.
    bool RangeQueued() const { return pDevice->RangeTimeLeftMs() >= 0; }

    // Declared before the spies because members are initialised in this order and both spies need
    // the device's address.
    QSharedPointer<ZeltTransmitter> pDevice;
    QSignalSpy payloads;
    QSignalSpy updates;
};

// The failure text shows the expression and the value found. QVERIFY2 returns from the enclosing
// function, so the macro has to stand in the test slot itself to end the test.
#define COMPARE_VALUE(actual, expected)                                                                                \
    QVERIFY2(Utils::IsSameValue((actual), QVariant(expected)),                                                         \
             qPrintable(QStringLiteral("%1 is %2").arg(#actual, QVariant(actual).toString())))

} // namespace

// Every test creates its own device, so counters, RSSI lists and range entries start fresh. The
// transaction ids are the exception: their counter is shared by the whole process.
class TestTransmitterDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identity()
    {
        Transmitter transmitter;
        QCOMPARE(transmitter.pDevice->GetId(), kId);
        QCOMPARE(transmitter.pDevice->GetFamily(), QStringLiteral("zeltTransmitter"));
        QCOMPARE(transmitter.pDevice->GetConnectorId(), kId);
        QCOMPARE(transmitter.pDevice->GetConnectorProtocol(), QStringLiteral("dummy"));
        QVERIFY(transmitter.pDevice->Init());
        QVERIFY(transmitter.pDevice->IsConnected());
        QVERIFY(!transmitter.pDevice->IsUpdateable());
        // The default of 10 s, which tests shorten when they have to see the flags fall.
        QCOMPARE(transmitter.pDevice->RangeIntervalMs(), 10000);
        // The range entry is created by a heartbeat, not by the device's construction or Init.
        QVERIFY(!transmitter.RangeQueued());
    }

    // A heartbeat's update names the family and the id that the tree holds then, also after other code
    // wrote them.
    void heartbeatUpdatesNameTheTreesFamilyAndId()
    {
        Transmitter transmitter;
        transmitter.Relay(TypicalHeartbeat(3, 10));
        // Two relays without an event loop pass between or after them: the queued update of the
        // best reading has not arrived, so the count of 2 covers just the heartbeats' direct
        // updates.
        transmitter.Relay(TypicalHeartbeat(3, 11));
        QCOMPARE(transmitter.updates.size(), 2);
        QCOMPARE(transmitter.updates.last().at(0).toString(), QStringLiteral("zeltTransmitter"));
        QCOMPARE(transmitter.updates.last().at(1).toString(), kId);

        const QString sOtherId = QStringLiteral("4321");
        // Stands for another writer of the same tree. A device that kept the family and id from
        // its construction would go on reporting the old ones.
        transmitter.pDevice->GetAttributes()->SetValues(
            {{DeviceAttributes::Item::sFamily, QStringLiteral("otherFamily")}, {MapAttributeItem::Item::sId, sOtherId}},
            false);
        // Leaves room for the one update that the next relay causes, so that size and content can
        // be checked without older entries.
        transmitter.updates.clear();
        transmitter.Relay(TypicalHeartbeat(3, 12));
        QCOMPARE(transmitter.pDevice->GetId(), sOtherId);
        QCOMPARE(transmitter.updates.size(), 1);
        QCOMPARE(transmitter.updates.last().at(0).toString(), QStringLiteral("otherFamily"));
        QCOMPARE(transmitter.updates.last().at(1).toString(), sOtherId);
    }

    void broadcastGroupIds_data()
    {
        // The rows probe both edges: 0xFF00 to 0xFF0F are sixteen group ids, 0xFFFF counts as
        // well, and the neighbours 0xFEFF and 0xFF10 do not.
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("group");
        QTest::newRow("first group") << 0xFF00 << true;
        QTest::newRow("last group") << 0xFF0F << true;
        QTest::newRow("every transmitter") << 0xFFFF << true;
        QTest::newRow("below the groups") << 0xFEFF << false;
        QTest::newRow("above the groups") << 0xFF10 << false;
        QTest::newRow("0") << 0 << false;
    }
    void broadcastGroupIds()
    {
        QFETCH(int, id);
        QFETCH(bool, group);
        QCOMPARE(ZeltTransmitter::IsBroadcastGroupId(uint16_t(id)), group);
    }

    void transmitterIdFromDeviceId_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<int>("id");
        QTest::newRow("decimal") << "4660" << 0x1234;
        QTest::newRow("broadcast") << "65535" << 0xFFFF;
        // 70000 is 0x11170, of which 0x1170 or 4464 remains.
        QTest::newRow("above 16 bits: low bits") << "70000" << (70000 & 0xFFFF);
        // This is 2 to the power of 32, one beyond what 32 bits hold; its low 16 bits are 0 too.
        QTest::newRow("above 32 bits") << "4294967296" << 0;
        QTest::newRow("not a number") << "abc" << 0;
        // Cutting -1 to 16 bits would give 0xFFFF, the id of every transmitter. A bad device id
        // must give 0 instead, so that it cannot turn into a broadcast.
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void transmitterIdFromDeviceId()
    {
        QFETCH(QString, deviceId);
        QFETCH(int, id);
        QCOMPARE(int(ZeltTransmitter::TransmitterIdFromDeviceId(deviceId)), id);
    }

    void transactionIdsSkipTheGroupIds()
    {
        // Where the counter stands depends on the tests that ran before, so the test first drives
        // it to a known value.
        Transmitter transmitter;
        // Run the process-wide counter up to 0xFEFF; it never takes a group or broadcast id.
        uint16_t id = transmitter.pDevice->GetNextTransactionId();
        // At most 65536 steps, as many as a 16-bit counter has values. If 0xFEFF never came up,
        // the loop would end and the comparison below would fail instead of the test hanging.
        for (int i = 0; i < 0x10000 && id != 0xFEFF; ++i) {
            id = transmitter.pDevice->GetNextTransactionId();
            QVERIFY(id < 0xFF00);
        }
        QCOMPARE(id, uint16_t(0xFEFF));
        // After 0xFEFF the counter goes on at 0 and not at 0xFF00.
        QCOMPARE(transmitter.pDevice->GetNextTransactionId(), uint16_t(0));
        // Shared by every transmitter device.
        Transmitter other(QStringLiteral("7"));
        // The second device continues where the first one stopped, and the first then gets 2, not
        // 1. Separate counters would hand out the same id twice.
        QCOMPARE(other.pDevice->GetNextTransactionId(), uint16_t(1));
        QCOMPARE(transmitter.pDevice->GetNextTransactionId(), uint16_t(2));
    }

    // ---- Relays and heartbeats ----

    void heartbeatCounters_data()
    {
        // A counter equal to the last accepted one, or up to two below it, is a copy that came
        // late; three or more below it means that the transmitter restarted. After 11 a 9 is
        // dropped, while after 10 a 7 is accepted.
        QTest::addColumn<QList<int>>("counters");
        QTest::addColumn<QList<bool>>("accepted");
        QTest::newRow("a late copy two below") << QList<int>{10, 11, 9} << QList<bool>{true, true, false};
        QTest::newRow("one below") << QList<int>{10, 11, 10} << QList<bool>{true, true, false};
        QTest::newRow("three below: a restart") << QList<int>{10, 7} << QList<bool>{true, true};
        QTest::newRow("ten below") << QList<int>{100, 90} << QList<bool>{true, true};
        // 65535 is followed by 0. A plain test for a greater number would take every heartbeat
        // after the wrap for an old one.
        QTest::newRow("wrap") << QList<int>{65534, 65535, 0, 1} << QList<bool>{true, true, true, true};
        QTest::newRow("the same counter twice") << QList<int>{5, 5} << QList<bool>{true, false};
        // A new device behaves as if it had already seen counter 0: a first 0 is a repeat, while 1
        // or 2 is news.
        QTest::newRow("a new device's counter 0") << QList<int>{0, 1} << QList<bool>{false, true};
        QTest::newRow("a new device's counter 2") << QList<int>{2} << QList<bool>{true};
    }
    void heartbeatCounters()
    {
        QFETCH(QList<int>, counters);
        QFETCH(QList<bool>, accepted);
        Transmitter transmitter;
        int expectedUpdates = 0;
        // Starts invalid because the counter attribute has no value until a heartbeat is accepted;
        // the row that begins with a rejected 0 relies on this.
        QVariant lastAccepted;
        for (int i = 0; i < counters.size(); ++i) {
            transmitter.Relay(TypicalHeartbeat(3, uint16_t(counters.at(i))));
            if (accepted.at(i)) {
                ++expectedUpdates;
                lastAccepted = uint(counters.at(i));
            }
            // Checked after each relay, not at the end, so that a wrong drop cannot be balanced by
            // a wrong acceptance later in the row.
            QCOMPARE(transmitter.HeartbeatUpdates(), expectedUpdates);
            QVERIFY(Utils::IsSameValue(transmitter.Value(Item::sHeartbeatCounter), lastAccepted));
        }
    }

    void twoGatewaysRelayTheSameHeartbeat()
    {
        Transmitter transmitter;
        transmitter.Relay(TypicalHeartbeat(3, 10), "G1", -70, 3);
        // The counter is unchanged, so this is a copy: it brings no second heartbeat update, but
        // its RSSI and channel are still recorded for G2.
        transmitter.Relay(TypicalHeartbeat(3, 10), "G2", -50, 8);
        QCOMPARE(transmitter.HeartbeatUpdates(), 1);
        QCOMPARE(transmitter.RssiGateways(), (QStringList{"G1", "G2"}));
        COMPARE_VALUE(transmitter.RssiValue("G1", Item::RssiMap::sRssi), -70);
        COMPARE_VALUE(transmitter.RssiValue("G2", Item::RssiMap::sRssi), -50);
        COMPARE_VALUE(transmitter.RssiValue("G2", Item::RssiMap::sRfChannel), 8u);
        QVERIFY(transmitter.RssiValue("G2", Item::RssiMap::sTimestamp).toDateTime().isValid());

        // The heartbeat's update ends with the RSSI list as it stood then (one gateway).
        const auto views = transmitter.updates.at(0).at(2).value<ItemViewList_t>();
        QCOMPARE(views.last().item, Item::sRssiList);
        // The copy through G2 came after this update was emitted. The recorded list must be a
        // snapshot that later relays do not alter.
        QCOMPARE(views.last().value.toList().size(), 1);
        QCOMPARE(transmitter.updates.at(0).at(0).toString(), QStringLiteral("zeltTransmitter"));
        QCOMPARE(transmitter.updates.at(0).at(1).toString(), kId);

        // The summary is written with emitting: it reaches the device's signal one loop pass later.
        QTRY_VERIFY(transmitter.updates.count() > 1);
        // -50 is louder than -70, so the copy alone moved the best reading from G1 to G2.
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssi), -50);
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayId), "G2");
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayRfChannel), 8u);
    }

    // A transmitter row as the transmitter store keeps it: every relay changes it with one dataChanged
    // at most, whose roles are exactly the attributes that the relay changed (and "rssiList" with every
    // accepted heartbeat); a heartbeat that also changes the best reading is one update, not two.
    void oneRowUpdatePerRelay()
    {
        struct Relay_t
        {
            const char *szGateway;
            int8_t rssi;
            uint16_t counter;
            // Decides whether the RSSI list is expected among the changed roles, and whether the
            // row's list may lag behind the tree's.
            bool fAccepted;
        };
        const Relay_t relays[] = {
            {"G1", -70, 10, true},  // the first heartbeat, and the first best reading
            {"G1", -55, 11, true},  // a heartbeat and a better reading
            {"G1", -55, 12, true},  // a heartbeat, the same reading
            {"G2", -40, 12, false}, // a copy through a better gateway: the best reading alone
            {"G2", -40, 12, false}, // the same copy again: nothing the row shows
            {"G1", -90, 13, true},  // a heartbeat through the worse gateway
            {"G2", -30, 14, true},  // a heartbeat through the better one, better still
        };
        Transmitter transmitter;
        // The model finds its row by this key, built from the family and the id.
        const QString uuid = QStringLiteral("zeltTransmitter::") + kId;
        QSListModel model(QStringLiteral("modelUuid"), nullptr);
        // The row starts as the tree stands now, so any later difference between them comes from
        // an update that was lost or wrong.
        QVariantMap row = transmitter.pDevice->GetAttributes()->GetMap();
        row.insert(QStringLiteral("modelUuid"), uuid);
        model.append(row);
        // The model is the context object, so the connection ends with it. The check inside the
        // lambda marks the test as failed but returns from the lambda alone.
        connect(transmitter.pDevice.data(), &Device::AttributesUpdated, &model,
                [&](const QString &, const QString &, const ItemViewList_t &views) {
                    QVERIFY(Utils::SetModelValue(&model, uuid, views));
                });
        // Created after the row was appended, so the spy sees just the changes that relays make.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        int nRelay = 0;
        for (const Relay_t &relay : relays) {
            const QString sRelay = QString::number(nRelay++);
            // The expected roles are worked out from the tree before and after the relay, not
            // listed by hand, so the test holds for whatever attributes a heartbeat carries.
            const QVariantMap before = transmitter.pDevice->GetAttributes()->GetMap();
            changed.clear();
            transmitter.Relay(TypicalHeartbeat(3, relay.counter), QString::fromLatin1(relay.szGateway), relay.rssi);
            // Queued emissions have to arrive before the count is taken. One that came later would
            // be counted for the next relay and hide a second row update of this one.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents();
            const QVariantMap after = transmitter.pDevice->GetAttributes()->GetMap();

            QStringList expected;
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                // The RSSI list is left out of the comparison because a difference in the tree
                // does not decide about it: a copy changes the tree's list without publishing it,
                // and an accepted heartbeat publishes it even unchanged.
                if (!Utils::IsSameValue(it.value(), before.value(it.key())) && it.key() != Item::sRssiList)
                    expected << it.key();
            }
            if (relay.fAccepted)
                expected << Item::sRssiList;
            expected.sort();
            // The fifth relay repeats the fourth exactly and must not touch the row at all.
            QVERIFY2(changed.count() == (expected.isEmpty() ? 0 : 1), qPrintable(sRelay));
            if (!expected.isEmpty()) {
                QStringList roles;
                // The third argument of dataChanged holds the roles. They are turned into names
                // and sorted, since their order carries no meaning here.
                for (const int role : changed.first().at(2).value<QList<int>>())
                    roles << model.getRoleName(role);
                roles.sort();
                QCOMPARE(roles, expected);
            }
            // The row shows the tree (its RSSI list as the last accepted heartbeat published it).
            QVariantMap shown = model.get(0);
            shown.remove(QStringLiteral("modelUuid"));
            QVariantMap expectedRow = after;
            // The tree's list already has the copy's reading while the row still shows the last
            // published one, so the shown list is taken over and the comparison covers the other
            // attributes.
            if (!relay.fAccepted)
                expectedRow.insert(Item::sRssiList, shown.value(Item::sRssiList));
            QVERIFY2(Utils::IsSameValue(shown, expectedRow), qPrintable(sRelay));
        }
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssi), -30);
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayId), "G2");
        QCOMPARE(model.get(0).value(Item::sRssiList).toList().size(), 2);
    }

    void bestRssi_data()
    {
        QTest::addColumn<QStringList>("gateways");
        QTest::addColumn<QList<int>>("rssis");
        QTest::addColumn<int>("best");
        QTest::addColumn<QString>("bestGateway");
        QTest::addColumn<int>("bestChannel");
        QTest::newRow("B is louder") << QStringList{"A", "B"} << QList<int>{-60, -45} << -45 << "B" << 2;
        QTest::newRow("A is louder") << QStringList{"A", "B"} << QList<int>{-40, -45} << -40 << "A" << 1;
        // A later gateway has to be louder, not just as loud, to take over. Otherwise two equal
        // gateways would swap places with every relay.
        QTest::newRow("a tie keeps the earlier") << QStringList{"A", "B"} << QList<int>{-50, -50} << -50 << "A" << 1;
        // -128 is both the lowest reading and the value that stands for none, so no gateway is
        // above it: the id stays empty and the channel 0.
        QTest::newRow("nobody above -128") << QStringList{"A", "B"} << QList<int>{-128, -128} << -128 << "" << 0;
        // Readings are compared as signed numbers, so 5 beats -30 and -80.
        QTest::newRow("a positive reading") << QStringList{"A", "B", "C"} << QList<int>{-30, 5, -80} << 5 << "B" << 2;
    }
    void bestRssi()
    {
        QFETCH(QStringList, gateways);
        QFETCH(QList<int>, rssis);
        QFETCH(int, best);
        QFETCH(QString, bestGateway);
        QFETCH(int, bestChannel);
        Transmitter transmitter;
        // All relays carry counter 10: the first is the heartbeat and the rest are copies, which
        // must count for the best reading too. Channels run from 1, so A has 1 and B has 2.
        for (int i = 0; i < gateways.size(); ++i)
            transmitter.Relay(TypicalHeartbeat(3, 10), gateways.at(i), int8_t(rssis.at(i)), uint(i + 1));
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssi), best);
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayId), bestGateway);
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayRfChannel), uint(bestChannel));
    }

    // The same best reading again is written again when another writer changed its attributes since,
    // and not otherwise.
    void theBestReadingFollowsOtherWrites()
    {
        Transmitter transmitter;
        transmitter.Relay(TypicalHeartbeat(3, 10), "A", -60, 1);
        // The second identical relay lets the reading settle before the revision is noted.
        transmitter.Relay(TypicalHeartbeat(3, 11), "A", -60, 1);
        QCOMPARE(transmitter.Value(Item::sMaxRssi).toInt(), -60);
        // A revision that stays the same shows that nothing was written, which the value alone
        // cannot show, because writing -60 over -60 looks alike.
        const quint64 nRevision = transmitter.pDevice->GetAttributes()->FindMapItem(Item::sMaxRssi)->GetRevision();
        transmitter.Relay(TypicalHeartbeat(3, 12), "A", -60, 1);
        QCOMPARE(transmitter.pDevice->GetAttributes()->FindMapItem(Item::sMaxRssi)->GetRevision(), nRevision);

        // Each round disturbs one of the three attributes. A device that compared the new reading
        // with just its own remembered one would leave the foreign value standing.
        for (const QString *pItem : {&Item::sMaxRssi, &Item::sMaxRssiGatewayId, &Item::sMaxRssiGatewayRfChannel}) {
            // The gateway id takes a text and the other two a number; both differ from what the
            // device has to restore.
            const QVariant other = pItem == &Item::sMaxRssiGatewayId ? QVariant(QStringLiteral("X")) : QVariant(7);
            transmitter.pDevice->GetAttributes()->SetValues({{*pItem, other}}, false);
            // From the second round on, counter 13 lies one below the 14 of the round before and
            // is a copy. The best reading has to be restored by copies as well.
            transmitter.Relay(TypicalHeartbeat(3, 13), "A", -60, 1);
            COMPARE_VALUE(transmitter.Value(Item::sMaxRssi), -60);
            COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayId), "A");
            COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayRfChannel), 1u);
            // A reading that moves the RSSI alone, after another writer changed one of the three.
            transmitter.pDevice->GetAttributes()->SetValues({{*pItem, other}}, false);
            // The RSSI really changes here, which tempts a device to write it alone. The gateway
            // and the channel must be restored in the same step.
            transmitter.Relay(TypicalHeartbeat(3, 14), "A", -58, 1);
            COMPARE_VALUE(transmitter.Value(Item::sMaxRssi), -58);
            COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayId), "A");
            COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayRfChannel), 1u);
            // Takes the reading back to -60, so that the next round starts from the same state as
            // the first.
            transmitter.Relay(TypicalHeartbeat(3, 14), "A", -60, 1);
        }

        // A moving RSSI from the same gateway on the same channel writes the RSSI alone.
        const auto revisionOf = [&transmitter](const QString &sItem) {
            return transmitter.pDevice->GetAttributes()->FindMapItem(sItem)->GetRevision();
        };
        // The revisions are noted before the relay, so the three can be judged separately: the
        // RSSI's must move, the other two must not.
        const quint64 nIdRevision = revisionOf(Item::sMaxRssiGatewayId);
        const quint64 nChannelRevision = revisionOf(Item::sMaxRssiGatewayRfChannel);
        const quint64 nRssiRevision = revisionOf(Item::sMaxRssi);
        transmitter.Relay(TypicalHeartbeat(3, 15), "A", -52, 1);
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssi), -52);
        QVERIFY(revisionOf(Item::sMaxRssi) != nRssiRevision);
        QCOMPARE(revisionOf(Item::sMaxRssiGatewayId), nIdRevision);
        QCOMPARE(revisionOf(Item::sMaxRssiGatewayRfChannel), nChannelRevision);
    }

    void silentGatewaysLeaveTheRssiList()
    {
        Transmitter transmitter;
        // The two times are separate: the date and time are what gets written as timestamps, the
        // elapsed milliseconds are what the expiry counts. The start value of 1000 is arbitrary.
        ZeltTransmitter::Now_t now{QDateTime(QDate(2024, 5, 1), QTime(20, 0, 0)), 1000};
        const auto advance = [&now](qint64 ms) {
            now.dateTime = now.dateTime.addMSecs(ms);
            now.elapsedMs += ms;
        };
        // The clock reads the local variable by reference, so a call of advance takes effect with
        // the next relay.
        transmitter.pDevice->SetClock([&now]() { return now; });
        transmitter.Relay(TypicalHeartbeat(3, 10), "A", -60, 1);
        // A copy from B at 1000 ms. Its entry is not refreshed again until B returns, so its age
        // grows with each advance.
        transmitter.Relay(TypicalHeartbeat(3, 10), "B", -45, 2);
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayId), "B");

        // Exactly 10,000 ms after B's relay B still counts.
        advance(10000);
        // B's age is 11000 - 1000 = 10000 ms, and the limit itself still belongs to the valid
        // range.
        transmitter.Relay(TypicalHeartbeat(3, 11), "A", -60, 1);
        QCOMPARE(transmitter.RssiGateways(), (QStringList{"A", "B"}));
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayId), "B");

        // One millisecond later it is gone, and A is the best.
        advance(1);
        // Now B's age is 10001 ms. A was refreshed 1 ms ago and stays. The entry goes when the
        // next relay is read, and the best reading has to be worked out again without it.
        transmitter.Relay(TypicalHeartbeat(3, 12), "A", -60, 1);
        QCOMPARE(transmitter.RssiGateways(), QStringList{"A"});
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssi), -60);
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayId), "A");
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayRfChannel), 1u);
        // The heartbeat's time is the relay's.
        QCOMPARE(transmitter.Value(Item::sLastHeartbeat).toDateTime(), now.dateTime);
        // The list entry takes the same moment as the heartbeat, both from the one clock.
        QCOMPARE(transmitter.RssiValue("A", Item::RssiMap::sTimestamp).toDateTime(), now.dateTime);

        // B comes back as a new entry at the end of the list.
        transmitter.Relay(TypicalHeartbeat(3, 12), "B", -40, 2);
        // Counter 12 makes this a copy, which is enough to bring the gateway back and, with -40,
        // to make it the best again.
        QCOMPARE(transmitter.RssiGateways(), (QStringList{"A", "B"}));
        COMPARE_VALUE(transmitter.Value(Item::sMaxRssiGatewayId), "B");
    }

    // The RSSI list that every accepted heartbeat publishes: whatever changed of the list since the last
    // heartbeat (through the relays, the heartbeat's own or copies that were not accepted, the expiry,
    // or other code that wrote into the tree) is in the list the heartbeat publishes, which is always
    // the tree's list; a list that nothing changed goes out as the same list (its shared data) again.
    void publishedRssiListFollowsEveryChange_data()
    {
        // The function runs between two heartbeats and disturbs the device, its clock or its tree.
        // The relay's data follow, and the last column says whether the published list has to
        // differ from the one before.
        QTest::addColumn<std::function<void(Transmitter &, ZeltTransmitter::Now_t &)>>("change");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<int>("rssi");
        QTest::addColumn<uint>("rfChannel");
        QTest::addColumn<bool>("changes");
        using Change = std::function<void(Transmitter &, ZeltTransmitter::Now_t &)>;
        const Change none = [](Transmitter &, ZeltTransmitter::Now_t &) {};
        // The return type is spelled out because a deduced one would drop the reference and hand
        // back a copy instead of the device's own tree.
        const auto tree = [](Transmitter &transmitter) -> Orvo::Attributes & {
            return *transmitter.pDevice->GetAttributes();
        };
        QTest::newRow("nothing") << none << "A" << -60 << 1u << false;
        QTest::newRow("the time of the relay")
            << Change([](Transmitter &, ZeltTransmitter::Now_t &now) { now.dateTime = now.dateTime.addMSecs(100); })
            << "A" << -60 << 1u << true;
        QTest::newRow("the RSSI of the relay") << none << "A" << -52 << 1u << true;
        QTest::newRow("the RF channel of the relay") << none << "A" << -60 << 3u << true;
        // B's entry already holds -45 on channel 2 and the clock stands still, so rewriting it
        // changes nothing even though the heartbeat takes another way.
        QTest::newRow("the heartbeat through the other gateway") << none << "B" << -45 << 2u << false;
        QTest::newRow("the other gateway louder") << none << "B" << -41 << 2u << true;
        // The earlier relays know A and B alone, so this adds a third entry through the
        // heartbeat's own relay.
        QTest::newRow("a gateway that was not in the list") << none << "C" << -70 << 4u << true;
        // Counter 10 is a copy and publishes no list. Its reading must therefore travel with the
        // next accepted heartbeat, although that one comes through A and repeats A's values.
        QTest::newRow("a copy not accepted, with another RSSI")
            << Change([](Transmitter &transmitter, ZeltTransmitter::Now_t &) {
                   transmitter.Relay(TypicalHeartbeat(3, 10), "B", -30, 2);
               })
            << "A" << -60 << 1u << true;
        QTest::newRow("a copy not accepted, from a new gateway")
            << Change([](Transmitter &transmitter, ZeltTransmitter::Now_t &) {
                   transmitter.Relay(TypicalHeartbeat(3, 10), "C", -80, 6);
               })
            << "A" << -60 << 1u << true;
        // Just the elapsed time moves, not the date and time, so A is written with its old
        // timestamp and the loss of B is the only difference.
        QTest::newRow("a silent gateway expired")
            << Change([](Transmitter &, ZeltTransmitter::Now_t &now) { now.elapsedMs += 10001; }) << "A" << -60 << 1u
            << true;
        // Here no relay touches B's entry, so a device that tracked just its own writes would
        // publish an outdated list.
        QTest::newRow("an entry written by other code")
            << Change([tree](Transmitter &transmitter, ZeltTransmitter::Now_t &) {
                   tree(transmitter).SetValue({{Item::sRssiList, QStringLiteral("B")}}, Item::RssiMap::sRfChannel, 9u);
               })
            << "A" << -60 << 1u << true;
        // Changes the set of items in an entry and not a value in it; the list must be rebuilt for
        // this as well.
        QTest::newRow("an item added to an entry")
            << Change([tree](Transmitter &transmitter, ZeltTransmitter::Now_t &) {
                   const AttributeItem::NestedItems_t path{{Item::sRssiList, QStringLiteral("B")}};
                   tree(transmitter).AddStatus(path, QStringLiteral("noise"), AttributeItem::SignedInteger);
               })
            << "A" << -60 << 1u << true;
        QTest::newRow("an entry removed by other code")
            << Change([tree](Transmitter &transmitter, ZeltTransmitter::Now_t &) {
                   tree(transmitter).FindMapList(Item::sRssiList)->RemoveNestedMap(QStringLiteral("B"));
               })
            << "A" << -60 << 1u << true;
    }
    void publishedRssiListFollowsEveryChange()
    {
        QFETCH(std::function<void(Transmitter &, ZeltTransmitter::Now_t &)>, change);
        QFETCH(QString, gateway);
        QFETCH(int, rssi);
        QFETCH(uint, rfChannel);
        QFETCH(bool, changes);
        Transmitter transmitter;
        ZeltTransmitter::Now_t now{QDateTime(QDate(2024, 5, 1), QTime(20, 0, 0)), 1000};
        transmitter.pDevice->SetClock([&now]() { return now; });
        // Gives an empty list when the last update is not a heartbeat's, so that the comparison
        // with the tree fails instead of reading some other item.
        const auto published = [&transmitter]() {
            const auto views = transmitter.updates.last().at(2).value<ItemViewList_t>();
            return views.last().item == Item::sRssiList ? views.last().value.toList() : QVariantList();
        };
        const auto treeList = [&transmitter]() {
            return transmitter.pDevice->GetAttributes()->FindMapList(Item::sRssiList)->ConvertList();
        };
        // The first heartbeat publishes A alone and B joins through a copy. It takes the heartbeat
        // with counter 10 to publish both, which is the starting point of every row.
        transmitter.Relay(TypicalHeartbeat(3, 9), "A", -60, 1);
        transmitter.Relay(TypicalHeartbeat(3, 9), "B", -45, 2);
        transmitter.Relay(TypicalHeartbeat(3, 10), "A", -60, 1);
        const QVariantList before = published();
        QVERIFY(Utils::IsSameValue(before, treeList()));

        change(transmitter, now);
        // Counted after the change, so that the step of one below belongs to the next relay alone.
        const int nUpdates = transmitter.HeartbeatUpdates();
        // Counter 12 is above the 10 used so far, so the relay is accepted in every row, also
        // after the copies some rows send.
        transmitter.Relay(TypicalHeartbeat(3, 12), gateway, int8_t(rssi), rfChannel);
        QCOMPARE(transmitter.HeartbeatUpdates(), nUpdates + 1);
        const QVariantList after = published();
        QVERIFY(Utils::IsSameValue(after, treeList()));
        QCOMPARE(!Utils::IsSameValue(after, before), changes);
        // Sharing is a stronger claim than equality: the very same list data goes out when nothing
        // changed, so a steady transmitter does not have its list converted for every heartbeat.
        QCOMPARE(after.isSharedWith(before), !changes);

        // The next heartbeat that changes nothing publishes that list again.
        transmitter.Relay(TypicalHeartbeat(3, 13), gateway, int8_t(rssi), rfChannel);
        // Whatever the row changed, the state is steady again now. A device that failed to clear
        // its mark for a change would build a new list here.
        QVERIFY(published().isSharedWith(after));
        QVERIFY(Utils::IsSameValue(published(), treeList()));
    }

    // The expiry follows the time that passed, not the wall clock, which may be set while a show runs.
    void rssiExpiryIgnoresWallClockChanges_data()
    {
        QTest::addColumn<qint64>("wallClockMs");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QStringList>("gateways");
        // One second has passed while the clock jumped an hour. An expiry based on the date would
        // throw B out.
        QTest::newRow("clock set an hour forward") << qint64(3600000) << qint64(1000) << QStringList{"A", "B"};
        // The reverse case: by the date B would look as if it came from the future and would stay
        // for an hour, although 10001 ms have passed.
        QTest::newRow("clock set an hour back") << qint64(-3600000) << qint64(10001) << QStringList{"A"};
    }
    void rssiExpiryIgnoresWallClockChanges()
    {
        QFETCH(qint64, wallClockMs);
        QFETCH(qint64, elapsedMs);
        QFETCH(QStringList, gateways);
        Transmitter transmitter;
        ZeltTransmitter::Now_t now{QDateTime(QDate(2024, 5, 1), QTime(20, 0, 0)), 1000};
        transmitter.pDevice->SetClock([&now]() { return now; });
        transmitter.Relay(TypicalHeartbeat(3, 10), "A", -60, 1);
        transmitter.Relay(TypicalHeartbeat(3, 10), "B", -45, 2);
        // The two times are moved by different amounts, which the advance helper of the other test
        // cannot do.
        now.dateTime = now.dateTime.addMSecs(wallClockMs);
        now.elapsedMs += elapsedMs;
        transmitter.Relay(TypicalHeartbeat(3, 11), "A", -60, 1);
        QCOMPARE(transmitter.RssiGateways(), gateways);
    }

    void rangeFlagsFallAfterTheTimeout()
    {
        Transmitter transmitter;
        // Before the first heartbeat nothing is queued, which the device reports as -1.
        QCOMPARE(transmitter.pDevice->RangeTimeLeftMs(), -1);
        transmitter.pDevice->SetRangeIntervalMs(50);
        QElapsedTimer sinceBefore;
        // Started before the relay, so it reads at least as much as the time since the heartbeat.
        // The check for 50 ms below therefore cannot fail through the test's own delay.
        sinceBefore.start();
        transmitter.Relay(TypicalHeartbeat(3, 10));
        COMPARE_VALUE(transmitter.Value(Item::sInControlRange), true);
        COMPARE_VALUE(transmitter.Value(Item::sInMonitorRange), true);
        QVERIFY(transmitter.RangeQueued());
        QVERIFY(transmitter.pDevice->RangeTimeLeftMs() > 0);
        // Both limits matter: the entry is not due yet and does not lie further away than one
        // interval.
        QVERIFY(transmitter.pDevice->RangeTimeLeftMs() <= 50);
        // The wait runs the event loop, without which the expiry has no chance to lower the flags.
        QTRY_VERIFY_WITH_TIMEOUT(!transmitter.Value(Item::sInControlRange).toBool(), 10000);
        QVERIFY(sinceBefore.elapsed() >= 50);
        COMPARE_VALUE(transmitter.Value(Item::sInControlRange), false);
        COMPARE_VALUE(transmitter.Value(Item::sInMonitorRange), false);
        // The entry leaves the queue when it has run, and the interval that was set stays for the
        // next heartbeat.
        QCOMPARE(transmitter.pDevice->RangeTimeLeftMs(), -1);
        QCOMPARE(transmitter.pDevice->RangeIntervalMs(), 50);
        // The next heartbeat brings them back.
        transmitter.pDevice->SetRangeIntervalMs(10000);
        transmitter.Relay(TypicalHeartbeat(3, 11));
        COMPARE_VALUE(transmitter.Value(Item::sInControlRange), true);
        COMPARE_VALUE(transmitter.Value(Item::sInMonitorRange), true);
        // A second of slack below the 10 s keeps the check from failing on a slow machine.
        QVERIFY(transmitter.pDevice->RangeTimeLeftMs() > 9000);
    }

    void aDroppedCopyRestartsTheRangeTimer()
    {
        Transmitter transmitter;
        transmitter.Relay(TypicalHeartbeat(3, 10));
        QVERIFY(transmitter.RangeQueued());
        QVERIFY(transmitter.pDevice->RangeTimeLeftMs() > 9500);
        QDeadlineTimer deadline(10000);
        // Lets at least half a second of the interval pass, so that a restart can be told from an
        // entry that was left alone. The deadline ends the loop if the time left never sinks.
        while (transmitter.pDevice->RangeTimeLeftMs() > 9500 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY(transmitter.pDevice->RangeTimeLeftMs() <= 9500);
        // The same counter through another gateway: no heartbeat update, but proof that the
        // transmitter is still in range.
        transmitter.Relay(TypicalHeartbeat(3, 10), "G2");
        QCOMPARE(transmitter.HeartbeatUpdates(), 1);
        // Above 9500 again, although the line before the relay showed less: the dropped copy has
        // started the interval anew.
        QVERIFY(transmitter.pDevice->RangeTimeLeftMs() > 9500);
        QCOMPARE(transmitter.pDevice->RangeIntervalMs(), 10000);
    }

    // Heartbeats far more often than the interval, for several intervals: the flags stay up as long
    // as the last heartbeat is less than an interval ago, and fall once it is one interval ago, also
    // when the last one was a copy that another gateway relayed.
    void heartbeatsKeepTheFlagsUpUntilOneIntervalAfterTheLast_data()
    {
        QTest::addColumn<bool>("lastIsCopy");
        QTest::newRow("last accepted") << false;
        QTest::newRow("last a dropped copy") << true;
    }
    void heartbeatsKeepTheFlagsUpUntilOneIntervalAfterTheLast()
    {
        QFETCH(bool, lastIsCopy);
        // Short enough that the loop below covers four intervals in about 240 ms, with several
        // relays in each of them.
        constexpr int nIntervalMs = 60;
        Transmitter transmitter;
        transmitter.pDevice->SetRangeIntervalMs(nIntervalMs);
        // Both flags have to be up; one that fell alone would count as down.
        const auto flagsUp = [&transmitter]() {
            return transmitter.Value(Item::sInControlRange).toBool()
                   && transmitter.Value(Item::sInMonitorRange).toBool();
        };
        // Started before each relay, so that it reads at least the time since that heartbeat: the
        // flags may only be down when it reads a whole interval.
        QElapsedTimer sinceLast;
        QElapsedTimer run;
        run.start();
        uint16_t counter = 10;
        int nHeartbeats = 0;
        while (run.elapsed() < 4 * nIntervalMs) {
            // Heartbeats 2, 5, 8 and so on repeat the counter before them through G2, so a third
            // of the run consists of copies.
            const bool fCopy = nHeartbeats % 3 == 2;
            if (!fCopy)
                ++counter;
            // A copy brings nothing back: if the flags could fall before it, they may be down after it.
            const bool fMayBeDown = sinceLast.isValid() && sinceLast.elapsed() >= nIntervalMs;
            // Restarted just before the relay, after the old reading was used to find out whether
            // the flags could have fallen by then.
            sinceLast.start();
            transmitter.Relay(TypicalHeartbeat(3, counter), fCopy ? "G2" : "G1");
            ++nHeartbeats;
            // An accepted heartbeat must leave the flags up in any case. After a copy they may be
            // down if the test itself was held up for a whole interval.
            QVERIFY(flagsUp() || (fCopy && fMayBeDown));
            const int nLeft = transmitter.pDevice->RangeTimeLeftMs();
            QVERIFY(nLeft <= nIntervalMs);
            // The extra millisecond allows for both times being cut to whole milliseconds.
            QVERIFY(nLeft >= nIntervalMs - 1 - sinceLast.elapsed());
            const QDeadlineTimer pause(3);
            while (!pause.hasExpired()) {
                QTest::qWait(1);
                // A failure needs flags that are down before a whole interval has passed. If the
                // machine stalls for longer, the second condition holds and the test goes on.
                QVERIFY2(flagsUp() || sinceLast.elapsed() >= nIntervalMs, "the flags fell before the interval");
            }
            QCOMPARE(transmitter.pDevice->RangeIntervalMs(), nIntervalMs);
        }
        // This copy is the last sign of the transmitter, so the interval measured below has to run
        // from it and not from the last accepted heartbeat.
        if (lastIsCopy) {
            sinceLast.start();
            transmitter.Relay(TypicalHeartbeat(3, counter), "G3");
        }
        // Each third relay of the loop was a copy: with 8 relays, 8 / 3 gives 2 copies and 6
        // updates. The extra copy from G3 is not in nHeartbeats and adds no update.
        QCOMPARE(transmitter.HeartbeatUpdates(), nHeartbeats - nHeartbeats / 3);
        // After the last heartbeat.
        QDeadlineTimer deadline(10000);
        while (flagsUp() && !deadline.hasExpired()) {
            // As long as the flags are up there must be an entry that will lower them; otherwise
            // they would stay up for good.
            QVERIFY(transmitter.pDevice->RangeTimeLeftMs() >= 0);
            QTest::qWait(1);
        }
        QVERIFY(!transmitter.Value(Item::sInControlRange).toBool());
        QVERIFY(!transmitter.Value(Item::sInMonitorRange).toBool());
        // Together with the loop's end this limits the fall from below: not before one interval
        // after the last relay, copy or not.
        QVERIFY(sinceLast.elapsed() >= nIntervalMs);
        QCOMPARE(transmitter.pDevice->RangeTimeLeftMs(), -1);
        QCOMPARE(transmitter.pDevice->RangeIntervalMs(), nIntervalMs);
    }

    // The transmitters of a controller share one expiry queue: each one's flags fall one interval
    // after its own last heartbeat, in the order of those, and one that goes leaves the queue.
    void transmittersOnOneQueueFallEachOneIntervalAfterItsLast()
    {
        const auto pQueue = Zelt::RangeExpiryQueue::Ptr_t::create();
        // Long enough that all the heartbeats below are in before the first one's interval ends,
        // also under a sanitizer's slowdown on a loaded machine.
        constexpr int nIntervalMs = 400;
        constexpr int nTransmitters = 3;
        // Held by pointer, so that a growing vector moves the pointers and never a device with the
        // spies attached to it.
        std::vector<std::unique_ptr<Transmitter>> transmitters;
        std::vector<QElapsedTimer> sinceLast(nTransmitters);
        for (int n = 0; n < nTransmitters; ++n) {
            transmitters.push_back(std::make_unique<Transmitter>(QString::number(4660 + n)));
            // The shared queue is set before any relay, so that the first heartbeat is already
            // entered there and not in a queue of the device's own.
            transmitters.back()->pDevice->SetRangeQueue(pQueue);
            transmitters.back()->pDevice->SetRangeIntervalMs(nIntervalMs);
        }
        for (int n = 0; n < nTransmitters; ++n) {
            sinceLast[n].start();
            transmitters[n]->Relay(TypicalHeartbeat(3, 10));
            QVERIFY(transmitters[n]->Value(Item::sInControlRange).toBool());
            // The pause separates the deadlines: the three fall due about 400, 420 and 440 ms
            // after the first relay, which gives them an order that can be checked.
            QTest::qWait(20);
        }
        // One entry for each transmitter, since a device restarts its entry instead of adding
        // another.
        QCOMPARE(pQueue->Size(), nTransmitters);
        {
            Transmitter gone(QStringLiteral("4700"));
            gone.pDevice->SetRangeQueue(pQueue);
            // This one keeps the default interval of 10 s, so it is still queued when the block
            // ends. Its entry can vanish only because the device goes.
            gone.Relay(TypicalHeartbeat(3, 10));
            QCOMPARE(pQueue->Size(), nTransmitters + 1);
        }
        // Back to three. An entry that outlived its device would later run for an object that no
        // longer exists.
        QCOMPARE(pQueue->Size(), nTransmitters);

        QList<int> fallen;
        const QDeadlineTimer deadline(10000);
        while (fallen.size() < nTransmitters && !deadline.hasExpired()) {
            for (int n = 0; n < nTransmitters; ++n) {
                // Skips those already noted and those whose flags are still up, so each
                // transmitter is examined once, on the first pass that finds it down.
                if (fallen.contains(n) || transmitters[n]->Value(Item::sInControlRange).toBool())
                    continue;
                QVERIFY2(sinceLast[n].elapsed() >= nIntervalMs, "the flags fell before the interval");
                // Both flags fall in the same step, so the second is never seen up after the first
                // has gone down.
                QVERIFY(!transmitters[n]->Value(Item::sInMonitorRange).toBool());
                fallen.append(n);
            }
            QTest::qWait(1);
        }
        // The order of the falls is that of the last heartbeats. The entries have all run by then,
        // which leaves the shared queue empty.
        QCOMPARE(fallen, (QList<int>{0, 1, 2}));
        QCOMPARE(pQueue->Size(), 0);
    }

    void aQueueWithoutAnEventLoopStartsNoTimer()
    {
        // Transmitters let go after the thread's event loop has gone (the last ones at exit) cancel
        // their entries: the queue then schedules nothing on a timer that could never fire.
        MessageCatcher catcher;
        // Starts at -1, so that a thread that never stored a size cannot pass for an empty queue.
        int nQueued = -1;
        // A plain std::thread has no Qt event dispatcher, which is the situation of a thread whose
        // loop has ended. The join makes the result readable afterwards.
        std::thread([&nQueued]() {
            Zelt::RangeExpiryQueue queue;
            // The callback does nothing because no entry is meant to fall due. The entries are
            // declared after the queue and so are destroyed before it.
            Zelt::RangeExpiryQueue::Entry first([]() {});
            Zelt::RangeExpiryQueue::Entry second([]() {});
            const int64_t nNow = Zelt::RangeExpiryQueue::NowNs();
            // Deadlines are in nanoseconds, here one and two seconds ahead, far enough that
            // neither is reached during the test.
            queue.Schedule(first, nNow + 1'000'000'000);
            queue.Schedule(second, nNow + 2'000'000'000);
            // Removing the earliest entry makes the second the next one due. This is the moment
            // when a queue would set its timer anew.
            queue.Cancel(first);
            nQueued = queue.Size();
            queue.Cancel(second);
        }).join();
        QCOMPARE(nQueued, 1);
        // Qt prints a warning when a timer is started in a thread without an event dispatcher, so
        // an empty list shows that none was started.
        QCOMPARE(catcher.Warnings(), QStringList());
    }

    void rejectedInput_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        const QByteArray heartbeat = HeartbeatFrame(TypicalHeartbeat(3, 10), 0x1234);
        QByteArray product2 = heartbeat;
        product2[12] = 2; // the product id byte of the heartbeat record
        // The data is a complete relay. The type alone must lead to the refusal, before anything
        // is read, so not even the RSSI is recorded.
        QTest::newRow("broadcast payload")
            << 2 << RelayData(heartbeat, -60) << "[DBG] Cannot handle device payload type - 2 - 4660";
        // Too short for the relay around the frame, so there is no reading to record either.
        QTest::newRow("short relay") << 1 << Hex("01 C4 02") << "[DBG] Invalid ZELT Gateway relay packet - 4660";
        // Two bytes more are enough to read the relay with its RSSI, but the frame within it is
        // too short.
        QTest::newRow("short frame") << 1 << Hex("01 C4 02 00 00")
                                     << "[DBG] Invalid ZELT Transmitter frame packet - 4660";
        // Gets furthest of all rows: relay and frame are in order, and it is the product id in the
        // record that stops it.
        QTest::newRow("product 2") << 1 << RelayData(product2, -60)
                                   << "[DBG] Invalid heartbeat packet from a ZELT Transmitter: product id is not "
                                      "currently supported - 4660 - 2";
    }
    void rejectedInput()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        Transmitter transmitter;
        // The whole tree is noted, so that any attribute a refused relay touches shows up in the
        // last comparison.
        const QVariantMap before = transmitter.pDevice->GetAttributes()->GetMap();
        const auto pPayload = QSharedPointer<Zelt::DevicePayload>::create();
        pPayload->type = type;
        pPayload->sourceId = QStringLiteral("G1");
        pPayload->data = data;
        ExpectLog(QtDebugMsg, message);
        transmitter.pDevice->RequestSendDevicePayload(pPayload);
        QCOMPARE(transmitter.HeartbeatUpdates(), 0);
        // A refused relay is no sign of life and must not start the range interval.
        QVERIFY(!transmitter.RangeQueued());
        // A relay that was read records its RSSI whatever its frame; nothing else changes.
        QVariantMap after = transmitter.pDevice->GetAttributes()->GetMap();
        // The expected message tells the rows apart: in these two the relay itself was readable
        // and has left its RSSI behind.
        if (message.contains("frame packet") || message.contains("product id")) {
            QCOMPARE(transmitter.RssiGateways(), QStringList{"G1"});
            // The list and the three attributes of the best reading are put back to their old
            // values, so the final comparison demands that everything else is untouched.
            for (const QString &key :
                 {Item::sRssiList, Item::sMaxRssi, Item::sMaxRssiGatewayId, Item::sMaxRssiGatewayRfChannel})
                after.insert(key, before.value(key));
        }
        QCOMPARE(after, before);
    }

    void shortAndLongHeartbeatPayloads()
    {
        Transmitter transmitter;
        transmitter.Relay(TypicalHeartbeat(3, 100));
        // Noted for the comparison below, since a record filled up with zeros would show a
        // capacity of 0 here.
        const QVariant capacity = transmitter.Value(Item::sBatteryRemainingCapacity);
        // 60 bytes of an 84-byte record: dropped, never read as a record whose rest is zeros (which
        // would show an empty battery and a restarted counter).
        for (const int nLength : {60, 83}) {
            TestSupport::MessageCatcher log;
            // 60 bytes lack a good part of the record and 83 just the last byte. Both must be
            // refused, so the size is checked and not merely what happens to be readable.
            const QByteArray record = RawB14Heartbeat().left(nLength);
            transmitter.RelayFrame(
                Zelt::TransmitterPacketBuilder::BuildFramePacket(Heartbeat, record, 0x1234, 0, 1, 0, false));
            // The second of the same fault within the minute is held back.
            QCOMPARE(log.Count({QStringLiteral("[DBG] Invalid heartbeat payload size - %1 - 84").arg(nLength)}),
                     nLength == 60 ? 1 : 0);
            // Still the one update of the good heartbeat: the short record counts neither as a
            // heartbeat nor as a restart.
            QCOMPARE(transmitter.HeartbeatUpdates(), 1);
            COMPARE_VALUE(transmitter.Value(Item::sName), "Lead vocal");
            COMPARE_VALUE(transmitter.Value(Item::sHeartbeatCounter), 100u);
            QCOMPARE(transmitter.Value(Item::sBatteryRemainingCapacity), capacity);
        }

        // Bytes past the record are cut.
        Heartbeat_t later = TypicalHeartbeat(3, 7);
        // A capacity of its own shows that the long record was really read. Its counter 7 lies far
        // below 100 and is accepted as a restart.
        later.batteryRemainingCapacity = 1400;
        // 20 bytes are appended to the 84 of the record. A longer payload is tolerated where a
        // shorter one is not.
        const QByteArray longer = Packet::Payload::RawB14Heartbeat_t(later).ToByteArray() + QByteArray(20, char(0x5A));
        transmitter.RelayFrame(
            Zelt::TransmitterPacketBuilder::BuildFramePacket(Heartbeat, longer, 0x1234, 0, 1, 0, false));
        QCOMPARE(transmitter.HeartbeatUpdates(), 2);
        COMPARE_VALUE(transmitter.Value(Item::sBatteryRemainingCapacity), 1400u);
    }

    // ---- Configuration frames ----

    void configurationFrames_data()
    {
        // Each row gives a setting, its value, the command it needs and the exact payload. With
        // ConfigSet the first byte selects the setting and the value follows, highest byte first:
        // 3000 is 0x0BB8 and is sent as 0B B8.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("sleep/wake interval")
            << "sleepWakeInterval" << QVariant(3000) << int(ConfigSet) << Hex("04 0B B8");
        // The mask takes four bytes even for a small value.
        QTest::newRow("group mask") << "groupMask" << QVariant(6) << int(ConfigSet) << Hex("07 00 00 00 06");
        // Negative values are sent in two's complement: -5 is 256 - 5 = 251 or FB.
        QTest::newRow("mic gain") << "audioMicGain" << QVariant(-5) << int(ConfigSet) << Hex("00 FB");
        // 500000 is 0x7A120, filled up to four bytes.
        QTest::newRow("frequency") << "frequency" << QVariant(500000) << int(ConfigSet) << Hex("06 00 07 A1 20");
        QTest::newRow("PA power") << "paPowerSelected" << QVariant(3) << int(ConfigSet) << Hex("09 03");
        QTest::newRow("debug function") << "debugFunction" << QVariant(3) << int(ConfigSet) << Hex("FB 03");
        QTest::newRow("companding table") << "compandingTableSelected" << QVariant(2) << int(ConfigSet) << Hex("0A 02");
        QTest::newRow("low-frequency roll-off")
            << "lowFreqRolloffSelected" << QVariant(4) << int(ConfigSet) << Hex("17 04");
        QTest::newRow("RF channel") << "rfModemChannel" << QVariant(12) << int(ConfigSet) << Hex("01 0C");
        // The five letters are followed by zero bytes up to a fixed length, so a shorter name
        // leaves nothing of a longer one behind.
        QTest::newRow("name") << "name" << QVariant("Drums") << int(ConfigSet)
                              << Hex("0B 44 72 75 6D 73 00 00 00 00 00 00 00 00 00 00 00");
        // UI type 2 with heartbeat LED on, brightness 0, LEDs mode 1 and aux mode 2 as reported.
        QTest::newRow("on/off button mode")
            << "onOffButtonMode" << QVariant(1) << int(ConfigSet) << Hex("0D 00 00 02 15");
        // The frame carries all UI settings together, so those not requested are filled in from
        // the last heartbeat. The fourth byte holds the requested 5 here and the reported 2 in the
        // row above.
        QTest::newRow("aux button mode") << "auxButtonMode" << QVariant(5) << int(ConfigSet) << Hex("0D 00 00 05 16");
        // The power and mute modes have commands of their own, so the payload is the bare value
        // without a selecting byte.
        QTest::newRow("power mode") << "powerMode" << QVariant(2) << int(PowerModeSet) << Hex("02");
        QTest::newRow("mute mode") << "muteMode" << QVariant(0) << int(MuteModeSet) << Hex("00");
        // The RF channel of the gateway that hears the transmitter best (5).
        QTest::newRow("link id") << "linkId" << QVariant(0x4242) << int(LinkIdSet) << Hex("42 42 05");
    }
    void configurationFrames()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        Transmitter transmitter;
        // The heartbeat is secured and has link id 0x0777. It differs from the session's, so a
        // frame that took over the heartbeat's link id would be noticed.
        transmitter.Relay(TypicalHeartbeat(3, 10), "G1", -60, 5, true, 0x0777);
        transmitter.Configure({{key, value}, {Item::sSessionLinkId, 0x1234}});
        // Two items, one payload: the session link id goes into the frame and is not sent as a
        // setting.
        QCOMPARE(transmitter.payloads.count(), 1);
        const DevicePayload::Ptr_t pPayload = transmitter.Payload(0);
        QCOMPARE(pPayload->type, int(Zelt::DevicePayload::Unicast));
        QCOMPARE(pPayload->sourceId, kId);
        // A target is named for groups. For a single transmitter the source id says whom the
        // payload concerns, and no gateway is singled out.
        QVERIFY(pPayload->targetId.isEmpty());
        QVERIFY(pPayload->destinationIds.isEmpty());
        QVERIFY(pPayload->settings.isEmpty());
        const SentFrame frame = ReadFrame(pPayload->data);
        QVERIFY(frame.fParsed);
        QCOMPARE(int(frame.command), command);
        QCOMPARE(frame.destinationId, uint16_t(0x1234));
        // Secured, as the transmitter's heartbeats are, with the session's link id.
        QVERIFY(frame.fSecured);
        QCOMPARE(frame.linkId, uint16_t(0x1234));
        // Ids from 0xFF00 on are kept for group frames, so a frame to one transmitter must stay
        // below them.
        QVERIFY(frame.transactionId < 0xFF00);
        // Compared as text, so that a failure shows readable bytes.
        QCOMPARE(frame.payload.toHex(' '), payload.toHex(' '));
        // The request stays pending until a heartbeat reports it.
        QVERIFY(transmitter.pDevice->GetAttributes()->GetSubItemValue(key, Limit::sRequestedValue).isValid());
    }

    void plainTransmitterWithoutSessionLinkId()
    {
        Transmitter transmitter;
        // An unsecured heartbeat: the device answers in the form in which it hears the
        // transmitter.
        transmitter.Relay(TypicalHeartbeat(3, 10), "G1", -60, 5, false);
        transmitter.Configure({{Item::sPowerMode, 0}});
        QCOMPARE(transmitter.payloads.count(), 1);
        const SentFrame frame = ReadFrame(transmitter.Payload(0)->data);
        QVERIFY(!frame.fSecured);
        // Without a session link id in the request the frame carries 0.
        QCOMPARE(frame.linkId, uint16_t(0));
        // The session link id is a parameter, never a setting.
        transmitter.Configure({{Item::sSessionLinkId, 0x1234}});
        // The count has not moved: the parameter on its own causes no frame.
        QCOMPARE(transmitter.payloads.count(), 1);
    }

    void aPendingRequestSendsNothing()
    {
        Transmitter transmitter;
        transmitter.Relay(TypicalHeartbeat(3, 10));
        transmitter.Configure({{Item::sRfModemChannel, 12}});
        // Channel 12 has not been confirmed by a heartbeat yet, so this request is ignored and
        // neither replaces the first nor waits behind it.
        transmitter.Configure({{Item::sRfModemChannel, 13}});
        QCOMPARE(transmitter.payloads.count(), 1);
        // The pending value is still that of the first request.
        COMPARE_VALUE(transmitter.pDevice->GetAttributes()->GetRequestedValue(Item::sRfModemChannel), 12u);
    }

    void uiSettingsNeedAUiType()
    {
        Transmitter transmitter;
        transmitter.Relay(TypicalHeartbeat(1, 10)); // the 85-byte layout: UI type 0
        ExpectLog(QtDebugMsg, QStringLiteral("[DBG] ZELT Transmitter has no UI settings - onOffButtonMode - 4660"));
        // The UI frame repeats the reported settings, and a transmitter without a UI type has
        // reported none to repeat. The request ends with the log line.
        transmitter.Configure({{Item::sOnOffButtonMode, 1}});
        QCOMPARE(transmitter.payloads.count(), 0);
    }

    void configurationRefusals()
    {
        Transmitter transmitter;
        transmitter.Relay(TypicalHeartbeat(3, 10));
        // Installed after the relay, so that it holds just what the refusals log.
        MessageCatcher catcher;
        // The path leads into an entry of the RSSI list. Settings exist at the top level alone, so
        // this is refused whatever the value is.
        transmitter.Configure({{{{Item::sRssiList, "G1"}}, Item::RssiMap::sRssi, 3}});
        QVERIFY(catcher.Contains(QtWarningMsg,
                                 "[WRN] Cannot update the value of ZELT Transmitter nested config attributes - 4660"));
        // A configuration item without a frame.
        transmitter.Configure({{Item::sPolarity, "+"}});
        QVERIFY(catcher.Has("[DBG] Cannot update value for ZELT Transmitter attribute - polarity - 4660"));
        // Refused by the tree (not a configuration item, no such item): nothing, and nothing logged here.
        catcher.Clear();
        // The voltage is something the transmitter reports and not a setting. The tree turns it
        // down before the device looks for a frame, hence no message of the device.
        transmitter.Configure({{Item::sBatteryVoltage, 3000}});
        QVERIFY(!catcher.Has("ZELT Transmitter"));
        // Covers all three refusals, as no payload was expected since the device was created.
        QCOMPARE(transmitter.payloads.count(), 0);
    }

    // Bad relays as fast as gateways carry them: one line per kind of fault, and the transmitter still
    // takes the good heartbeat that follows.
    void aFloodOfBadRelaysLogsOnceAKind()
    {
        Transmitter transmitter;
        // Starts from a good frame, so that the checksum is the one thing wrong with it.
        QByteArray badChecksum = HeartbeatFrame(TypicalHeartbeat(3, 10), transmitter.TransmitterIdFromDevice());
        // Exclusive or with a value other than 0 is certain to change the byte, whatever it held.
        badChecksum[badChecksum.size() - 1] = char(badChecksum.at(badChecksum.size() - 1) ^ 0x5A);
        MessageCatcher catcher;
        // Each round sends two kinds of fault, a frame with a wrong checksum and a relay with an
        // empty frame, 600 relays in all.
        for (int i = 0; i < 300; ++i) {
            transmitter.RelayFrame(badChecksum);
            transmitter.pDevice->RequestSendDevicePayload(
                ZeltTest::Relay(QStringLiteral("G1"), transmitter.pDevice->GetId(), QByteArray(), -60, 5));
        }
        // The limit works for each kind of message and not for the device as a whole: one fault
        // does not silence the first report of another.
        QCOMPARE(catcher.Count({QStringLiteral("Invalid frame packet cheksum")}), 1);
        QCOMPARE(catcher.Count({QStringLiteral("Invalid ZELT Transmitter frame packet")}), 1);
        QCOMPARE(catcher.Count({QStringLiteral("Invalid ZELT Gateway relay packet")}), 1);
        // The total catches any further line that the three counts above would not name.
        QCOMPARE(catcher.Count(), 4); // the relay's own size line besides
        transmitter.updates.clear();
        // Holding back log lines must not hold back relays: the next good heartbeat is taken at
        // once.
        transmitter.Relay(TypicalHeartbeat(3, 11));
        QVERIFY(!transmitter.updates.isEmpty());
    }

    // A frame that its builder refuses goes nowhere: no empty payload reaches a gateway.
    void refusedFramesAreDropped()
    {
        {
            Transmitter transmitter;
            transmitter.Relay(TypicalHeartbeat(98, 10)); // no name frame for product 98
            MessageCatcher catcher;
            // The tree accepts the name and the builder for product 98 does not. Both report it:
            // the builder with the product, the device with the attribute and its id.
            transmitter.Configure({{Item::sName, "Drums"}});
            QVERIFY(catcher.Has("[DBG] Cannot build config set name payload for ZELT transmitter product id - 98"));
            QVERIFY(catcher.Has("[DBG] Cannot update value for ZELT Transmitter attribute - name - 4660"));
            QCOMPARE(transmitter.payloads.count(), 0);
        }
        {
            // A device whose id is a group id (a frame heard from source 0xFF01).
            Transmitter transmitter(QStringLiteral("65281"));
            // Relays are read as usual for such an id. It is the frames towards the transmitter
            // that are refused.
            transmitter.Relay(TypicalHeartbeat(3, 10));
            MessageCatcher catcher;
            // A setting, the link id and a command are built in three different ways, and each of
            // them has its own check for group ids.
            transmitter.Configure({{Item::sGroupMask, 3}});
            transmitter.Configure({{Item::sLinkId, 9}});
            transmitter.Command({{Item::sIdentifyMe, QVariant()}});
            QVERIFY(catcher.Contains(QtWarningMsg, "Cannot set Config value for a broadcast group id"));
            QVERIFY(catcher.Contains(QtWarningMsg, "Cannot set LinkId value for a broadcast group id"));
            QVERIFY(catcher.Contains(QtWarningMsg, "Cannot request identification for a broadcast group id"));
            QVERIFY(catcher.Has("[DBG] Cannot update value for ZELT Transmitter attribute - groupMask - 65281"));
            QVERIFY(catcher.Has("[DBG] Cannot send ZELT Transmitter command - identifyMe - 65281"));
            // None of the three may leave an empty payload behind, because the gateways would get
            // it like any other.
            QCOMPARE(transmitter.payloads.count(), 0);
        }
    }

    // ---- Commands ----

    void commands()
    {
        Transmitter transmitter;
        // As with settings, the heartbeat's link id 0x0777 differs from the session's, so the
        // source of the frame's link id can be told.
        transmitter.Relay(TypicalHeartbeat(3, 10), "G1", -60, 5, true, 0x0777);
        MessageCatcher catcher;
        // The command needs no value, so an empty variant is passed along with its name.
        transmitter.Command({{Item::sIdentifyMe, QVariant()}, {Item::sSessionLinkId, 0x0101}});
        QCOMPARE(transmitter.payloads.count(), 1);
        const SentFrame frame = ReadFrame(transmitter.Payload(0)->data);
        QCOMPARE(frame.command, IdentifyMe);
        QCOMPARE(frame.destinationId, uint16_t(0x1234));
        QVERIFY(frame.fSecured);
        QCOMPARE(frame.linkId, uint16_t(0x0101));

        // Commands sit at the top level like settings. The same name below an RSSI entry is
        // refused before it is looked up.
        transmitter.Command({{{{Item::sRssiList, "G1"}}, Item::sIdentifyMe, QVariant()}});
        QVERIFY(catcher.Contains(QtWarningMsg, "[WRN] Cannot send ZELT Transmitter nested command attributes - 4660"));
        // A name is a setting and no command; the two kinds of request do not stand in for each
        // other.
        transmitter.Command({{Item::sName, "x"}});
        QVERIFY(catcher.Has("[DBG] Unknown ZELT Transmitter command - name"));
        // Still the one payload of the valid command.
        QCOMPARE(transmitter.payloads.count(), 1);
    }

    // ---- Group and broadcast payloads ----

    void broadcastPayloads_data()
    {
        // The rows pair each of the two modes that can be broadcast with one kind of target: all
        // transmitters and a single group.
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("command");
        QTest::newRow("power mode to every transmitter") << "powerMode" << 0xFFFF << int(PowerModeSet);
        QTest::newRow("mute mode to group 3") << "muteMode" << 0xFF03 << int(MuteModeSet);
    }
    void broadcastPayloads()
    {
        QFETCH(QString, key);
        QFETCH(int, group);
        QFETCH(int, command);
        // A static function, since no device stands for a group. The arguments are the item, its
        // value, the target, the session link id and the expiry in seconds.
        const DevicePayload::Ptr_t pPayload =
            ZeltTransmitter::BuildSetConfigBroadcastRelayPayload(key, 1, uint16_t(group), 0x3456, 10);
        // A refused item gives a null pointer, so this has to be checked before the fields are
        // read.
        QVERIFY(pPayload);
        QCOMPARE(pPayload->type, int(Zelt::DevicePayload::Broadcast));
        // No transmitter is the origin of a group payload, hence the source "0".
        QCOMPARE(pPayload->sourceId, QStringLiteral("0"));
        QCOMPARE(pPayload->targetId, QString::number(group));
        QVERIFY(pPayload->destinationIds.isEmpty());
        // The expiry travels beside the frame and not in it, as it is meant for the gateways that
        // repeat the broadcast.
        QCOMPARE(pPayload->settings, (QVariantMap{{"broadcastExpireTime", 10}}));
        const SentFrame frame = ReadFrame(pPayload->data);
        QVERIFY(frame.fParsed);
        QCOMPARE(int(frame.command), command);
        // Group frames are secured without a heartbeat to go by.
        QVERIFY(frame.fSecured);
        QCOMPARE(int(frame.destinationId), group);
        // The group id doubles as the transaction id. The devices' own counter skips these values,
        // so an answer to a group frame cannot be mistaken for one to a single transmitter.
        QCOMPARE(int(frame.transactionId), group);
        QCOMPARE(frame.linkId, uint16_t(0x3456));
        QCOMPARE(frame.payload, Hex("01"));
    }

    void onlyPowerAndMuteModesAreBroadcast()
    {
        ExpectLog(QtWarningMsg, "[WRN] Cannot broadcast update value for ZELT Transmitter attribute - name - 65535");
        // Refused by a null pointer and a warning, so a caller has to test the result before it
        // emits it.
        QVERIFY(!ZeltTransmitter::BuildSetConfigBroadcastRelayPayload("name", "x", 0xFFFF, 0, 10));
    }

    void stopBroadcastPayload()
    {
        // 0xFF01 is 65281 in the decimal form that the target id uses.
        const DevicePayload::Ptr_t pPayload = ZeltTransmitter::BuildStopBroadcastDevicePayload(0xFF01);
        QCOMPARE(pPayload->type, int(Zelt::DevicePayload::StopBroadcast));
        QCOMPARE(pPayload->sourceId, QStringLiteral("0"));
        QCOMPARE(pPayload->targetId, QStringLiteral("65281"));
        QVERIFY(pPayload->destinationIds.isEmpty());
        // Neither a frame nor settings: the type and the target say all that a gateway needs to
        // end the broadcast.
        QVERIFY(pPayload->data.isEmpty());
        QVERIFY(pPayload->settings.isEmpty());
    }

private:
    // The bytes of a complete record, 84 of them, for tests that cut it before they put a frame
    // around it.
    static QByteArray RawB14Heartbeat()
    {
        return Packet::Payload::RawB14Heartbeat_t(TypicalHeartbeat(3, 100)).ToByteArray();
    }
};

// Needs a core application because queued requests and the range expiry depend on an event loop,
// but no GUI.
QTEST_GUILESS_MAIN(TestTransmitterDevice)
#include "tst_transmitter_device.moc"
