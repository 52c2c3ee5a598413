// The transmitter store inside the application store of this build, in the private test network:
// its own scanner finds a fake gateway on the namespace's peer address, the transmitter that the
// gateway hears appears as a row, and settings sent as actions through the application store reach
// the transmitter, whose next heartbeat confirms them in the row.

#include "StoreTestSupport.h"
#include "TransmitterStoreTestSupport.h"

#include "devices/GatewayDevice.h"
#include "devices/zelt/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/AppActionTypes.h"
#include "stores/SessionStoreCreators.h"
#include "stores/TransmitterStore.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include <QJSEngine>
#include <QtTest>

using namespace Orvo;
using TestSupport::FakeGateways;
using TestSupport::FakeZeltGateway;
using Item = TransmitterStore::Attributes::Item;
using TxItem = Zelt::TransmitterDevice::Attributes::Item;
using SubItem = MapAttributeItem::Item::SubItem;
using Kind = SessionStoreCreators::Kind;
using FrameCommand = Zelt::TransmitterDevicePayload::CommandId_e;

namespace {

// The scanner's first probe goes out one period after the start.
constexpr int kDiscoveryWaitMs = 30000;
constexpr int kWaitMs = TestSupport::kStoreWaitMs;
const QHostAddress kPeerAddress(QStringLiteral("10.213.0.2"));

} // namespace

class TestTransmitterStoreEndToEnd : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryDataHome m_home;
    TestSupport::NoSerialPorts m_noPorts;
    QJSEngine m_engine;
    QStringList m_log;

    QVariantMap TransmitterRow(TransmitterStore &store) const
    {
        QSListModel *pModel = store.GetTxConnectedModel();
        const int row = pModel->indexOf(Store::s_szModelUuid, FakeGateways::kTransmitter);
        return row < 0 ? QVariantMap() : pModel->get(row);
    }

