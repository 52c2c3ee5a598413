// The Zelt broadcast of the transmitter store: group and broadcast addresses, the gateways' stop
// support, the countdown of one step a second and its ends, against fake gateways on loopback.

#include "StoreTestSupport.h"
#include "TransmitterStoreTestSupport.h"

#include "devices/zelt/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/AppActionTypes.h"
#include "stores/TransmitterStore.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Orvo;
using namespace Orvo::Zelt::GatewayDevicePayload;
using TestSupport::FakeGateways;
using TestSupport::FakeZeltGateway;
using TestSupport::MessageCatcher;
using Item = TransmitterStore::Attributes::Item;
using TxItem = Zelt::TransmitterDevice::Attributes::Item;
using SubItem = MapAttributeItem::Item::SubItem;
using FrameCommand = Zelt::TransmitterDevicePayload::CommandId_e;

namespace {

// Upper limit for waits that end as soon as their condition holds. The wait for the end of a five
// step countdown uses it too, so it has to stay above five seconds.
constexpr int kWaitMs = TestSupport::kStoreWaitMs;
// 0xFFFF in decimal. Requests carry the address as a decimal string, while the radio frame holds
// it as a 16 bit number.
const QString kEveryone = QStringLiteral("65535");
// Has to match the store's log text, since two tests look for it among the caught warnings.
const QString kStopWarning =
    QStringLiteral("Can not stop ZELT broadcast. Ensure all gateway devices are running the latest firmware.");

// The values the countdown took, in order, as the store's settings reported them.
class CountdownTrace : public QObject
{
public:
    explicit CountdownTrace(TransmitterStore &store)
    {
        // The trace is the context object of the connection, so Qt drops the connection when the
        // trace goes and the lambda can't run on a dead object.
        connect(store.GetStoreAttributes().data(), &Attributes::AttributesUpdated, this,
                [this](const QString &, const AttributeItem::ItemViewList_t &views) {
                    // One update can carry several items, so the countdown is picked out of the
                    // list. The report of its end is kept as well, as an invalid QVariant.
                    for (const auto &view : views) {
                        if (view.item == Item::s_szZeltBroadcastCountdown)
                            values.append(view.value.toMap().value(SubItem::sValue));
                    }
                });
    }
    QVariantList values;
};

} // namespace

// Every test function gets a store and a set of fake gateways of its own from init(), so no
// countdown or gateway is carried into the next one.
class TestZeltBroadcast : public QObject
{
    Q_OBJECT

    TestSupport::NoSerialPorts m_noPorts;
    QJSEngine m_engine;
    std::unique_ptr<TransmitterStore> m_pStore;
    // Built on a reference to the store, so it has to go before the store does. Being declared
    // after m_pStore gives that order in the destructor too.
    std::unique_ptr<FakeGateways> m_pGateways;

    TransmitterStore &Tx() { return *m_pStore; }
    QVariant Setting(const QString &sKey) const { return m_pStore->GetStoreAttributes()->GetValue(sKey); }
    // A broadcast that has ended leaves no countdown value at all rather than a 0, so validity
    // alone tells whether one runs.
    bool IsActive() const { return Setting(Item::s_szZeltBroadcastCountdown).isValid(); }

    // Goes through the store's dispatch as an action, with the message turned into a script value
    // by the engine. Request() calls the store directly instead, because the tests need its
    // result.
    void SetExpireTime(uint nSeconds)
    {
        Tx().dispatch(AppActionTypes::SetStoreConfigRequest,
                      m_engine.toScriptValue(QVariantMap{{"szStoreId", "transmitterStore"},
                                                         {"nestedItems", QVariantMap()},
                                                         {"szItem", Item::s_szZeltBroadcastExpireTime},
                                                         {"value", nSeconds}}));
    }
    // Returns the store's answer: false when it refuses, as for a stop that a gateway doesn't
    // support or a broadcast without a gateway.
    bool Request(const QString &sAddress, const QString &sItem, const QVariant &value)
    {
        return Tx().SetDeviceConfigRequest("zeltTransmitter", sAddress, sItem, value);
    }

private Q_SLOTS:
    // The store's gateway scanner broadcasts its discovery probe.
    void initTestCase() { CONNECTOR_TEST_REQUIRE_NETNS(); }

