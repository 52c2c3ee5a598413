// The transmitter store: its models and rows, the routing of payloads and requests by family, its
// settings, the selection flag, the look-ups and the session entry. Zelt gateways are fake gateways
// on loopback that the store's own controllers connect to; the Rezize slot transmitters come from a
// stand-in controller of their family.

#include "StoreTestSupport.h"
#include "TransmitterStoreTestSupport.h"

#include "core/qml/DeviceLiveData.h"
#include "devices/GatewayDevice.h"
#include "devices/rezize/TransmitterController.h"
#include "devices/UdpScanner.h"
#include "devices/UsbScanner.h"
#include "devices/zelt/TransmitterController.h"
#include "devices/zelt/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/AppActionTypes.h"
#include "stores/TransmitterStore.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Orvo;
using TestSupport::FakeGateways;
using TestSupport::FakeZeltGateway;
using TestSupport::MessageCatcher;
using TestSupport::StandInSlotTransmitterController;
using Item = TransmitterStore::Attributes::Item;
using TxItem = Zelt::TransmitterDevice::Attributes::Item;
using GatewayItem = GatewayDevice::Attributes::Item;
using SubItem = MapAttributeItem::Item::SubItem;
using Kind = SessionStoreCreators::Kind;
using FrameCommand = Zelt::TransmitterDevicePayload::CommandId_e;

namespace {

constexpr int kWaitMs = TestSupport::kStoreWaitMs;
const QString kUuid = QStringLiteral("modelUuid");
// The receiver's id comes first: AddSlot is called with rx1 for the first two and rx2 for the
// third, so removing rx1 must leave kSlot3 in place.
const QString kSlot1 = QStringLiteral("rx1|1|1");
const QString kSlot2 = QStringLiteral("rx1|2|1");
const QString kSlot3 = QStringLiteral("rx2|1|1");

QVariantMap SlotValues(const QString &sReceiver, const QString &sName)
{
    using Tx = TransmitterDevice::Attributes::Item;
    return {{Tx::sRezizeGatewayId, sReceiver}, {Tx::sName, sName}, {Tx::sSlotStatus, QStringLiteral("STANDARD")}};
}

// Gives a negative number when no row has this uuid, which the tests use to ask whether a row
// exists.
int RowOf(QSListModel *pModel, const QString &sId)
{
    return pModel->indexOf(kUuid, sId);
}

// The "value" of a row's attribute role.
QVariant RowValue(QSListModel *pModel, const QString &sId, const QString &sRole)
{
    // An unknown row gives an invalid value, and so does a role without a value. A test that has
    // to tell the two apart asks RowOf.
    const int row = RowOf(pModel, sId);
    return row < 0 ? QVariant() : pModel->get(row).value(sRole).toMap().value(SubItem::sValue);
}

} // namespace

class TestTransmitterStore : public QObject
{
    Q_OBJECT

    // Before any store looks up its data folder.
    TestSupport::TemporaryDataHome m_home;
    TestSupport::NoSerialPorts m_noPorts;
    QJSEngine m_engine;
    // Filled by the factory while the store is constructed. It gives the tests the very controller
    // that the store uses, to read its records and emit its signals.
    QSharedPointer<StandInSlotTransmitterController> m_pSlots;
    std::unique_ptr<TransmitterStore> m_pStore;
    // Built on the store and therefore declared after it, so that it also goes first.
    std::unique_ptr<FakeGateways> m_pGateways;

    QJSValue Message(const QVariantMap &values) { return m_engine.toScriptValue(values); }
    TransmitterStore &Tx() { return *m_pStore; }
    // Reads the attribute tree. The model that mirrors it is checked separately where that
    // matters.
    QVariant Setting(const QString &sKey) const { return m_pStore->GetStoreAttributes()->GetValue(sKey); }
    // Runs the queued calls posted to the store at once, without turning the event loop: no timer
    // fires and no socket is read. What happens between two calls is therefore fully under the
    // test's control.
    void Deliver() { QCoreApplication::sendPostedEvents(m_pStore.get(), QEvent::MetaCall); }
    // Slices of device events that no event of a test comes near, on any build (a sanitizer's takes
    // about a millisecond for a relay, the length of a real slice): for the tests of the order in
    // which the store takes its events, whose slices must not end early. The window of events taken
    // at once is four slices; kPastAtOnceWindowMs waits it out.
    static constexpr int kOrderSliceMs = 100;
    // 500 ms against a window of 400 ms, which leaves one slice of margin.
    static constexpr int kPastAtOnceWindowMs = 5 * kOrderSliceMs;
    // The store takes microseconds: 100 ms become 100000.
    void UseOrderSlices() { Tx().SetEventSliceUs(kOrderSliceMs * 1000); }

    // A slot transmitter reported by its receiver, once its row is there.
    bool AddSlot(const QString &sReceiver, const QString &sId, const QString &sName)
    {
        // The payload comes in by the signal, as if a receiver had reported its slot. False means
        // that no row appeared within the wait.
        emit Tx().PayloadToStore(TestSupport::SlotPayload(sReceiver, sId, SlotValues(sReceiver, sName)));
        return QTest::qWaitFor([&]() { return RowOf(Tx().GetTxConnectedModel(), sId) >= 0; }, kWaitMs);
    }

    // Gateway 77 heard until its transmitter has a row; nameMap: the transmitter's name as its tree
    // holds it.
    bool HearTheTransmitterOfGateway77(QVariantMap &nameMap)
    {
        FakeZeltGateway *pGateway = m_pGateways->Add(77);
        // Heartbeat 10 is the starting point for the tests that use this, so the counters they
        // send afterwards are higher.
        if (!pGateway || !m_pGateways->HearUntilRow(*pGateway, 10))
            return false;
        // The whole map of the name and not just its text: a test exchanges "value" and sends the
        // map back as an update, with the other sub-items as they were.
        nameMap = Tx().GetTransmitterController("zeltTransmitter")
                      ->GetAttributes(FakeGateways::kTransmitter)
                      ->GetSubItemMap(TxItem::sName);
        return true;
    }

private Q_SLOTS:
    // The store's gateway scanner broadcasts its discovery probe.
    void initTestCase() { CONNECTOR_TEST_REQUIRE_NETNS(); }

    // Runs before each test function and before each of its data rows, so no row or setting
    // carries over.
    void init()
    {
        m_pStore = std::make_unique<TransmitterStore>(nullptr, TestSupport::StandInRezizeFactory(&m_pSlots));
        m_pGateways = std::make_unique<FakeGateways>(*m_pStore);
    }

    // The gateways work on the store and go before it. The last pointer to the slot controller is
    // dropped too, or the controller would outlive its store into the next test.
    void cleanup()
    {
        m_pGateways.reset();
        m_pStore.reset();
        m_pSlots.reset();
    }