private Q_SLOTS:
    void initTestCase() { CONNECTOR_TEST_REQUIRE_NETNS(); }

    void aSettingFromTheStoreReachesTheTransmitterAndItsRowShowsIt()
    {
        FakeZeltGateway fake;
        fake.SetSerialNumber(77);
        const quint16 port = fake.ListenTcp(kPeerAddress);
        QVERIFY(port);
        QVERIFY(fake.AnswerDiscovery(kPeerAddress, port));

        // The stores of this build, test stores where it has none of a kind.
        SessionStoreCreators creators = SessionStoreCreators::ForThisBuild();
        QVERIFY(creators.Has(Kind::Transmitter));
        for (const Kind kind : SessionStoreCreators::CreationOrder()) {
            if (!creators.Has(kind))
                creators.Set(kind, [kind, this](QObject *pParent) -> Store * {
                    return new TestSupport::TestSessionStore(SessionStoreCreators::GetStoreId(kind), &m_log, pParent);
                });
        }
        TestSupport::MessageCatcher messages(TestSupport::MessageCatcher::PassOn::AllButWarnings);
        TestSupport::AppStoreUnderTest app(creators);
        app.InitializeApplication();
        QVERIFY(!messages.Has("Failed to connect the session stores"));
        auto *pStore = qobject_cast<TransmitterStore *>(app.GetSessionStore(Kind::Transmitter));
        QVERIFY(pStore);
        QCOMPARE(QJSEngine::objectOwnership(pStore), QJSEngine::CppOwnership);
        const auto dispatch = [&](const QString &type, const QVariantMap &message) {
            app.dispatch(type, m_engine.toScriptValue(message));
        };

        // Found by the store's own discovery.
        QSListModel *pGateways = pStore->GetConnectedGatewayModel();
        QVERIFY(
            QTest::qWaitFor([&]() { return pGateways->indexOf(Store::s_szModelUuid, "77") >= 0; }, kDiscoveryWaitMs));
        QCOMPARE(pGateways->get(0).value(GatewayDevice::Attributes::Item::sEthIpAddress).toMap().value(SubItem::sValue),
                 QVariant(kPeerAddress.toString()));
        QVERIFY(Utils::IsSameValue(
            pStore->GetAttributeModel()->value(Item::s_szZeltBroadcastAvailable).toMap().value(SubItem::sValue), true));

        // The transmitter it hears is a row.
        FakeGateways gateways(*pStore);
        QVERIFY(gateways.HearUntilRow(fake, 10));
        QCOMPARE(gateways.RowValue(TxItem::sName).toString(), QStringLiteral("Lead vocal"));
        // The gateway that hears it best, which the device reports apart from the heartbeat.
        QVERIFY(QTest::qWaitFor([&]() { return gateways.RowValue(TxItem::sMaxRssiGatewayId).toString() == "77"; },
                                kWaitMs));

        // A setting as the user interface sends it, with the session's link id.
        fake.ClearRequests();
        dispatch(AppActionTypes::SetStoreConfigRequest, {{"szStoreId", "transmitterStore"},
                                                         {"nestedItems", QVariantMap()},
                                                         {"szItem", Item::s_szLinkId},
                                                         {"value", 0x0202}});
        QVERIFY(app.IsSessionOutOfDate());
        dispatch(AppActionTypes::SetDeviceConfigRequest, {{"szFamily", "zeltTransmitter"},
                                                          {"szDeviceId", FakeGateways::kTransmitter},
                                                          {"nestedItems", QVariantMap()},
                                                          {"szItemKey", TxItem::sPowerMode},
                                                          {"value", 0}});
        QVERIFY(QTest::qWaitFor([&]() { return TestSupport::Loads(fake).size() == 1; }, kWaitMs));
        const TestSupport::RadioLoad load = TestSupport::Loads(fake).first();
        QCOMPARE(load.frame.command, FrameCommand::PowerModeSet);
        QCOMPARE(load.frame.destinationId, FakeGateways::kTransmitterId);
        QCOMPARE(load.frame.linkId, uint16_t(0x0202));
        QVERIFY(QTest::qWaitFor(
            [&]() {
                return Utils::IsSameValue(
                    TransmitterRow(*pStore).value(TxItem::sPowerMode).toMap().value(SubItem::sRequestedValue), 0u);
            },
            kWaitMs));

        // The transmitter obeys: its next heartbeat shows the new value and ends the request.
        ZeltTest::Heartbeat_t obeyed = ZeltTest::TypicalHeartbeat(3, 11);
        obeyed.statusBits &= ~uint8_t(0x03);
        QVERIFY(gateways.HearUntilRow(fake, obeyed));
        QVERIFY(QTest::qWaitFor(
            [&]() {
                const QVariantMap powerMode = TransmitterRow(*pStore).value(TxItem::sPowerMode).toMap();
                return Utils::IsSameValue(powerMode.value(SubItem::sValue), 0u)
                       && !powerMode.value(SubItem::sRequestedValue).isValid();
            },
            kWaitMs));

        // A broadcast through the application store runs its countdown in the store.
        dispatch(AppActionTypes::SetDeviceConfigRequest, {{"szFamily", "zeltTransmitter"},
                                                          {"szDeviceId", "65535"},
                                                          {"nestedItems", QVariantMap()},
                                                          {"szItemKey", TxItem::sMuteMode},
                                                          {"value", 1}});
        QVERIFY(Utils::IsSameValue(
            pStore->GetAttributeModel()->value(Item::s_szZeltBroadcastCountdown).toMap().value(SubItem::sValue), 10u));
        QVERIFY(QTest::qWaitFor(
            [&]() {
                const QList<TestSupport::RadioLoad> loads = TestSupport::Loads(fake);
                return loads.size() == 2 && loads.last().frame.destinationId == 0xFFFF && loads.last().expireTime == 10;
            },
            kWaitMs));
        dispatch(AppActionTypes::SetDeviceConfigRequest, {{"szFamily", "zeltTransmitter"},
                                                          {"szDeviceId", "65535"},
                                                          {"nestedItems", QVariantMap()},
                                                          {"szItemKey", TxItem::sStopBroadcast},
                                                          {"value", QVariant()}});
        QVERIFY(!pStore->GetStoreAttributes()->GetValue(Item::s_szZeltBroadcastCountdown).isValid());
    }
};

QTEST_GUILESS_MAIN(TestTransmitterStoreEndToEnd)
#include "tst_transmitter_store_end_to_end.moc"