    void init()
    {
        m_pStore = std::make_unique<TransmitterStore>(nullptr, TestSupport::StandInRezizeFactory());
        m_pGateways = std::make_unique<FakeGateways>(*m_pStore);
    }

    void cleanup()
    {
        // The gateways go first because they hold a reference to the store.
        m_pGateways.reset();
        m_pStore.reset();
    }

    void aBroadcastCountsDownFromItsExpireTime_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("every transmitter") << kEveryone;
        // 65280 is 0xFF00, the lowest group address used here. Both rows expect the same countdown
        // and differ only in the destination of the frame.
        QTest::newRow("group 1") << QStringLiteral("65280");
    }

    void aBroadcastCountsDownFromItsExpireTime()
    {
        QFETCH(QString, address);
        FakeZeltGateway *pNear = m_pGateways->Add(77);
        FakeZeltGateway *pFar = m_pGateways->Add(88);
        QVERIFY(pNear && pFar);
        // Differs from the 10 that a store starts with, so the 5 seen below can only come from
        // this setting.
        SetExpireTime(5);
        // The trace and both spies have to exist before the request, which reports the start of
        // the countdown before it returns.
        CountdownTrace trace(Tx());
        QSignalSpy enabled(&Tx(), &TransmitterStore::zeltBroadcastEnabled);
        QSignalSpy disabled(&Tx(), &TransmitterStore::zeltBroadcastDisabled);

        QElapsedTimer clock;
        // Started before the request, so the measured time can't come out shorter than the
        // countdown itself.
        clock.start();
        QVERIFY(Request(address, TxItem::sPowerMode, 0));
        QCOMPARE(enabled.count(), 1);
        // The signal carries one list whose order is checked by index: expire time, address, item,
        // value. The size check comes first because a shorter list would make at() fail.
        const auto views = enabled.first().first().value<AttributeItem::ItemViewList_t>();
        QCOMPARE(views.size(), 4);
        QCOMPARE(views.at(0).item, TransmitterStore::s_szBroadcastExpireTime);
        QVERIFY(Utils::IsSameValue(views.at(0).value, 5u));
        QCOMPARE(views.at(1).item, Item::s_szZeltActiveBroadcastAddress);
        QCOMPARE(views.at(2).item, Item::s_szZeltActiveBroadcastItem);
        QCOMPARE(views.at(3).item, Item::s_szZeltActiveBroadcastValue);
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastCountdown), 5u));
        QCOMPARE(Setting(Item::s_szZeltActiveBroadcastAddress).toString(), address);
        QCOMPARE(Setting(Item::s_szZeltActiveBroadcastItem).toString(), TxItem::sPowerMode);
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltActiveBroadcastValue), 0));

        // Every gateway puts it on the radio with that expire time, for the address.
        for (FakeZeltGateway *pFake : {pNear, pFar}) {
            // The settings change within the request, but the gateways get the command only while
            // the event loop runs. Waiting for a load also makes first() valid.
            QVERIFY(QTest::qWaitFor([&]() { return !TestSupport::Loads(*pFake).isEmpty(); }, kWaitMs));
            const TestSupport::RadioLoad load = TestSupport::Loads(*pFake).first();
            QCOMPARE(load.expireTime, 5);
            QCOMPARE(load.frame.command, FrameCommand::PowerModeSet);
            QCOMPARE(load.frame.destinationId, uint16_t(address.toUInt()));
        }

        // Five steps of a second take about 5000 ms, so the limit of 4500 ms below leaves half a
        // second for timer tolerance and still catches a countdown that skips a step.
        QVERIFY(QTest::qWaitFor([&]() { return disabled.count() == 1; }, kWaitMs));
        // One step a second: 5, 4, 3, 2, 1, then no value.
        QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
        // The start value is reported as well, and the step after 1 removes the value, so no 0
        // appears.
        QCOMPARE(trace.values, (QVariantList{5u, 4u, 3u, 2u, 1u, QVariant()}));
        for (const QString &sStatus : {Item::s_szZeltBroadcastCountdown, Item::s_szZeltActiveBroadcastAddress,
                                       Item::s_szZeltActiveBroadcastItem, Item::s_szZeltActiveBroadcastValue})
            QVERIFY2(!Setting(sStatus).isValid(), qPrintable(sStatus));
    }

    void anotherBroadcastStartsTheCountdownAgain()
    {
        QVERIFY(m_pGateways->Add(77));
        QVERIFY(Request(kEveryone, TxItem::sPowerMode, 0));
        // Puts the count at 3 without waiting for steps. The 10 after the next request then proves
        // a restart, and as no event loop runs in between, no step can change either number.
        Tx().StartZeltBroadcastCountdown(3, 1);
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastCountdown), 3u));
        QVERIFY(Request("65281", TxItem::sMuteMode, 1));
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastCountdown), 10u));
        QCOMPARE(Setting(Item::s_szZeltActiveBroadcastAddress).toString(), QStringLiteral("65281"));
        QCOMPARE(Setting(Item::s_szZeltActiveBroadcastItem).toString(), TxItem::sMuteMode);
    }

    void aNumberAboveTheGroupsIsAnOrdinaryAddress()
    {
        FakeZeltGateway *pGateway = m_pGateways->Add(77);
        QVERIFY(pGateway);
        QSignalSpy enabled(&Tx(), &TransmitterStore::zeltBroadcastEnabled);
        // 65296 is 0xFF10, just past 0xFF0F (65295). The request is still accepted, but it starts
        // no countdown.
        QVERIFY(Request("65296", TxItem::sPowerMode, 0));
        QCOMPARE(enabled.count(), 0);
        QVERIFY(!IsActive());
        // No transmitter of that id is known: nothing goes on the radio.
        QVERIFY(!QTest::qWaitFor([&]() { return !TestSupport::RadioCommands(*pGateway).isEmpty(); }, 500));
    }

    void aStopIsSentWhenEveryGatewayCanStop()
    {
        FakeZeltGateway *pNear = m_pGateways->Add(77);
        FakeZeltGateway *pFar = m_pGateways->Add(88);
        QVERIFY(pNear && pFar);
        // True only while all connected gateways support the stop; one that doesn't is enough to
        // turn it false.
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastCanStop), true));
        QVERIFY(Request(kEveryone, TxItem::sMuteMode, 1));
        QVERIFY(IsActive());

        // A stop carries no value. The store clears its status within the call, and the gateways
        // hear of it afterwards.
        QVERIFY(Request(kEveryone, TxItem::sStopBroadcast, QVariant()));
        QVERIFY(!IsActive());
        QVERIFY(!Setting(Item::s_szZeltActiveBroadcastAddress).isValid());
        for (FakeZeltGateway *pFake : {pNear, pFar}) {
            // The kill message counts as a radio command but not as a load, so the single load is
            // the broadcast itself and the kill has to come after it.
            QVERIFY(QTest::qWaitFor(
                [&]() {
                    const QList<int> commands = TestSupport::RadioCommands(*pFake);
                    return !commands.isEmpty() && commands.last() == ApplicationMode::TransmitterMessageKill
                           && TestSupport::Loads(*pFake).size() == 1;
                },
                kWaitMs));
        }
    }

    void aStopIsRefusedWhenAGatewayCannotStop()
    {
        FakeZeltGateway *pNew = m_pGateways->Add(77);
        // The second argument makes this gateway one that can't stop a broadcast. Sending is still
        // possible, so only the stop setting turns false.
        FakeZeltGateway *pOld = m_pGateways->Add(88, 3);
        QVERIFY(pNew && pOld);
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastCanStop), false));
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastAvailable), true));
        QVERIFY(Request(kEveryone, TxItem::sMuteMode, 1));
        // The load has to arrive before the commands are counted, or a late one would look like
        // something sent by the refused stop.
        QVERIFY(QTest::qWaitFor([&]() { return TestSupport::Loads(*pOld).size() == 1; }, kWaitMs));
        const int nCommands = TestSupport::RadioCommands(*pOld).size();

        MessageCatcher log;
        QVERIFY(!Request(kEveryone, TxItem::sStopBroadcast, QVariant()));
        QVERIFY(log.Contains(QtWarningMsg, kStopWarning));
        // The countdown runs on, nothing is sent.
        QVERIFY(IsActive());
        // Expects the wait to run out, so it takes the full 500 ms. That is well within the ten
        // second countdown, which must still be active afterwards.
        QVERIFY(!QTest::qWaitFor([&]() { return TestSupport::RadioCommands(*pOld).size() > nCommands; }, 500));
        QVERIFY(IsActive());
    }

    void withoutAGatewayNothingIsBroadcastOrStopped()
    {
        MessageCatcher log;
        QSignalSpy enabled(&Tx(), &TransmitterStore::zeltBroadcastEnabled);
        QVERIFY(!Request(kEveryone, TxItem::sPowerMode, 0));
        QVERIFY(log.Contains(QtWarningMsg, "Unable to send broadcast command. Please connect a gateway."));
        QCOMPARE(enabled.count(), 0);
        QVERIFY(!IsActive());
        // A group address (0xFF0A) is refused like the address of all. With no gateway connected
        // the stop counts as unsupported, hence the same warning.
        QVERIFY(!Request("65290", TxItem::sStopBroadcast, QVariant()));
        QVERIFY(log.Contains(QtWarningMsg, kStopWarning));
    }

    void theCountdownEndsWhenTheLastGatewayGoes()
    {
        FakeZeltGateway *pNear = m_pGateways->Add(77);
        FakeZeltGateway *pFar = m_pGateways->Add(88);
        QVERIFY(pNear && pFar);
        QVERIFY(Request(kEveryone, TxItem::sPowerMode, 0));
        QVERIFY(IsActive());

        // One gateway is left: the broadcast goes on.
        QSListModel *pGateways = Tx().GetConnectedGatewayModel();
        m_pGateways->Remove(pFar);
        // The ten second countdown runs on during this wait, so the loss of the gateway has to be
        // noticed before it would end by itself.
        QVERIFY(QTest::qWaitFor([&]() { return pGateways->count() == 1; }, kWaitMs));
        QVERIFY(IsActive());
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastAvailable), true));

        m_pGateways->Remove(pNear);
        QVERIFY(QTest::qWaitFor([&]() { return pGateways->count() == 0; }, kWaitMs));
        // No events run between the end of the wait and these checks, so the status must already
        // be cleared when the model is seen empty.
        QVERIFY(!IsActive());
        QVERIFY(!Setting(Item::s_szZeltActiveBroadcastAddress).isValid());
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastAvailable), false));
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastCanStop), false));
    }

    void aResetStopsTheBroadcastAndStartsIdle()
    {
        FakeZeltGateway *pGateway = m_pGateways->Add(77);
        QVERIFY(pGateway);
        // Not the default, so the 10 read after the reset shows that the setting was restored. It
        // also keeps the countdown from running out during the test.
        SetExpireTime(25);
        QVERIFY(Request("65282", TxItem::sPowerMode, 0));
        QVERIFY(QTest::qWaitFor([&]() { return TestSupport::Loads(*pGateway).size() == 1; }, kWaitMs));
        const int nCommands = TestSupport::RadioCommands(*pGateway).size();

        // Loading a session (here: a new one) stops the broadcast first.
        QVERIFY(Tx().Rehydrate(QVariantMap()));
        QVERIFY(!IsActive());
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastExpireTime), 10u));
        // The reset restores settings but leaves the gateway connected, so both values that depend
        // on the gateways stay true.
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastAvailable), true));
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastCanStop), true));
        QVERIFY(QTest::qWaitFor(
            [&]() {
                const QList<int> commands = TestSupport::RadioCommands(*pGateway);
                return commands.size() > nCommands && commands.last() == ApplicationMode::TransmitterMessageKill;
            },
            kWaitMs));
        // Nothing of the old countdown comes back.
        QSignalSpy disabled(&Tx(), &TransmitterStore::zeltBroadcastDisabled);
        // The spy is created after the reset and so misses the end that the reset itself caused.
        // 1500 ms is longer than one step, enough for a leftover timer to fire.
        QVERIFY(!disabled.wait(1500));
        QVERIFY(!IsActive());
    }
};

// Runs the tests with a QCoreApplication, whose event loop the timers and sockets need, but
// without a GUI.
QTEST_GUILESS_MAIN(TestZeltBroadcast)
#include "tst_zelt_broadcast.moc"