    void constructionMakesTheModelsTheSettingsAndStartsTheGatewayScanners()
    {
        // Id and version also go into the saved entry, and an entry with another version is
        // refused on load.
        QCOMPARE(Tx().GetId(), QStringLiteral("transmitterStore"));
        QCOMPARE(Tx().GetVersion(), 1);
        QCOMPARE(Tx().GetFamilies(), (QStringList{"rezizeTransmitter", "zeltTransmitter"}));
        QCOMPARE(Tx().GetTxConnectedModel()->count(), 0);
        QCOMPARE(Tx().GetConnectedGatewayModel()->count(), 0);
        // The properties have to hand out the same objects as the getters, or QML and C++ would
        // watch different models.
        QCOMPARE(Tx().property("connectedTransmitters").value<QSListModel *>(), Tx().GetTxConnectedModel());
        QCOMPARE(Tx().property("connectedGateways").value<QSListModel *>(), Tx().GetConnectedGatewayModel());
        QCOMPARE(Tx().property("transmitterLiveDataVault").value<UiModelObjectVault *>(), Tx().GetTxLiveDataVault());
        QCOMPARE(Tx().property("gatewayLiveDataVault").value<UiModelObjectVault *>(), Tx().GetGatewayLiveDataVault());
        // An object without a parent that reaches a script engine could be deleted by its garbage
        // collector. Explicit C++ ownership rules that out. The list type is spelled out because
        // the four pointers are of two classes.
        for (QObject *pObject :
             std::initializer_list<QObject *>{Tx().GetTxConnectedModel(), Tx().GetConnectedGatewayModel(),
                                              Tx().GetTxLiveDataVault(), Tx().GetGatewayLiveDataVault()})
            QCOMPARE(QJSEngine::objectOwnership(pObject), QJSEngine::CppOwnership);

        // The settings and their limits; the broadcast items hold nothing.
        const auto pSettings = Tx().GetStoreAttributes();
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szLinkId), 0u));
        // The limit still fits the 16 bits in which a radio frame holds the link id.
        QVERIFY(Utils::IsSameValue(pSettings->GetSubItemValue(Item::s_szLinkId, SubItem::sValueMax), 65534u));
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastExpireTime), 10u));
        QVERIFY(
            Utils::IsSameValue(pSettings->GetSubItemValue(Item::s_szZeltBroadcastExpireTime, SubItem::sValueMin), 5u));
        QVERIFY(
            Utils::IsSameValue(pSettings->GetSubItemValue(Item::s_szZeltBroadcastExpireTime, SubItem::sValueMax), 30u));
        for (const QString &sStatus : {Item::s_szZeltBroadcastCountdown, Item::s_szZeltActiveBroadcastAddress,
                                       Item::s_szZeltActiveBroadcastItem, Item::s_szZeltActiveBroadcastValue}) {
            // Checked apart from the value: an item that is not there would also read as invalid
            // below.
            QVERIFY2(pSettings->Contains(sStatus), qPrintable(sStatus));
            QVERIFY2(pSettings->IsStatus(sStatus), qPrintable(sStatus));
            QVERIFY(!Setting(sStatus).isValid());
        }
        // Unlike the four items above, these two have a value from the start. Both turn true once
        // a gateway is connected.
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastCanStop), false));
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastAvailable), false));
        QVERIFY(Tx().GetAttributeModel()->contains(Item::s_szZeltBroadcastExpireTime));

        // Both scanners run right after construction, without a further call.
        QVERIFY(Tx().GetGatewayController()->GetUdpScanner()->IsActive());
        QVERIFY(Tx().GetGatewayController()->GetUsbScanner()->IsActive());

        // The program's store serves both families with their own controllers.
        TransmitterStore program(nullptr);
        QCOMPARE(program.GetFamilies(), (QStringList{"rezizeTransmitter", "zeltTransmitter"}));
        QVERIFY(program.GetTransmitterController("rezizeTransmitter").dynamicCast<Rezize::TransmitterController>());
        QVERIFY(program.GetTransmitterController("zeltTransmitter").dynamicCast<Zelt::TransmitterController>());

        // Without a controller of the Rezize slot transmitters, only the Zelt family is served.
        TransmitterStore zeltOnly(nullptr, {});
        QCOMPARE(zeltOnly.GetFamilies(), QStringList{"zeltTransmitter"});
        // Refused with false, since there is no controller to hand the request to.
        QVERIFY(!zeltOnly.SetDeviceConfigRequest("rezizeTransmitter", kSlot1, TxItem::sName, "x"));
    }

    void gatewayAndTransmitterRowsFollowTheDevices()
    {
        FakeZeltGateway *pNear = m_pGateways->Add(77);
        QVERIFY(pNear);
        QSListModel *pGateways = Tx().GetConnectedGatewayModel();
        // Add returns with the gateway connected and its row in place, so no wait is needed here.
        QCOMPARE(pGateways->count(), 1);
        QCOMPARE(RowValue(pGateways, "77", MapAttributeItem::Item::sId).toString(), QStringLiteral("77"));
        QCOMPARE(RowValue(pGateways, "77", DeviceAttributes::Item::sFamily).toString(), QStringLiteral("zeltGateway"));
        // The first connected gateway is what makes a broadcast possible.
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastAvailable), true));
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastCanStop), true));

        // The channel store hears of a transmitter before its row is there.
        QList<int> rowsWhenAnnounced;
        // Notes how many rows there are at the moment of the signal. The expected list with a
        // single 0 says two things: the signal came once, and the row was not there yet.
        connect(&Tx(), &TransmitterStore::TransmitterDeviceAdded, this,
                [&]() { rowsWhenAnnounced.append(Tx().GetTxConnectedModel()->count()); });

        // The -40 is the signal strength at which this gateway hears the transmitter.
        QVERIFY(m_pGateways->HearUntilRow(*pNear, 10, -40));
        QSListModel *pTransmitters = Tx().GetTxConnectedModel();
        QCOMPARE(pTransmitters->count(), 1);
        QCOMPARE(rowsWhenAnnounced, QList<int>{0});
        const QVariantMap row = pTransmitters->get(RowOf(pTransmitters, FakeGateways::kTransmitter));
        QCOMPARE(row.value(kUuid).toString(), FakeGateways::kTransmitter);
        // The flag is a bare bool in the row and not a map of sub-items like the attributes, so
        // RowValue cannot read it.
        QCOMPARE(row.value(TransmitterStore::s_szRowSelected).typeId(), QMetaType::Bool);
        QCOMPARE(row.value(TransmitterStore::s_szRowSelected).toBool(), false);
        QCOMPARE(RowValue(pTransmitters, FakeGateways::kTransmitter, TxItem::sName).toString(),
                 QStringLiteral("Lead vocal"));

        // A second gateway hears it: one element of the RSSI list changes, the whole list is in the row.
        FakeZeltGateway *pFar = m_pGateways->Add(88);
        QVERIFY(pFar);
        FakeGateways::Hear(*pFar, ZeltTest::TypicalHeartbeat(3, 11), -80);
        // Hear sends the heartbeat and does not wait. The list of the row is polled until it has
        // an element for each of the two gateways.
        QVERIFY(QTest::qWaitFor(
            [&]() {
                const QVariantList list = pTransmitters->get(RowOf(pTransmitters, FakeGateways::kTransmitter))
                                              .value(TxItem::sRssiList)
                                              .toList();
                return list.size() == 2;
            },
            kWaitMs));
        const QVariantList rssiList =
            pTransmitters->get(RowOf(pTransmitters, FakeGateways::kTransmitter)).value(TxItem::sRssiList).toList();
        // The expected value comes from the controller's tree, so contents and order are compared
        // and not just the length.
        QCOMPARE(rssiList, Tx().GetTransmitterController("zeltTransmitter")
                               ->GetAttributes(FakeGateways::kTransmitter)
                               ->GetMapList(TxItem::sRssiList)
                               ->Convert()
                               .toList());

        // The live-data object of the row follows it.
        auto *pLive = qobject_cast<DeviceLiveData *>(Tx().GetTxLiveDataVault()->CheckOut(FakeGateways::kTransmitter));
        QVERIFY(pLive);
        // The object is checked out after heartbeat 11 and shows it at once, so it is filled from
        // the row and not only by later changes.
        QVERIFY(Utils::IsSameValue(pLive->value(TxItem::sHeartbeatCounter).toMap().value(SubItem::sValue), 11u));
        // Now the object is already checked out, and the change to 12 has to reach it by itself.
        FakeGateways::Hear(*pNear, ZeltTest::TypicalHeartbeat(3, 12), -40);
        QVERIFY(QTest::qWaitFor(
            [&]() {
                return Utils::IsSameValue(pLive->value(TxItem::sHeartbeatCounter).toMap().value(SubItem::sValue), 12u);
            },
            kWaitMs));
        // Returns the object that was checked out above under the same id.
        Tx().GetTxLiveDataVault()->CheckIn(FakeGateways::kTransmitter);
    }

    void aGatewayAddedAgainGetsANewRowATransmitterKeepsItsRow()
    {
        FakeZeltGateway *pGateway = m_pGateways->Add(77);
        QVERIFY(pGateway);
        QVERIFY(m_pGateways->HearUntilRow(*pGateway, 10));
        auto pGatewayController = Tx().GetGatewayController();
        auto pZelt = Tx().GetTransmitterController("zeltTransmitter");

        // Both devices change without telling, then are announced once more.
        pGatewayController->GetAttributes("77")->SetValues({{GatewayItem::sName, QStringLiteral("Stage left")}}, false);
        // The false keeps the controller from announcing the change, so both rows are now behind
        // their trees. Only the renewed announcement could bring the new names in.
        pZelt->GetAttributes(FakeGateways::kTransmitter)
            ->SetValues({{TxItem::sName, QStringLiteral("Renamed")}}, false);
        // The gateway's row is made anew from its tree and shows "Stage left". The transmitter's
        // row is left as it is and keeps "Lead vocal".
        emit pGatewayController->DeviceAdded("zeltGateway", "77");
        emit pZelt->DeviceAdded("zeltTransmitter", FakeGateways::kTransmitter);
        Deliver();

        // One row, so the renewed announcement replaced the old one and did not add to it.
        QCOMPARE(Tx().GetConnectedGatewayModel()->count(), 1);
        QCOMPARE(RowValue(Tx().GetConnectedGatewayModel(), "77", GatewayItem::sName).toString(),
                 QStringLiteral("Stage left"));
        QCOMPARE(Tx().GetTxConnectedModel()->count(), 1);
        QCOMPARE(RowValue(Tx().GetTxConnectedModel(), FakeGateways::kTransmitter, TxItem::sName).toString(),
                 QStringLiteral("Lead vocal"));
    }

    void aZeltRowStaysAfterItsDeviceASlotRowGoesWithItsSlotOrReceiver()
    {
        FakeZeltGateway *pGateway = m_pGateways->Add(77);
        QVERIFY(pGateway);
        QVERIFY(m_pGateways->HearUntilRow(*pGateway, 10));
        QSignalSpy removed(&Tx(), &TransmitterStore::TransmitterDeviceRemoved);
        // Emitted by hand on the controller, which still holds the device. The store passes the
        // news on, but the row stays.
        emit Tx()
            .GetTransmitterController("zeltTransmitter")
            ->DeviceRemoved("zeltTransmitter", FakeGateways::kTransmitter);
        Deliver();
        // The removal is still announced to others, although the row remains.
        QCOMPARE(removed.count(), 1);
        QVERIFY(RowOf(Tx().GetTxConnectedModel(), FakeGateways::kTransmitter) >= 0);

        // Two slots of one receiver and one of another, so that it shows which of them go
        // together.
        QVERIFY(AddSlot("rx1", kSlot1, "Guitar"));
        QVERIFY(AddSlot("rx1", kSlot2, "Bass"));
        QVERIFY(AddSlot("rx2", kSlot3, "Keys"));
        QSListModel *pModel = Tx().GetTxConnectedModel();
        QCOMPARE(RowValue(pModel, kSlot1, TxItem::sName).toString(), QStringLiteral("Guitar"));
        QCOMPARE(RowValue(pModel, kSlot1, DeviceAttributes::Item::sFamily).toString(),
                 QStringLiteral("rezizeTransmitter"));

        // Its slot empties.
        emit Tx().PayloadToStore(TestSupport::SlotPayload(
            "rx1", kSlot2, {{TxItem::sSlotStatus, StandInSlotTransmitterController::sEmptySlot}}));
        // The empty status ends the transmitter, and its row goes with it.
        QVERIFY(QTest::qWaitFor([&]() { return RowOf(pModel, kSlot2) < 0; }, kWaitMs));
        // The last signal is taken because the removal of the Zelt device is recorded in the same
        // spy. Family comes first, then the device id.
        QCOMPARE(removed.last().at(0).toString(), QStringLiteral("rezizeTransmitter"));
        QCOMPARE(removed.last().at(1).toString(), kSlot2);

        // Another family's receiver goes: nothing; the Rezize receiver goes: its slot transmitters go.
        Tx().OnReceiverDeviceRemoved("kv70SlxdReceiver", "rx1");
        // Gives a wrong removal the chance to happen before the check that the row is still there.
        Deliver();
        QVERIFY(RowOf(pModel, kSlot1) >= 0);
        // The family name is the receiver's and the rows are of the transmitter family. The store
        // connects the two and asks for the slots of this one receiver.
        Tx().OnReceiverDeviceRemoved("rezizeReceiver", "rx1");
        QVERIFY(QTest::qWaitFor([&]() { return RowOf(pModel, kSlot1) < 0; }, kWaitMs));
        // The slot of rx2 and the Zelt transmitter are not touched: the removal is limited to one
        // receiver and one family.
        QVERIFY(RowOf(pModel, kSlot3) >= 0);
        QVERIFY(RowOf(pModel, FakeGateways::kTransmitter) >= 0);
    }

    void aChangeInsideTheRssiListWritesTheWholeList()
    {
        FakeZeltGateway *pNear = m_pGateways->Add(77);
        FakeZeltGateway *pFar = m_pGateways->Add(88);
        QVERIFY(pNear && pFar);
        QVERIFY(m_pGateways->HearUntilRow(*pNear, 10, -40));
        FakeGateways::Hear(*pFar, ZeltTest::TypicalHeartbeat(3, 11), -80);
        QSListModel *pModel = Tx().GetTxConnectedModel();
        // Fetches the row anew with each call, since get gives the values of that moment.
        const auto rowList = [&]() {
            return pModel->get(RowOf(pModel, FakeGateways::kTransmitter)).value(TxItem::sRssiList).toList();
        };
        QVERIFY(QTest::qWaitFor([&]() { return rowList().size() == 2; }, kWaitMs));

        // The device changes one element of each gateway and reports the elements alone, together
        // with a top-level item.
        using RssiItem = TransmitterDevice::Attributes::Item::RssiMap;
        auto pZelt = Tx().GetTransmitterController("zeltTransmitter");
        auto pTree = pZelt->GetAttributes(FakeGateways::kTransmitter);
        // A nested path names the list and the id of the element in it, which here is the
        // gateway's id.
        const AttributeItem::NestedItems_t near{{TxItem::sRssiList, QStringLiteral("77")}};
        const AttributeItem::NestedItems_t far{{TxItem::sRssiList, QStringLiteral("88")}};
        // Written without an announcement, so the signal below is the only news the store gets.
        pTree->SetValues({{near, RssiItem::sRssi, -20}, {far, RssiItem::sRssi, -70}}, false);
        // Read from the tree but not written back: the new name exists in the update alone. The
        // row has to take a top-level item from the update and a list from the tree.
        QVariantMap nameMap = pTree->GetSubItemMap(TxItem::sName);
        nameMap.insert(SubItem::sValue, QStringLiteral("Renamed"));
        // Both nested items carry an empty map, so the readings in the row cannot come from them.
        // The name stands between them on purpose: two changes of the same list with another item
        // in the middle must neither lose the name nor the second reading.
        emit pZelt->AttributesUpdated("zeltTransmitter", FakeGateways::kTransmitter,
                                      {AttributeItem::ItemView_t(near, RssiItem::sRssi, QVariantMap()),
                                       AttributeItem::ItemView_t(TxItem::sName, nameMap),
                                       AttributeItem::ItemView_t(far, RssiItem::sRssi, QVariantMap())});
        Deliver();

        const QVariantList list = rowList();
        // The whole list in the row equals the list in the tree, with the sub-items that did not
        // change.
        QCOMPARE(list, pTree->GetMapList(TxItem::sRssiList)->Convert().toList());
        QVariantList readings;
        for (const QVariant &element : list)
            readings.append(element.toMap().value(RssiItem::sRssi).toMap().value(SubItem::sValue));
        // First gateway 77, then 88, with the new readings. The old ones were -40 and -80.
        QCOMPARE(readings, (QVariantList{-20, -70}));
        QCOMPARE(RowValue(pModel, FakeGateways::kTransmitter, TxItem::sName).toString(), QStringLiteral("Renamed"));
    }

    // A backlog of device events, as after the GUI thread was held up: the store takes them a slice
    // at a time, each slice an event of the loop of its own, and in the order they came; a timer
    // started meanwhile runs before the backlog is gone.
    void aBacklogOfDeviceEventsIsTakenInSlicesInOrder()
    {
        QVariantMap nameMap;
        QVERIFY(HearTheTransmitterOfGateway77(nameMap));
        auto pZelt = Tx().GetTransmitterController("zeltTransmitter");
        QSListModel *pModel = Tx().GetTxConnectedModel();
        QSignalSpy changed(pModel, &QAbstractItemModel::dataChanged);
        // Far more than one slice can take, so the split into slices shows on a fast machine too.
        constexpr int nEvents = 20000;
        // The value of the name is the running number, so the row tells how far the store has
        // come. The loop never returns to the event loop, which lets the events pile up.
        for (int n = 1; n <= nEvents; ++n) {
            nameMap.insert(SubItem::sValue, QString::number(n));
            emit pZelt->AttributesUpdated("zeltTransmitter", FakeGateways::kTransmitter,
                                          {AttributeItem::ItemView_t(TxItem::sName, nameMap)});
        }
        // One pass over what is posted to the store takes one slice: some of the events, far from all.
        Deliver();
        QVERIFY(changed.count() > 0);
        // Half of the events is a generous bound. A store that took the backlog in one go would
        // have reached 20000 here.
        QVERIFY2(changed.count() < nEvents / 2, qPrintable(QString::number(changed.count())));
        const QString sAfterOneSlice = RowValue(pModel, FakeGateways::kTransmitter, TxItem::sName).toString();
        // The name equals the number of changes, so the events were taken from the first on, one
        // change each, with none skipped, merged or out of turn.
        QCOMPARE(sAfterOneSlice, QString::number(changed.count()));
        // The next slice is no posted event, which a loop may run ahead of its timers and input.
        Deliver();
        // A second pass over the posted calls moves nothing on. The next slice therefore waits for
        // a real turn of the event loop, where timers and input get their share.
        QCOMPARE(RowValue(pModel, FakeGateways::kTransmitter, TxItem::sName).toString(), sAfterOneSlice);
        int nAtTimer = 0;
        // A zero timer that notes how many events were done when it fired. A count between 0 and
        // 20000 shows that it got in between two slices.
        QTimer::singleShot(0, this, [&nAtTimer, &changed]() { nAtTimer = int(changed.count()); });
        // Turns the event loop until the last event is in the row.
        QTRY_COMPARE_WITH_TIMEOUT(RowValue(pModel, FakeGateways::kTransmitter, TxItem::sName).toString(),
                                  QString::number(nEvents), kWaitMs);
        // One change per event up to the end: working in slices does not merge updates.
        QCOMPARE(changed.count(), nEvents);
        QVERIFY2(nAtTimer > 0 && nAtTimer < nEvents, qPrintable(QString::number(nAtTimer)));
    }

    // The update of the heartbeat that a relay carries is taken in the slice that reads the relay:
    // one pass over what is posted to the store brings the heartbeat into the row.
    void aRelayAndTheUpdateItCarriesAreTakenInOneSlice()
    {
        FakeZeltGateway *pGateway = m_pGateways->Add(77);
        QVERIFY(pGateway);
        QVERIFY(m_pGateways->HearUntilRow(*pGateway, 10));
        // Set after the gateway has been heard, so the long slice applies to the relays emitted
        // below.
        UseOrderSlices();
        QSListModel *pModel = Tx().GetTxConnectedModel();
        QSignalSpy changed(pModel, &QAbstractItemModel::dataChanged);
        // The relays are emitted on the gateway controller directly and pass no socket, so their
        // time and order are fixed by the test.
        for (const uint16_t counter : {11, 12}) {
            emit Tx().GetGatewayController()->DevicePayloadAvailable(ZeltTest::Relay(
                QStringLiteral("77"), FakeGateways::kTransmitter,
                ZeltTest::HeartbeatFrame(ZeltTest::TypicalHeartbeat(3, counter), FakeGateways::kTransmitterId), -60));
        }
        // One pass takes the relays and the updates they carry (slices that do not end early).
        Deliver();
        // One change of the row per heartbeat, the later one last.
        QCOMPARE(changed.count(), 2);
        // With two changes and 12 as the final value, heartbeat 11 was applied before 12.
        QVERIFY(Utils::IsSameValue(RowValue(pModel, FakeGateways::kTransmitter, TxItem::sHeartbeatCounter), 12u));
        // Nothing of them is left for a later pass.
        QTest::qWait(20);
        // An update posted for a later pass would have raised the count during the wait.
        QCOMPARE(changed.count(), 2);
    }

    // What a device reports while the store is idle is taken at once, in the event that brought it
    // (no pass of the loop of its own); what comes while an event waits for its slice waits behind
    // it, so the order holds; a device that comes or goes always waits for a slice of its own.
    void aReportThatFindsTheStoreIdleIsTakenAtOnceAndOtherwiseInItsTurn()
    {
        QVariantMap nameMap;
        QVERIFY(HearTheTransmitterOfGateway77(nameMap));
        auto pZelt = Tx().GetTransmitterController("zeltTransmitter");
        QSListModel *pModel = Tx().GetTxConnectedModel();
        // Sends a new name as a report of the controller, without touching the controller's tree.
        // The row is the only place where the name can appear.
        const auto rename = [&](const QString &sName) {
            nameMap.insert(SubItem::sValue, sName);
            emit pZelt->AttributesUpdated("zeltTransmitter", FakeGateways::kTransmitter,
                                          {AttributeItem::ItemView_t(TxItem::sName, nameMap)});
        };
        const auto name = [&]() { return RowValue(pModel, FakeGateways::kTransmitter, TxItem::sName).toString(); };
        // Whatever the set-up left is taken, and a new window of events taken at once begins.
        UseOrderSlices();
        // Events left from the set-up would make the store busy, and the first report below would
        // then have to wait in line.
        Deliver();
        QTest::qWait(kPastAtOnceWindowMs);

        rename(QStringLiteral("Idle"));
        // No Deliver in between: the name has to be in the row when the emit returns.
        QCOMPARE(name(), QStringLiteral("Idle"));
        // The relay and the heartbeat it carries, both at once.
        emit Tx().GetGatewayController()->DevicePayloadAvailable(ZeltTest::Relay(
            QStringLiteral("77"), FakeGateways::kTransmitter,
            ZeltTest::HeartbeatFrame(ZeltTest::TypicalHeartbeat(3, 41), FakeGateways::kTransmitterId), -60));
        // Two steps within one emit: the relay is read, and the heartbeat found in it updates the
        // row.
        QVERIFY(Utils::IsSameValue(RowValue(pModel, FakeGateways::kTransmitter, TxItem::sHeartbeatCounter), 41u));

        // A device that comes (again: its row stays the one it has) takes a posted slice, and the
        // reports after it wait for that slice.
        QSignalSpy added(&Tx(), &TransmitterStore::TransmitterDeviceAdded);
        emit pZelt->DeviceAdded("zeltTransmitter", FakeGateways::kTransmitter);
        // The announcement to others does not wait, although the work on the row does.
        QCOMPARE(added.count(), 1);
        rename(QStringLiteral("Behind"));
        rename(QStringLiteral("Last"));
        // Taken at once, either name would have overtaken the device that is still waiting, so the
        // row has to show the old one.
        QCOMPARE(name(), QStringLiteral("Idle"));
        Deliver();
        // One pass takes the device and both names in order, and the later name is the one that
        // stays.
        QCOMPARE(name(), QStringLiteral("Last"));
        QCOMPARE(pModel->count(), 1);
    }

    // The update of the heartbeat that a relay carries belongs to the relay's event: taken within it,
    // also when the relay waited in a backlog, and so before the events queued after the relay.
    void aRelaysUpdateGoesBeforeTheEventsQueuedAfterTheRelay()
    {
        QVariantMap nameMap;
        QVERIFY(HearTheTransmitterOfGateway77(nameMap));
        auto pZelt = Tx().GetTransmitterController("zeltTransmitter");
        QSListModel *pModel = Tx().GetTxConnectedModel();
        const auto name = [&]() { return RowValue(pModel, FakeGateways::kTransmitter, TxItem::sName).toString(); };
        // Read together with the name at each change, so a pair shows which of the two updates
        // came first.
        const auto counter = [&]() {
            return RowValue(pModel, FakeGateways::kTransmitter, TxItem::sHeartbeatCounter).toUInt();
        };
        UseOrderSlices();
        // Empties the queue and lets the window pass, so that the order below depends on the three
        // emits alone.
        Deliver();
        QTest::qWait(kPastAtOnceWindowMs);
        const QString sNameBefore = name();
        // The row as each change of it leaves it.
        QList<QPair<uint, QString>> seen;
        // The lambda refers to local variables, so the connection is cut before the function ends.
        const QMetaObject::Connection watching = connect(pModel, &QAbstractItemModel::dataChanged, this, [&]() {
            seen.append({counter(), name()});
        });

        // A device that comes again waits for a posted slice, and the relay and the rename behind it.
        emit pZelt->DeviceAdded("zeltTransmitter", FakeGateways::kTransmitter);
        // Second in line, behind the device that comes again.
        emit Tx().GetGatewayController()->DevicePayloadAvailable(ZeltTest::Relay(
            QStringLiteral("77"), FakeGateways::kTransmitter,
            ZeltTest::HeartbeatFrame(ZeltTest::TypicalHeartbeat(3, 51), FakeGateways::kTransmitterId), -60));
        nameMap.insert(SubItem::sValue, QStringLiteral("After"));
        emit pZelt->AttributesUpdated("zeltTransmitter", FakeGateways::kTransmitter,
                                      {AttributeItem::ItemView_t(TxItem::sName, nameMap)});
        // All three events wait, or a change would have been seen by now.
        QVERIFY(seen.isEmpty());
        Deliver();
        disconnect(watching);
        // The heartbeat comes first, with the old name still in the row, and then the rename. Had
        // the relay's update been queued behind the rename, the first pair would be counter 10
        // with "After".
        const QList<QPair<uint, QString>> expected{{51u, sNameBefore}, {51u, QStringLiteral("After")}};
        QCOMPARE(seen, expected);
    }

    void anUpdateInsideAMissingListOrOfAMissingRowIsWarned()
    {
        QVERIFY(AddSlot("rx1", kSlot1, "Guitar"));
        MessageCatcher log;
        // Starts from the controller's own map, so the second item is a complete update and only
        // the first one is at fault.
        QVariantMap nameMap = m_pSlots->GetAttributes(kSlot1)->GetSubItemMap(TxItem::sName);
        nameMap.insert(SubItem::sValue, QStringLiteral("Lead guitar"));
        emit m_pSlots->AttributesUpdated(
            "rezizeTransmitter", kSlot1,
            {AttributeItem::ItemView_t({{QStringLiteral("noSuchList"), QStringLiteral("1")}}, "rssi", QVariantMap()),
             AttributeItem::ItemView_t(TxItem::sName, nameMap)});
        Deliver();
        // The first item names a list that the device does not have. It is skipped with a warning,
        // and the rest of the same update goes on.
        QVERIFY(log.Contains(QtWarningMsg, "Failed to find requested attribute: "));
        // The other item is written.
        QCOMPARE(RowValue(Tx().GetTxConnectedModel(), kSlot1, TxItem::sName).toString(), QStringLiteral("Lead guitar"));

        emit m_pSlots->AttributesUpdated("rezizeTransmitter", "noSuchSlot",
                                         {AttributeItem::ItemView_t(TxItem::sName, nameMap)});
        // An update without any item for a gateway without a row: the warning depends on the row
        // alone.
        emit Tx().GetGatewayController()->AttributesUpdated("zeltGateway", "99", {});
        Deliver();
        QVERIFY(log.Contains({"Failed to update transmitter in model with device ID: ", "noSuchSlot"}));
        QVERIFY(log.Contains({"Failed to update Gateway in model with device ID: ", "99"}));
    }

    void rezizePayloadsGoBothWays()
    {
        QVERIFY(AddSlot("rx1", kSlot1, "Guitar"));
        // Kept in a variable so that the controller's record can be searched for this very
        // payload.
        const auto pIn = TestSupport::SlotPayload("rx1", kSlot1, {{TxItem::sName, "Guitar 2"}});
        emit Tx().PayloadToStore(pIn);
        QVERIFY(QTest::qWaitFor([&]() { return m_pSlots->payloads.contains(pIn); }, kWaitMs));

        // A setting of a slot transmitter leaves the store as one request for its receiver.
        QSignalSpy out(&Tx(), &TransmitterStore::PayloadFromStore);
        Tx().dispatch(AppActionTypes::SetDeviceConfigRequest, Message({{"szFamily", "rezizeTransmitter"},
                                                                       {"szDeviceId", kSlot1},
                                                                       {"nestedItems", QVariantMap{{"channels", "2"}}},
                                                                       {"szItemKey", TxItem::sAudioMicGain},
                                                                       {"value", 6}}));
        // The controller has the request as soon as dispatch returns, so there is no wait here.
        // The payload to the receiver comes later and is waited for.
        QCOMPARE(m_pSlots->configs.size(), 1);
        QCOMPARE(m_pSlots->configs.first().sDeviceId, kSlot1);
        QCOMPARE(m_pSlots->configs.first().list.size(), 1);
        // The action named a nested item, channels 2, but the request arrives without a path: for
        // this family the store passes on the item and its value alone.
        QVERIFY(m_pSlots->configs.first().list.first().path.isEmpty());
        QCOMPARE(m_pSlots->configs.first().list.first().item, TxItem::sAudioMicGain);
        QVERIFY(Utils::IsSameValue(m_pSlots->configs.first().list.first().value, 6));
        // The wait is met only by a signal that comes after it starts, so the payload has to leave
        // in a later turn of the event loop.
        QVERIFY(out.wait(kWaitMs));
        const auto pOut = out.first().first().value<DevicePayload::Ptr_t>();
        QVERIFY(pOut);
        // Addressed to the receiver that holds the slot, not to the slot's own id.
        QCOMPARE(pOut->targetId, QStringLiteral("rx1"));
        QVERIFY(pOut->settings.contains(TxItem::sAudioMicGain));

        // A command for a slot transmitter goes nowhere.
        Tx().dispatch(AppActionTypes::SendDeviceCommandRequest, Message({{"szFamily", "rezizeTransmitter"},
                                                                         {"szDeviceId", kSlot1},
                                                                         {"nestedItems", QVariantMap()},
                                                                         {"szCommandKey", TxItem::sIdentifyMe},
                                                                         {"payload", true}}));
        // Nothing reaches the controller, and the direct call below answers false, so a caller can
        // tell that the command was not sent.
        QVERIFY(m_pSlots->commands.isEmpty());
        QVERIFY(!Tx().SendDeviceCommandRequest("rezizeTransmitter", kSlot1, {}, TxItem::sIdentifyMe, true));
    }

    void zeltRequestsCarryTheSessionLinkIdAndReachEveryGateway()
    {
        // Two gateways, of which just the first hears the transmitter. The request still has to go
        // out through both.
        FakeZeltGateway *pNear = m_pGateways->Add(77);
        FakeZeltGateway *pFar = m_pGateways->Add(88);
        QVERIFY(pNear && pFar);
        QVERIFY(m_pGateways->HearUntilRow(*pNear, 10));

        // Set before the requests, since a frame takes the link id that holds when it is built.
        // 0x0101 differs from the default 0 and reads the same in either byte order.
        Tx().dispatch(AppActionTypes::SetStoreConfigRequest, Message({{"szStoreId", "transmitterStore"},
                                                                      {"nestedItems", QVariantMap()},
                                                                      {"szItem", Item::s_szLinkId},
                                                                      {"value", 0x0101}}));
        Tx().dispatch(AppActionTypes::SetDeviceConfigRequest, Message({{"szFamily", "zeltTransmitter"},
                                                                       {"szDeviceId", FakeGateways::kTransmitter},
                                                                       {"nestedItems", QVariantMap()},
                                                                       {"szItemKey", TxItem::sPowerMode},
                                                                       {"value", 0}}));
        // Exactly one load per gateway: setting the link id alone sends nothing over the radio.
        QVERIFY(QTest::qWaitFor([&]() { return TestSupport::Loads(*pNear).size() == 1; }, kWaitMs));
        QVERIFY(QTest::qWaitFor([&]() { return TestSupport::Loads(*pFar).size() == 1; }, kWaitMs));
        const TestSupport::RadioLoad load = TestSupport::Loads(*pNear).first();
        // Asked first, since the other fields of the frame have a meaning only when it could be
        // parsed.
        QVERIFY(load.frame.fParsed);
        QCOMPARE(load.frame.command, FrameCommand::PowerModeSet);
        QCOMPARE(load.frame.destinationId, FakeGateways::kTransmitterId);
        QCOMPARE(load.frame.linkId, uint16_t(0x0101));
        // Both gateways carry the same request, not two requests of their own.
        QCOMPARE(TestSupport::Loads(*pFar).first().frame.payload, load.frame.payload);
        // The row shows the request pending.
        QVERIFY(QTest::qWaitFor(
            [&]() {
                const QSListModel *pModel = Tx().GetTxConnectedModel();
                const QVariantMap powerMode = pModel->get(RowOf(Tx().GetTxConnectedModel(), FakeGateways::kTransmitter))
                                                  .value(TxItem::sPowerMode)
                                                  .toMap();
                // The requested value stands beside the current one until the device reports. Here
                // it is 0, the value that was asked for.
                return Utils::IsSameValue(powerMode.value(SubItem::sRequestedValue), 0u);
            },
            kWaitMs));

        // A command carries the link id too.
        Tx().dispatch(AppActionTypes::SendDeviceCommandRequest, Message({{"szFamily", "zeltTransmitter"},
                                                                         {"szDeviceId", FakeGateways::kTransmitter},
                                                                         {"nestedItems", QVariantMap()},
                                                                         {"szCommandKey", TxItem::sIdentifyMe},
                                                                         {"payload", true}}));
        // Two in all, so the command added one load and the setting was not repeated meanwhile.
        QVERIFY(QTest::qWaitFor([&]() { return TestSupport::Loads(*pNear).size() == 2; }, kWaitMs));
        QCOMPARE(TestSupport::Loads(*pNear).last().frame.command, FrameCommand::IdentifyMe);
        QCOMPARE(TestSupport::Loads(*pNear).last().frame.linkId, uint16_t(0x0101));

        // A gateway setting goes to that gateway.
        const int nConfigSets = pFar->CountApplication(Zelt::GatewayDevicePayload::ApplicationMode::ConfigSet);
        // Compared with the count taken just before, so configuration messages from the time of
        // connecting do not count.
        QVERIFY(Tx().SetDeviceConfigRequest("zeltGateway", "88", GatewayItem::sName, QStringLiteral("Far")));
        QVERIFY(QTest::qWaitFor(
            [&]() {
                return pFar->CountApplication(Zelt::GatewayDevicePayload::ApplicationMode::ConfigSet) > nConfigSets;
            },
            kWaitMs));

        // A family without a controller is not served.
        QVERIFY(!Tx().SetDeviceConfigRequest("em373xReceiver", "1", "name", "x"));
        // A family name that the store does not know is refused for commands as for settings, and
        // neither call needs a device to exist.
        QVERIFY(!Tx().SendDeviceCommandRequest("em373xReceiver", "1", {}, "identifyMe", true));
    }

    // Three keys with two faults each give six rows, from "szFamily missing" to "szItemKey a
    // number".
    void aSettingActionWithoutItsTextsIsIgnored_data()
    {
        QTest::addColumn<QVariantMap>("message");
        const QVariantMap complete{{"szFamily", "rezizeTransmitter"},
                                   {"szDeviceId", kSlot1},
                                   {"nestedItems", QVariantMap()},
                                   {"szItemKey", TxItem::sName},
                                   {"value", "x"}};
        // These three have to be texts. "nestedItems" and "value" are left out, since the test is
        // about the texts alone.
        for (const QString sKey : {"szFamily", "szDeviceId", "szItemKey"}) {
            QVariantMap missing = complete;
            missing.remove(sKey);
            QTest::newRow(qPrintable(sKey + " missing")) << missing;
            QVariantMap number = complete;
            // The number 5 could be converted to the text "5". It must be refused all the same, so
            // the type is what counts.
            number.insert(sKey, 5);
            QTest::newRow(qPrintable(sKey + " a number")) << number;
        }
    }

    void aSettingActionWithoutItsTextsIsIgnored()
    {
        QFETCH(QVariantMap, message);
        // The slot exists, so the complete message would reach the controller, and an empty record
        // is due to the damaged key.
        QVERIFY(AddSlot("rx1", kSlot1, "Guitar"));
        Tx().dispatch(AppActionTypes::SetDeviceConfigRequest, Message(message));
        QVERIFY(m_pSlots->configs.isEmpty());
    }

    void storeSettingsKeepToTheirLimits_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<uint>("expected");
        // 40 is above the limit of 30 and becomes 30, and the next row's 2 becomes 5: a value out
        // of range is moved to the nearest limit and not refused.
        QTest::newRow("expire time 40") << Item::s_szZeltBroadcastExpireTime << QVariant(40) << 30u;
        QTest::newRow("expire time 2") << Item::s_szZeltBroadcastExpireTime << QVariant(2) << 5u;
        // A double within the range, as a script hands numbers over, is stored as the unsigned 20.
        QTest::newRow("expire time 20") << Item::s_szZeltBroadcastExpireTime << QVariant(20.0) << 20u;
        QTest::newRow("link id 70000") << Item::s_szLinkId << QVariant(70000) << 65534u;
        QTest::newRow("link id 4660") << Item::s_szLinkId << QVariant(4660) << 4660u;
    }

    void storeSettingsKeepToTheirLimits()
    {
        QFETCH(QString, item);
        QFETCH(QVariant, value);
        QFETCH(uint, expected);
        QSignalSpy changed(&Tx(), &Store::hydratableDataChanged);
        // Kept for the first half of the test, in which nothing may change.
        const QVariant before = Setting(item);

        // Another store's request changes nothing here.
        Tx().dispatch(
            AppActionTypes::SetStoreConfigRequest,
            Message(
                {{"szStoreId", "receiverStore"}, {"nestedItems", QVariantMap()}, {"szItem", item}, {"value", value}}));
        QVERIFY(Utils::IsSameValue(Setting(item), before));
        // A message for another store must not mark the session as changed either.
        QCOMPARE(changed.count(), 0);

        // The same message but for the store's id, so the id alone decides.
        Tx().dispatch(AppActionTypes::SetStoreConfigRequest, Message({{"szStoreId", "transmitterStore"},
                                                                      {"nestedItems", QVariantMap()},
                                                                      {"szItem", item},
                                                                      {"value", value}}));
        QVERIFY2(Utils::IsSameValue(Setting(item), expected), qPrintable(Setting(item).toString()));
        // The model has to show the limited value and not the one that was asked for.
        QVERIFY(Utils::IsSameValue(Tx().GetAttributeModel()->value(item).toMap().value(SubItem::sValue), expected));
        // One signal, also where the value was limited. The expected values differ from the
        // defaults 10 and 0, so each row is a real change.
        QCOMPARE(changed.count(), 1);
    }

    void statusItemsAreNeitherSavedNorAChangeOfTheSession()
    {
        // Starts before the gateway connects, so a signal caused by the connection would be
        // counted.
        QSignalSpy changed(&Tx(), &Store::hydratableDataChanged);
        QVERIFY(m_pGateways->Add(77));
        // Makes sure that a status item did change; otherwise the count of 0 would prove nothing.
        QVERIFY(Utils::IsSameValue(Setting(Item::s_szZeltBroadcastAvailable), true));
        QCOMPARE(changed.count(), 0);

        const QVariantMap entry = Tx().Dehydrate().toMap();
        QCOMPARE(entry.keys(), QStringList{"transmitterStore"});
        // The two settings and the store's own identification. None of the broadcast status items
        // is in the entry, although two of them hold a value at this moment.
        QCOMPARE(entry.value("transmitterStore").toMap().keys(),
                 (QStringList{"id", "linkId", "storeId", "storeVersion", "zeltBroadcastExpireTime"}));
    }

    void theSelectionFlagIsARowValueOnly()
    {
        QVERIFY(AddSlot("rx1", kSlot1, "Guitar"));
        QSListModel *pModel = Tx().GetTxConnectedModel();
        Tx().dispatch(AppActionTypes::ToggleTransmitterSelection,
                      Message({{"szDeviceId", kSlot1}, {"fNewValue", true}}));
        // Set within the dispatch, without a pass of the event loop.
        QCOMPARE(pModel->get(RowOf(pModel, kSlot1)).value(TransmitterStore::s_szRowSelected), QVariant(true));
        // The flag lives in the row alone. In the controller's tree it would count as a property
        // of the device.
        QVERIFY(!m_pSlots->GetAttributes(kSlot1)->Contains(TransmitterStore::s_szRowSelected));

        MessageCatcher log;
        Tx().OnTransmitterSelectionToggled("nobody", true);
        // An id without a row is reported and otherwise ignored.
        QVERIFY(log.Contains({"Failed to update transmitter in model with device ID: ", "nobody"}));
    }

    void lookUpsOfTheChannelStore()
    {
        QVERIFY(AddSlot("rx1", kSlot1, "Guitar"));
        QVERIFY(AddSlot("rx1", kSlot2, "Bass"));
        QVERIFY(AddSlot("rx2", kSlot3, "Guitar"));
        // The look-up covers the whole family: the two guitars belong to different receivers, and
        // both are found.
        QCOMPARE(Tx().FindTransmitterDevices("rezizeTransmitter", TxItem::sName, "Guitar"),
                 (QStringList{kSlot1, kSlot3}));
        // No match is an ordinary answer and gives an empty list.
        QCOMPARE(Tx().FindTransmitterDevices("rezizeTransmitter", TxItem::sName, "Drums"), QStringList());
        QCOMPARE(Tx().GetTransmitterDeviceItemValue("rezizeTransmitter", kSlot2, TxItem::sName).toString(),
                 QStringLiteral("Bass"));
        // An id the controller does not hold answers with the schema's default.
        QVERIFY(
            !Tx().GetTransmitterDeviceItemValue("rezizeTransmitter", "nobody", TxItem::sHeartbeatCounter).isValid());

        FakeZeltGateway *pGateway = m_pGateways->Add(77);
        QVERIFY(pGateway);
        QVERIFY(m_pGateways->HearUntilRow(*pGateway, 10));
        // The id can be searched like any other item.
        QCOMPARE(Tx().FindTransmitterDevices("zeltTransmitter", MapAttributeItem::Item::sId, "4660"),
                 QStringList{"4660"});

        MessageCatcher log;
        // The store serves gateway settings under this family name, but the look-ups are for
        // transmitters, so it counts as unsupported here.
        QCOMPARE(Tx().FindTransmitterDevices("zeltGateway", TxItem::sName, "Guitar"), QStringList());
        QVERIFY(!Tx().GetTransmitterDeviceItemValue("kv70SlxdReceiver", kSlot1, TxItem::sName).isValid());
        // One warning from each of the two calls, so neither failed without a word.
        QCOMPARE(log.Count({"Unsupported device family"}), 2);
    }

    void theSessionEntryRoundTrips()
    {
        QStringList log;
        SessionStoreCreators creators = TestSupport::TestStoreCreators(
            &log, {Kind::Channel, Kind::Frequency, Kind::Receiver, Kind::Group, Kind::Note});
        // The creator gets the application store as parent and passes it on, which makes the
        // application store the owner.
        creators.Set(Kind::Transmitter, [](QObject *pParent) {
            return new TransmitterStore(pParent, TestSupport::StandInRezizeFactory());
        });
        // Comes before the application store, whose wiring would otherwise log unheard.
        MessageCatcher messages;
        TestSupport::AppStoreUnderTest app(creators);
        // The real store fits every row of the application store's wiring.
        QVERIFY(!messages.Has("Failed to connect the session stores"));
        app.InitializeApplication();
        auto *pStore = qobject_cast<TransmitterStore *>(app.GetSessionStore(Kind::Transmitter));
        QVERIFY(pStore);
        QCOMPARE(pStore->parent(), &app);

        // Goes through the application store, so the test also covers the way an action takes from
        // there to the store it names.
        const auto set = [&](const QString &sItem, const QVariant &value) {
            app.dispatch(AppActionTypes::SetStoreConfigRequest, Message({{"szStoreId", "transmitterStore"},
                                                                         {"nestedItems", QVariantMap()},
                                                                         {"szItem", sItem},
                                                                         {"value", value}}));
        };
        set(Item::s_szLinkId, 1234);
        // Asked between the two changes, so the link id alone is known to mark the session.
        QVERIFY(app.IsSessionOutOfDate());
        set(Item::s_szZeltBroadcastExpireTime, 20);

        QTemporaryDir dir;
        const QString sPath = dir.filePath("session.svs");
        QVERIFY(app.SaveSession(sPath));
        // The file is read as plain JSON and not through the store, so an error made both in
        // saving and in loading would still show.
        const QVariantMap file = QJsonDocument::fromJson(TestSupport::ReadFile(sPath)).toVariant().toMap();
        const QVariantMap entry = file.value("transmitterStore").toMap();
        QCOMPARE(entry.keys(), QStringList{"transmitterStore"});
        const QVariantMap settings = entry.value("transmitterStore").toMap();
        QVERIFY(settings.contains("storeId") && settings.contains("storeVersion"));
        QVERIFY(!settings.contains(Item::s_szZeltBroadcastCountdown));
        // A setting is saved as a map of its sub-items, so the number is found one level further
        // down.
        QVERIFY(Utils::IsSameValue(settings.value(Item::s_szLinkId).toMap().value(SubItem::sValue), 1234));

        app.NewSession();
        // Both settings are back at their defaults, so the values after the load can come only
        // from the file.
        QVERIFY(Utils::IsSameValue(pStore->GetStoreAttributes()->GetValue(Item::s_szLinkId), 0u));
        QVERIFY(Utils::IsSameValue(pStore->GetStoreAttributes()->GetValue(Item::s_szZeltBroadcastExpireTime), 10u));

        QVERIFY(app.LoadSession(sPath));
        QVERIFY(Utils::IsSameValue(pStore->GetStoreAttributes()->GetValue(Item::s_szLinkId), 1234u));
        QVERIFY(Utils::IsSameValue(pStore->GetStoreAttributes()->GetValue(Item::s_szZeltBroadcastExpireTime), 20u));
        // The status items are not in the file, and the load leaves them without a value.
        QVERIFY(!pStore->GetStoreAttributes()->GetValue(Item::s_szZeltBroadcastCountdown).isValid());
        QVERIFY(!pStore->GetStoreAttributes()->GetValue(Item::s_szZeltActiveBroadcastAddress).isValid());
        // The load has to reach the model too, since the tree alone does not show that the view
        // follows.
        QVERIFY(Utils::IsSameValue(pStore->GetAttributeModel()->value(Item::s_szLinkId).toMap().value(SubItem::sValue),
                                   1234u));

        // An entry of another store is refused; one of another version too.
        QVariantMap wrong = entry;
        // A copy of the good settings in which just the version is exchanged, so the refusal
        // cannot have another cause.
        QVariantMap wrongSettings = settings;
        wrongSettings.insert("storeVersion",
                             QVariantMap{{"value", 2}, {"attributeType", "property"}, {"valueType", 1}});
        wrong.insert("transmitterStore", wrongSettings);
        QVERIFY(!pStore->Rehydrate(wrong));
        // The link id was 1234 before. A refused entry therefore leaves the store with its
        // defaults and not with the settings it had.
        QVERIFY(Utils::IsSameValue(pStore->GetStoreAttributes()->GetValue(Item::s_szLinkId), 0u));
    }
};

// Models and sockets work with a core application, so no display is needed.
QTEST_GUILESS_MAIN(TestTransmitterStore)
#include "tst_transmitter_store.moc"
