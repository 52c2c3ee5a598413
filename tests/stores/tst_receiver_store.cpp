#include "StoreTestSupport.h"

#include "core/qml/DeviceLiveData.h"
#include "devices/DummyConnector.h"
#include "devices/em373x/ReceiverController.h"
#include "devices/kv70slxd/ReceiverController.h"
#include "devices/ReceiverController.h"
#include "devices/ReceiverDevice.h"
#include "devices/rezize/DevicePayload.h"
#include "devices/rezize/ReceiverController.h"
#include "devices/TcpSocketConnector.h"
#include "stores/AppActionTypes.h"
#include "stores/ReceiverStore.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/em373x/FakeEm3732.h"
#include "tests/support/MessageCatcher.h"

#include <QJSEngine>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Orvo;
using TestSupport::MessageCatcher;
using Path = AttributeItem::NestedItems_t;
using Views = AttributeItem::ItemViewList_t;

namespace {

// These strings are the keys of m_controllers and the family argument of the store's calls.
// GetFamilies() is expected in their sorted order, em373x, kv70, rezize, which is not the order in
// which the controllers are created.
const QString sRezize = QStringLiteral("rezizeReceiver");
const QString sEm = QStringLiteral("em373xReceiver");
const QString sKv70 = QStringLiteral("kv70SlxdReceiver");
// Upper limit for waits that include connecting to a fake receiver and loading it, or noticing a
// lost link. A wait ends as soon as its condition holds, so a generous limit costs time only when
// a test fails.
constexpr int s_nLoadTimeoutMs = 20000;

// A path of one step: an item given with it belongs to the channel itself, such as channelName.
Path ChannelPath(const QString &sChannel)
{
    return {{QStringLiteral("channels"), sChannel}};
}
// The order of the steps counts, since the slot is looked up inside the channel: SlotPath("2",
// "1") is slot 1 of channel 2.
Path SlotPath(const QString &sChannel, const QString &sSlot)
{
    return {{QStringLiteral("channels"), sChannel}, {QStringLiteral("slots"), sSlot}};
}

// A receiver of the generic schema with its channels, two antennas and two slots each.
class StandInReceiver : public ReceiverDevice
{
public:
    StandInReceiver(const QString &sFamily, const QString &sId, int nChannels)
        : ReceiverDevice(sFamily, sId), m_pConnector(QSharedPointer<DummyConnector>::create(sId))
    {
        // Channel ids count from 1, so nChannels = 4 gives "1" to "4", and these ids become the
        // second half of the row keys, as in "A1|4".
        for (int n = 1; n <= nChannels; ++n) {
            const QString sChannel = QString::number(n);
            CreateDefaultChannelAttributesMap(sFamily, sId, sId, sChannel, GetAttributes());
            // The same two ids serve for the antennas and for the slots, which is why the tests
            // expect both lists of a channel to have two elements.
            for (const QString &sElement : {QStringLiteral("1"), QStringLiteral("2")}) {
                CreateDefaultChannelAntennaAttributesMap(sChannel, sElement, GetAttributes());
                CreateDefaultChannelSlotAttributesMap(sChannel, sElement, GetAttributes());
            }
        }
        // The id is also stored as an attribute, so that a unit row has a value to compare. The
        // false is what the tests pass too when they emit AttributesUpdated on their own; calls
        // without it rely on the device to announce the change.
        GetAttributes()->SetValues({AttributeItem::ItemView_t(QStringLiteral("deviceId"), sId)}, false);
    }

    // Nothing has to be loaded: Add() hands the finished device straight to OnDeviceInitialized().
    bool Init() override { return true; }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(const FirmwareImages_t &) override { return false; }
    void Close() override {}
    // Settings that reach the device are dropped, so a requested meter rate does not alter the
    // attribute tree or the rows; tests read the request from the controller's log instead.
    void SetConfig(const Views &) override {}
    void SendCommand(const Views &) override {}
    void ReadDevicePayload(const DevicePayload::Ptr_t &) override {}
    Connector::Ptr_t GetConnector() const override { return m_pConnector; }

    // A payload for a slot transmitter, as the receiver hands it to its controller.
    void EmitPayload(const DevicePayload::Ptr_t &pPayload) { emit DevicePayloadAvailable(pPayload); }

private:
    const Connector::Ptr_t m_pConnector;
};

// A receiver controller of any family whose devices the test hands in; it records what the store
// asks of it.
class StandInController : public Orvo::ReceiverController
{
public:
    // One logged call, with the whole view list as it was passed, so a test can check path, item
    // and value as well as the receiver.
    struct Request_t
    {
        QString sDeviceId;
        Views views;
    };

    explicit StandInController(const QString &sFamily) : m_sFamily(sFamily) {}

    QString GetFamily() const override { return m_sFamily; }
    void SetScannerPeriod(unsigned int period) override { nScannerPeriod = period; }
    // Counted rather than flagged, so that construction() can tell one start from two.
    void StartScanner() override { ++nStarts; }
    // The tree that answers when a receiver id is not connected. It is built without a device id,
    // and lookUps() expects a null deviceId from it for the unknown "Z9".
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override
    {
        return ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
    }
    // Logs the request and then lets the base class handle it as well, unlike commands and
    // payloads, which end in their lists.
    void RequestSetConfig(const QString &sDeviceId, const Views &list) override
    {
        // Logged before the base class looks at the id, so a request for a receiver that was never
        // added still shows up. requestsGoToTheFamilysController() depends on that when it
        // configures "K1".
        configs.append({sDeviceId, list});
        DeviceController::RequestSetConfig(sDeviceId, list);
    }
    void RequestSendCommand(const QString &sDeviceId, const Views &list) override
    {
        commands.append({sDeviceId, list});
    }
    void RequestSendDevicePayload(const DevicePayload::Ptr_t &pPayload) override { payloads.append(pPayload); }

    // Enters where a controller reports a device that is ready, so the store sees a normal
    // arrival. When this returns, the rows are in place and the rate requests are logged. The
    // returned pointer keeps the device alive after RemoveKnownDevice(), which lets a test make a
    // removed receiver speak again.
    QSharedPointer<StandInReceiver> Add(const QString &sId, int nChannels)
    {
        auto pDevice = QSharedPointer<StandInReceiver>::create(m_sFamily, sId, nChannels);
        OnDeviceInitialized(pDevice);
        return pDevice;
    }

    // The meter rates asked for, as "<device>|<channel>=<rate>".
    QStringList MeterRates() const
    {
        // The list keeps the order in which requests came and leaves out other settings, so
        // comparing it whole checks order, count and values at once. A channel 2 asked for 100 on
        // "A1" reads "A1|2=100".
        QStringList rates;
        for (const Request_t &request : configs) {
            for (const AttributeItem::ItemView_t &view : request.views) {
                // The first step of the path names the channel; value(0) yields an empty pair for
                // an empty path instead of asserting. All three texts go into one arg() call,
                // which fills the markers in a single pass, so an id such as "%2" is not taken for
                // a marker.
                if (view.item == QStringLiteral("meterRate"))
                    rates.append(QStringLiteral("%1|%2=%3")
                                     .arg(request.sDeviceId, view.path.value(0).second, view.value.toString()));
            }
        }
        return rates;
    }

    unsigned int nScannerPeriod = 0;
    int nStarts = 0;
    // Grows with every request, including the rate requests that follow each Add(). Tests that
    // count later requests clear it first or allow for those entries.
    QList<Request_t> configs;
    QList<Request_t> commands;
    QList<DevicePayload::Ptr_t> payloads;

protected:
    // A connector never turns into a device here; devices come from Add() alone.
    void CreateDevice(const Connector::Ptr_t &) override {}

private:
    const QString m_sFamily;
};

// A copy of a value that shares none of its lists and maps with it.
QVariant DeepCopy(const QVariant &value)
{
    // Qt containers share their data until one side is written to through the normal interface.
    // Rebuilding each list and map element by element gives a copy that cannot change along with
    // the original, so comparing the two later reveals a list that was altered in place.
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList copy;
        for (const QVariant &element : value.toList())
            copy.append(DeepCopy(element));
        return copy;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap copy;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            copy.insert(it.key(), DeepCopy(it.value()));
        return copy;
    }
    // Numbers, texts and other types without nested lists or maps need no rebuilding. A container
    // type other than the two above would be returned with its data still shared.
    return value;
}

// Keys come in row order, so a comparison with a fixed list also checks the order of the rows and
// that there are no extra ones.
QStringList Keys(const QSListModel *pModel)
{
    QStringList keys;
    for (int row = 0; row < pModel->count(); ++row)
        keys.append(pModel->get(row).value(QStringLiteral("modelUuid")).toString());
    return keys;
}

// Rows are found by modelUuid, which is the receiver id in the unit model and
// "<receiver>|<channel>" in the channel model.
QVariantMap RowOf(const QSListModel *pModel, const QString &sKey)
{
    return pModel->get(pModel->indexOf(QStringLiteral("modelUuid"), sKey));
}

// A role holds a map and the plain content sits under "value". A role that is missing or has no
// such entry gives an invalid QVariant, which is how the tests recognise an attribute that was not
// set.
QVariant ValueOf(const QSListModel *pModel, const QString &sKey, const QString &sRole)
{
    return RowOf(pModel, sKey).value(sRole).toMap().value(QStringLiteral("value"));
}

} // namespace

class TestReceiverStore : public QObject
{
    Q_OBJECT

private:
    // Declared before the store, so it is destroyed after it. Messages passed to dispatch() are
    // objects of this engine.
    QJSEngine m_engine;
    std::unique_ptr<ReceiverStore> m_pStore;
    // Filled as the creators run, which happens while a store is constructed. The pointers are
    // shared with that store, so a test can reach a controller without asking the store for it.
    QMap<QString, QSharedPointer<StandInController>> m_controllers;

    // Makes the kind of object that a script would dispatch. A key left out of the map is truly
    // absent from the message, which the tests for incomplete messages need.
    QJSValue Message(const QVariantMap &values)
    {
        QJSValue message = m_engine.newObject();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            message.setProperty(it.key(), m_engine.toScriptValue(it.value()));
        return message;
    }

    // The stand-in controllers of the three families, in the program's order and periods.
    ReceiverStore::ControllerCreators_t StandIns()
    {
        // Drops the controllers of an earlier store, so that after a second call Family() refers
        // to the newest set. The earlier store keeps its own references and goes on working.
        m_controllers.clear();
        ReceiverStore::ControllerCreators_t creators;
        // The order here differs from the sorted order of GetFamilies(), so construction() can
        // tell that the store does not simply repeat the order of creation.
        const QList<QPair<QString, unsigned int>> families{{sRezize, 3000}, {sEm, 0}, {sKv70, 3000}};
        for (const auto &family : families) {
            // The store calls this after the loop has ended, so the family is captured by value; a
            // reference would outlive the local list. The controller is noted in the map on the
            // way, which is the only link between it and the test.
            creators.append({[this, family]() -> DeviceController::Ptr_t {
                                 auto pController = Controller<StandInController>::Create(family.first);
                                 m_controllers.insert(family.first, pController);
                                 return pController;
                             },
                             family.second});
        }
        return creators;
    }
    // The family must be one whose creator has already run, since the pointer is dereferenced
    // unchecked. The reference stays good after the temporary pointer is gone because the map
    // still holds the controller.
    StandInController &Family(const QString &sFamily) { return *m_controllers.value(sFamily); }
    QSListModel *Units() const { return m_pStore->GetUnitModel(); }
    QSListModel *Channels() const { return m_pStore->GetChannelModel(); }

private Q_SLOTS:
    // QtTest runs this once before the first init(), and runs no test function if it fails.
    void initTestCase() { CONNECTOR_TEST_REQUIRE_NETNS(); }
    // Runs before every test function and every data row, so no receiver, stored rate or logged
    // request carries over.
    void init() { m_pStore = std::make_unique<ReceiverStore>(StandIns(), nullptr); }
    void cleanup()
    {
        // The store goes first, while the map still holds its controllers; clearing the map then
        // gives up the remaining references of the test.
        m_pStore.reset();
        m_controllers.clear();
    }

    void construction()
    {
        QCOMPARE(m_pStore->GetId(), QStringLiteral("receiverStore"));
        QCOMPARE(m_pStore->GetVersion(), 1);
        QCOMPARE(m_pStore->GetFamilies(), (QStringList{sEm, sKv70, sRezize}));
        QCOMPARE(Family(sRezize).nScannerPeriod, 3000u);
        QCOMPARE(Family(sEm).nScannerPeriod, 0u);
        QCOMPARE(Family(sKv70).nScannerPeriod, 3000u);
        // The scanner is started exactly once for each family, also for the one whose period is 0.
        for (const QString &sFamily : {sRezize, sEm, sKv70})
            QCOMPARE(Family(sFamily).nStarts, 1);
        QCOMPARE(Units()->count(), 0);
        QCOMPARE(Channels()->count(), 0);

        // The saved form is a map under the store's id, in which each attribute is itself a map
        // with its value and its attributeType.
        const QVariantMap settings = m_pStore->Dehydrate().toMap().value("receiverStore").toMap();
        QCOMPARE(settings.value("rezizeMeteringRate").toMap().value("value"), QVariant(200u));
        QCOMPARE(settings.value("em373xMeteringRate").toMap().value("value"), QVariant(100u));
        QCOMPARE(settings.value("kv70slxdMeteringRate").toMap().value("value"), QVariant(200u));
        QCOMPARE(settings.value("rezizeMeteringRate").toMap().value("attributeType").toString(),
                 QStringLiteral("config"));
        QVERIFY(m_pStore->GetAttributeModel()->contains("em373xMeteringRate"));

        const QMetaObject *pMeta = m_pStore->metaObject();
        // The properties are looked up by name at run time, as a binding in QML does, so a renamed
        // one would not be noticed by the compiler. The name is the failure message and tells
        // which one is missing.
        for (const char *szProperty : {"unitModel", "unitLiveDataVault", "channelModel", "channelLiveDataVault"})
            QVERIFY2(pMeta->property(pMeta->indexOfProperty(szProperty)).isValid(), szProperty);
        // An object owned by the script engine can be deleted by its garbage collector. The models
        // and vaults belong to the store and must outlive any script that touched them.
        QCOMPARE(QJSEngine::objectOwnership(Units()), QJSEngine::CppOwnership);
        QCOMPARE(QJSEngine::objectOwnership(m_pStore->GetChannelLiveDataVault()), QJSEngine::CppOwnership);
        QCOMPARE(m_pStore->GetChannelId("A1", "3"), QStringLiteral("A1|3"));
    }

    void programControllers()
    {
        // The program's own controllers, keyed by their families, with the Rezize scanner running.
        ReceiverStore store;
        QCOMPARE(store.GetFamilies(), (QStringList{sEm, sKv70, sRezize}));
        MessageCatcher catcher;
        // The family is known and only the receiver is not, so the answer is an empty value
        // without a complaint. An unknown family does get a warning, as lookUps() checks.
        QCOMPARE(store.GetReceiverDeviceItemValue(sRezize, "nobody", "deviceModel"), QVariant());
        QCOMPARE(catcher.Count({"Unsupported device family"}), 0);
    }

    // The rates are the defaults that construction() reads from the saved settings: 100 for the EM
    // 3732 and 200 for the other two.
    void addedReceiverGetsRowsAndItsFamilysRate_data()
    {
        QTest::addColumn<QString>("sFamily");
        QTest::addColumn<QString>("sRate");
        QTest::newRow("Rezize") << sRezize << "200";
        QTest::newRow("EM 3732") << sEm << "100";
        QTest::newRow("Kv70") << sKv70 << "200";
    }
    void addedReceiverGetsRowsAndItsFamilysRate()
    {
        QFETCH(QString, sFamily);
        QFETCH(QString, sRate);
        QSignalSpy added(m_pStore.get(), &ReceiverStore::ReceiverDeviceAdded);
        // The models are filled before the other stores hear of the receiver.
        QStringList seenByListener;
        // Runs inside the signal and so records what a listener can see at that moment, both the
        // rows and the rate requests. It writes to a local variable, so no receiver may be added
        // to this store after the function has returned.
        connect(m_pStore.get(), &ReceiverStore::ReceiverDeviceAdded, this,
                [&]() { seenByListener = Keys(Channels()) + Family(sFamily).MeterRates(); });

        Family(sFamily).Add("A1", 4);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first(), (QList<QVariant>{sFamily, "A1"}));
        QCOMPARE(Keys(Units()), QStringList{"A1"});
        // The channels have rows in their own model; the unit row must not carry the whole channel
        // tree a second time.
        QVERIFY(!RowOf(Units(), "A1").contains("channels"));
        QVERIFY(RowOf(Units(), "A1").contains("deviceModel"));
        QCOMPARE(ValueOf(Units(), "A1", "deviceId").toString(), QStringLiteral("A1"));
        QCOMPARE(Keys(Channels()), (QStringList{"A1|1", "A1|2", "A1|3", "A1|4"}));
        const QVariantMap channel2 = RowOf(Channels(), "A1|2");
        QCOMPARE(channel2.value("antennas").toList().size(), 2);
        QCOMPARE(channel2.value("slots").toList().size(), 2);
        QCOMPARE(channel2.value("id").toMap().value("value").toString(), QStringLiteral("2"));
        // One request for each channel, in channel order: for the EM 3732 that is "A1|1=100" to
        // "A1|4=100".
        const QStringList expectedRates{"A1|1=" + sRate, "A1|2=" + sRate, "A1|3=" + sRate, "A1|4=" + sRate};
        QCOMPARE(Family(sFamily).MeterRates(), expectedRates);
        // Equal to the final state, so both the rows and the rates were complete before the signal
        // went out.
        QCOMPARE(seenByListener, Keys(Channels()) + expectedRates);
        // An arrival in one family must not send anything to the controllers of the others.
        for (const QString &sOther : {sRezize, sEm, sKv70}) {
            if (sOther != sFamily)
                QVERIFY(Family(sOther).configs.isEmpty());
        }
    }

    void liveDataMirrorsTheRows()
    {
        // The live objects are checked out before the receiver exists. They must be filled once
        // the rows with the same keys appear, without a second check-out.
        auto *pUnit = qobject_cast<DeviceLiveData *>(m_pStore->GetUnitLiveDataVault()->CheckOut("A1"));
        auto *pChannel = qobject_cast<DeviceLiveData *>(m_pStore->GetChannelLiveDataVault()->CheckOut("A1|2"));
        QVERIFY(pUnit && pChannel);
        Family(sRezize).Add("A1", 2);
        QCOMPARE(pUnit->value("deviceId").toMap().value("value").toString(), QStringLiteral("A1"));
        QCOMPARE(pChannel->value("id").toMap().value("value").toString(), QStringLiteral("2"));
        QCOMPARE(pChannel->value("slots").toList().size(), 2);
        // Each CheckOut() is paired with a CheckIn() under the same key.
        m_pStore->GetUnitLiveDataVault()->CheckIn("A1");
        m_pStore->GetChannelLiveDataVault()->CheckIn("A1|2");
    }

    // The ids are chosen to trip a removal that compares beginnings of keys. "R1" begins "R10" and
    // "R100", and even "R1|" with its separator begins "R1|x|1", the only channel row of the
    // receiver "R1|x".
    void removalDropsOnlyTheReceiversOwnRows()
    {
        StandInController &rezize = Family(sRezize);
        rezize.Add("R1", 2);
        rezize.Add("R10", 2);
        rezize.Add("R1|x", 1);
        Family(sEm).Add("R100", 1);
        // Two channels each for R1 and R10 and one each for R1|x and R100 make six rows.
        QCOMPARE(Channels()->count(), 6);

        QSignalSpy removed(m_pStore.get(), &ReceiverStore::ReceiverDeviceRemoved);
        rezize.RemoveKnownDevice("R1");
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first(), (QList<QVariant>{sRezize, "R1"}));
        QCOMPARE(Keys(Units()), (QStringList{"R10", "R1|x", "R100"}));
        QCOMPARE(Keys(Channels()), (QStringList{"R10|1", "R10|2", "R1|x|1", "R100|1"}));

        // A second removal, and one of an unknown id, change nothing.
        m_pStore->OnReceiverDeviceRemoved(sRezize, "R1");
        // "R" is the beginning of every id still present but the id of no receiver, so no row may
        // go.
        m_pStore->OnReceiverDeviceRemoved(sRezize, "R");
        QCOMPARE(Keys(Channels()), (QStringList{"R10|1", "R10|2", "R1|x|1", "R100|1"}));

        // An id that contains the separator itself must still find its own row, and no other.
        rezize.RemoveKnownDevice("R1|x");
        QCOMPARE(Keys(Channels()), (QStringList{"R10|1", "R10|2", "R100|1"}));
    }

    void deviceIdsFromTheNetworkAreNoPatterns()
    {
        // A device id that holds markers is joined, never filled in.
        QCOMPARE(m_pStore->GetChannelId("%2", "1"), QStringLiteral("%2|1"));
        // Filling a pattern "%1|%2" in two steps would go wrong here: the first step gives
        // "A%1|%2", and the second would replace the marker inside the id and end with "A%2|%2".
        QCOMPARE(m_pStore->GetChannelId("A%1", "%2"), QStringLiteral("A%1|%2"));
        // With two-step filling, channel 1 of "%2" would get the key "1|1", which is exactly the
        // row of the receiver "1" added next. The pair shows both a wrong key and a clash.
        Family(sRezize).Add("%2", 2);
        Family(sRezize).Add("1", 1);
        QCOMPARE(Keys(Channels()), (QStringList{"%2|1", "%2|2", "1|1"}));
        Family(sRezize).RemoveKnownDevice("%2");
        QCOMPARE(Keys(Channels()), QStringList{"1|1"});
    }

    void updatesReachTheirRows()
    {
        const auto pDevice = Family(sRezize).Add("A1", 2);
        QSignalSpy updated(m_pStore.get(), &ReceiverStore::ReceiverDeviceAttributeUpdated);
        // Kept as the state before the change. It also stands for channel 1, whose slots are made
        // from the same defaults and which this batch does not touch.
        const QVariantList slotsBefore = RowOf(Channels(), "A1|2").value("slots").toList();
        pDevice->GetAttributes()->SetValues({
            AttributeItem::ItemView_t(QStringLiteral("deviceModel"), QStringLiteral("AD4D")),
            AttributeItem::ItemView_t(ChannelPath("1"), QStringLiteral("channelName"), QStringLiteral("Lead")),
            AttributeItem::ItemView_t(SlotPath("2", "1"), QStringLiteral("slotStatus"), QStringLiteral("ACTIVE")),
        });
        // The device announces the change through the event loop, so it must be waited for. Three
        // changes set together arrive as one update.
        QTRY_COMPARE(updated.count(), 1);
        QCOMPARE(ValueOf(Units(), "A1", "deviceModel").toString(), QStringLiteral("AD4D"));
        QCOMPARE(ValueOf(Channels(), "A1|1", "channelName").toString(), QStringLiteral("Lead"));
        // The name was set on channel 1 only, and channel 2 must not pick it up.
        QVERIFY(!ValueOf(Channels(), "A1|2", "channelName").isValid());
        // The whole slot list of channel 2 is replaced.
        const QVariantList slotList = RowOf(Channels(), "A1|2").value("slots").toList();
        // Only slot 1 changed, yet the new list must still hold both slots; replacing it with just
        // the changed element would lose slot 2.
        QCOMPARE(slotList.size(), 2);
        QVERIFY(slotList != slotsBefore);
        QCOMPARE(slotList.at(0).toMap().value("slotStatus").toMap().value("value").toString(),
                 QStringLiteral("ACTIVE"));
        // Channel 1 was updated in the same batch, but only its name, so its slot list stays equal
        // to the one before.
        QCOMPARE(RowOf(Channels(), "A1|1").value("slots"), QVariant(slotsBefore));
    }

    // A batch as a device sends it, one view a line: "<channel>/<list>/<element>/<item>=<value>" is
    // written into the device's tree and sent as the tree reports the change (the list's element
    // changed), "<channel>:<role>=<value>" is sent as it is, a plain value for the channel's role.
    // Each channel row then holds, for each role, what the batch's last view of it brings: the list's
    // conversion as the tree has it after the batch, or the plain value; and each row changed by the
    // batch gets one dataChanged for those roles.
    void everyViewOfAListBringsTheSameRow_data()
    {
        QTest::addColumn<QStringList>("batch");
        QTest::newRow("one antenna") << QStringList{"1/antennas/1/rssi=-40"};
        // The elements alternate between the two lists and come back to antenna 2 after a slot, so
        // a store that only merges neighbouring views of one list would be caught.
        QTest::newRow("every antenna and slot of a channel") << QStringList{
            "1/antennas/1/rssi=-41",           "1/antennas/1/rssiLedBitmap=BB", "1/antennas/2/rssi=-42",
            "1/slots/2/slotBatteryMinutes=77", "1/antennas/2/rssiLedBitmap=AA", "1/slots/1/slotBatteryMinutes=12"};
        // Views of both channels and both kinds are mixed. Channel 1 must end with antennas and
        // channelName written, channel 2 with antennas and slots, in one signal each.
        QTest::newRow("lists of two channels, interleaved")
            << QStringList{"1/antennas/1/rssi=-43",       "2/antennas/1/rssi=-44", "1/antennas/2/rssi=-45",
                           "2/slots/1/slotBatteryBars=3", "2/antennas/2/rssi=-46", "1:channelName=Lead"};
        // The last view of the role is the plain one, so the row must show "plain" although the
        // tree holds the new antenna values.
        QTest::newRow("a plain value of the role after the list")
            << QStringList{"1/antennas/1/rssi=-47", "1/antennas/2/rssi=-48", "1:antennas=plain"};
        QTest::newRow("the list after a plain value of its role")
            << QStringList{"1:antennas=plain", "1/antennas/1/rssi=-49", "1/antennas/2/rssi=-50"};
        // Both roles end with a list view, so both rows show the tree. The value -51 set before
        // the plain one is still part of the expected antennas, because the list is converted as
        // it stands after the whole batch.
        QTest::newRow("list, plain value, list")
            << QStringList{"1/antennas/1/rssi=-51", "1:antennas=plain", "1/antennas/2/rssi=-52", "1:slots=other",
                           "1/slots/1/slotBatteryBars=4"};
    }
    void everyViewOfAListBringsTheSameRow()
    {
        QFETCH(QStringList, batch);
        const auto pDevice = Family(sRezize).Add("A1", 2);
        const QSharedPointer<DeviceAttributes> pTree = pDevice->GetAttributes();

        Views views;
        // Channel -> role -> the list whose conversion the role gets ("" for a plain value), and the
        // plain value.
        QMap<QString, QMap<QString, QPair<QString, QVariant>>> expected;
        for (const QString &sLine : std::as_const(batch)) {
            // Split at the first equals sign: "1/antennas/1/rssi=-40" gives the target
            // "1/antennas/1/rssi" and the value "-40".
            const QString sTarget = sLine.section(QLatin1Char('='), 0, 0);
            const QString sValue = sLine.section(QLatin1Char('='), 1);
            if (sTarget.contains(QLatin1Char(':'))) {
                const QString sChannel = sTarget.section(QLatin1Char(':'), 0, 0);
                const QString sRole = sTarget.section(QLatin1Char(':'), 1);
                // Plain values travel in the same form as converted attributes, a map with
                // "value", and the row is expected to hold that map unchanged.
                const QVariant value = QVariantMap{{"value", sValue}};
                views.append(AttributeItem::ItemView_t(ChannelPath(sChannel), sRole, value));
                expected[sChannel][sRole] = {QString(), value};
                continue;
            }
            const QStringList parts = sTarget.split(QLatin1Char('/'));
            const Path path{{QStringLiteral("channels"), parts.at(0)}, {parts.at(1), parts.at(2)}};
            // With false the tree only returns what changed. The views are collected and sent
            // together later, since the point of the test is a single batch.
            const Views changed = pTree->SetValues({AttributeItem::ItemView_t(path, parts.at(3), sValue)}, false);
            // Every list line of a batch has to change the tree and bring back one view; otherwise
            // the expectation noted below would have no view behind it.
            QCOMPARE(changed.size(), 1);
            views += changed;
            // Overwrites what an earlier line noted for the same role, which is how the
            // expectation follows the rule that the last view counts.
            expected[parts.at(0)][parts.at(1)] = {parts.at(1), QVariant()};
        }

        // Created after Add(), so the writes that go with the receiver's arrival are not counted.
        QSignalSpy changedRows(Channels(), &QAbstractItemModel::dataChanged);
        emit Family(sRezize).AttributesUpdated(sRezize, "A1", views);

        // One signal for each changed row, not for each view: the interleaved batch has six views
        // and must give two signals.
        QCOMPARE(changedRows.count(), expected.size());
        int nSignal = 0;
        // QMap walks its keys in sorted order, so the n-th channel here belongs to the n-th
        // signal.
        for (auto channel = expected.cbegin(); channel != expected.cend(); ++channel, ++nSignal) {
            const QString sKey = "A1|" + channel.key();
            const QVariantMap row = RowOf(Channels(), sKey);
            const NestedMapAttributeItem::Ptr_t pChannel =
                pTree->GetNestedMapAttributeItem({{QStringLiteral("channels"), channel.key()}}, false);
            QVERIFY(pChannel);
            QSet<QString> roles;
            for (auto role = channel.value().cbegin(); role != channel.value().cend(); ++role) {
                roles.insert(role.key());
                // An empty list name marks a plain value. Otherwise the tree is converted now,
                // after the batch, and not at the time its view was made.
                const QVariant value = role.value().first.isEmpty()
                                           ? role.value().second
                                           : pChannel->GetMapList(role.value().first)->Convert();
                QCOMPARE(row.value(role.key()), value);
            }
            // One signal per row, in the order of the channel ids, naming exactly the roles written.
            const QModelIndex index = changedRows.at(nSignal).at(0).toModelIndex();
            QCOMPARE(index.row(), Channels()->indexOf(QStringLiteral("modelUuid"), sKey));
            QSet<QString> signalled;
            // The signal names roles by number, so they are translated back to names. Argument 0
            // of dataChanged is the first index and argument 2 the list of roles.
            const QHash<int, QByteArray> names = Channels()->roleNames();
            for (const int nRole : changedRows.at(nSignal).at(2).value<QList<int>>())
                signalled.insert(QString::fromUtf8(names.value(nRole)));
            QCOMPARE(signalled, roles);
            // The set above would hide a role that is named twice; comparing the length of the
            // list catches it.
            QCOMPARE(changedRows.at(nSignal).at(2).value<QList<int>>().size(), roles.size());
        }
    }

    // Round after round of changes to the same lists: each row always holds the lists as the tree has
    // them, and a row value that someone kept from an earlier round stays as it was.
    void listsOfRowsFollowEveryRoundAndKeptValuesStay()
    {
        const auto pDevice = Family(sRezize).Add("A1", 2);
        const QSharedPointer<DeviceAttributes> pTree = pDevice->GetAttributes();
        // Converts the list from the tree at every call, so the rows are compared with the present
        // state and not with an earlier result.
        const auto listOf = [&](const QString &sChannel, const QString &sList) {
            return pTree->GetNestedMapAttributeItem(ChannelPath(sChannel), false)->GetMapList(sList)->Convert();
        };
        QList<QPair<QVariant, QVariant>> kept; // a row's value as it was handed out, and a copy of its content
        for (int nRound = 0; nRound < 8; ++nRound) {
            Views views;
            for (const QString &sChannel : {QStringLiteral("1"), QStringLiteral("2")}) {
                for (const QString &sAntenna : {QStringLiteral("1"), QStringLiteral("2")}) {
                    const Path path{{QStringLiteral("channels"), sChannel}, {QStringLiteral("antennas"), sAntenna}};
                    // The value moves by one in every round, so each antenna really changes:
                    // antenna 1 goes from -41 in round 0 to -48 in round 7, antenna 2 from -42 to
                    // -49.
                    views += pTree->SetValues(
                        {AttributeItem::ItemView_t(path, QStringLiteral("rssi"), -40 - nRound - sAntenna.toInt())},
                        false);
                }
                // The slots change in rounds 1, 4 and 7 only. In the other rounds the row must
                // keep showing the right slots although the batch does not mention them.
                if (nRound % 3 == 1)
                    views += pTree->SetValues({AttributeItem::ItemView_t(SlotPath(sChannel, "2"),
                                                                         QStringLiteral("slotBatteryMinutes"), nRound)},
                                              false);
            }
            emit Family(sRezize).AttributesUpdated(sRezize, "A1", views);
            for (const QString &sChannel : {QStringLiteral("1"), QStringLiteral("2")}) {
                const QVariantMap row = RowOf(Channels(), "A1|" + sChannel);
                QCOMPARE(row.value("antennas"), listOf(sChannel, "antennas"));
                QCOMPARE(row.value("slots"), listOf(sChannel, "slots"));
            }
            // Taken in rounds 0, 2, 4 and 6, so each kept value is followed by at least one more
            // change of the same list.
            if (nRound % 2 == 0) {
                const QVariant value = RowOf(Channels(), "A1|1").value("antennas");
                kept.append({value, DeepCopy(value)});
            }
            // The first of the pair may share its data with the row. If the store altered a list
            // in place, that half would change and differ from the deep copy.
            for (const auto &entry : std::as_const(kept))
                QCOMPARE(entry.first, entry.second);
        }

        // A receiver that comes back under the same id starts from its own lists.
        Family(sRezize).RemoveKnownDevice("A1");
        // Gives anything still queued for the removed receiver time to run before the id is used
        // again.
        ConnectorTest::Spin(50);
        const auto pAgain = Family(sRezize).Add("A1", 1);
        // Only antenna 2 is set on the new receiver. Antenna 1 must show the new receiver's
        // default; a list left over from the old one would bring back its last value, -48.
        const Views views = pAgain->GetAttributes()->SetValues(
            {AttributeItem::ItemView_t(
                {{QStringLiteral("channels"), QStringLiteral("1")}, {QStringLiteral("antennas"), QStringLiteral("2")}},
                QStringLiteral("rssi"), -99)},
            false);
        emit Family(sRezize).AttributesUpdated(sRezize, "A1", views);
        QCOMPARE(RowOf(Channels(), "A1|1").value("antennas"), pAgain->GetAttributes()
                                                                  ->GetNestedMapAttributeItem(ChannelPath("1"), false)
                                                                  ->GetMapList(QStringLiteral("antennas"))
                                                                  ->Convert());
        // Neither the removal nor the new receiver under the same id may reach values handed out
        // before.
        for (const auto &entry : std::as_const(kept))
            QCOMPARE(entry.first, entry.second);
    }

    // One batch that changes a list of every channel of a receiver with many, twice: the rows of all
    // of them get their lists, however many rows the batch starts to keep lists for.
    void aBatchOfManyChannelsReachesEveryRow()
    {
        constexpr int nChannels = 48;
        const auto pDevice = Family(sRezize).Add("M1", nChannels);
        const QSharedPointer<DeviceAttributes> pTree = pDevice->GetAttributes();
        for (int nRound = 0; nRound < 3; ++nRound) {
            Views views;
            for (int n = 1; n <= nChannels; ++n) {
                const Path path{{QStringLiteral("channels"), QString::number(n)},
                                {QStringLiteral("antennas"), QStringLiteral("1")}};
                // Each channel gets a value of its own in each round, so rows mixed up with one
                // another would show: channel 5 gets -5, then -6, then -7.
                views +=
                    pTree->SetValues({AttributeItem::ItemView_t(path, QStringLiteral("rssi"), -n - nRound)}, false);
            }
            // All 48 views go out in one signal; sent one by one they would not test how the store
            // copes with many rows at once.
            emit Family(sRezize).AttributesUpdated(sRezize, "M1", views);
            for (int n = 1; n <= nChannels; ++n) {
                const QString sChannel = QString::number(n);
                QCOMPARE(RowOf(Channels(), "M1|" + sChannel).value("antennas"),
                         pTree->GetNestedMapAttributeItem(ChannelPath(sChannel), false)
                             ->GetMapList(QStringLiteral("antennas"))
                             ->Convert());
            }
        }
    }

    void anUpdateNamingAMissingChannelWritesNothing()
    {
        Family(sRezize).Add("A1", 2);
        // Whole copies of both models, so that any write at all would be noticed, not only one to
        // the roles named below.
        const QVariantList unitsBefore = Units()->storage();
        const QVariantList channelsBefore = Channels()->storage();
        MessageCatcher catcher;
        // The first two views are valid and only channel 9 does not exist. The batch must be
        // refused as a whole, so the valid ones may not be written either, whatever their
        // position.
        emit Family(sRezize).AttributesUpdated(
            sRezize, "A1",
            {AttributeItem::ItemView_t(QStringLiteral("deviceModel"), QVariantMap{{"value", "X"}}),
             AttributeItem::ItemView_t(ChannelPath("1"), QStringLiteral("channelName"), QVariantMap{{"value", "Y"}}),
             AttributeItem::ItemView_t(ChannelPath("9"), QStringLiteral("channelName"), QVariantMap{{"value", "Z"}})});
        QCOMPARE(catcher.Count({"Failed to find requested attribute: "}), 1);
        // Channel 1 exists but has no list "bins", which counts as a missing attribute just like a
        // missing channel.
        emit Family(sRezize).AttributesUpdated(
            sRezize, "A1",
            {AttributeItem::ItemView_t({{"channels", "1"}, {"bins", "1"}}, QStringLiteral("x"), QVariantMap())});
        QCOMPARE(catcher.Count({"Failed to find requested attribute: "}), 2);
        QCOMPARE(Units()->storage(), unitsBefore);
        QCOMPARE(Channels()->storage(), channelsBefore);

        // A list other than the channels is no business of the rows.
        emit Family(sRezize).AttributesUpdated(
            sRezize, "A1", {AttributeItem::ItemView_t({{"banks", "1"}}, QStringLiteral("x"), QVariantMap())});
        // Still the two earlier warnings: the view of "banks" is passed over in silence, because
        // it does not concern a channel at all.
        QCOMPARE(catcher.Warnings().size(), 2);
        QCOMPARE(Channels()->storage(), channelsBefore);
    }

    void nothingOfARemovedReceiverChangesARow()
    {
        StandInController &rezize = Family(sRezize);
        // Holding the old device keeps it alive past its removal, so it can still change its
        // attributes further down.
        const auto pOld = rezize.Add("R1", 2);
        rezize.Add("R10", 2);
        QSignalSpy fromStore(m_pStore.get(), &ReceiverStore::PayloadFromStore);

        // Changes and a payload on their way (queued) when the receiver goes.
        pOld->GetAttributes()->SetValues(
            {AttributeItem::ItemView_t(QStringLiteral("deviceModel"), QStringLiteral("OLD")),
             AttributeItem::ItemView_t(ChannelPath("1"), QStringLiteral("channelName"), QStringLiteral("OLD"))});
        // Nothing between the two changes and the removal runs the event loop, so both are still
        // waiting when the receiver goes.
        pOld->EmitPayload(QSharedPointer<Rezize::DevicePayload>::create());
        rezize.RemoveKnownDevice("R1");
        // Lets the queued change and payload be delivered, or dropped, before the rows are
        // checked. Without the wait the checks would pass simply because nothing had arrived yet.
        ConnectorTest::Spin(100);
        QCOMPARE(Keys(Units()), QStringList{"R10"});
        QCOMPARE(Keys(Channels()), (QStringList{"R10|1", "R10|2"}));
        QCOMPARE(fromStore.count(), 0);

        // Nor does an update that a controller passes on for an id it no longer holds.
        MessageCatcher catcher;
        emit rezize.AttributesUpdated(
            sRezize, "R1",
            {AttributeItem::ItemView_t(QStringLiteral("deviceModel"), QVariantMap{{"value", "LATE"}}),
             AttributeItem::ItemView_t(ChannelPath("1"), QStringLiteral("channelName"),
                                       QVariantMap{{"value", "LATE"}})});
        QCOMPARE(Keys(Units()), QStringList{"R10"});
        QCOMPARE(Keys(Channels()), (QStringList{"R10|1", "R10|2"}));
        // A late update for a receiver that is gone is normal and must not be logged as an error,
        // unlike an unknown channel of a connected receiver.
        QCOMPARE(catcher.Warnings(), QStringList());

        // A new receiver under the old id gets fresh rows that the old one never touches.
        const auto pNew = rezize.Add("R1", 1);
        // The old receiver speaks first and the new one second. Once the new value is visible, an
        // update of the old one would most likely have come through too.
        pOld->GetAttributes()->SetValue(QStringLiteral("deviceModel"), QStringLiteral("OLDER"));
        pNew->GetAttributes()->SetValue(QStringLiteral("firmwareVersion"), QStringLiteral("2.1"));
        QTRY_COMPARE(ValueOf(Units(), "R1", "firmwareVersion").toString(), QStringLiteral("2.1"));
        // A further pause for a late update, since the next check expects something not to happen.
        ConnectorTest::Spin(50);
        QVERIFY(!ValueOf(Units(), "R1", "deviceModel").isValid());
        // The new receiver has one channel where the old one had two, so a leftover "R1|2" would
        // show. Its row comes after those of R10, which were there before.
        QCOMPARE(Keys(Channels()), (QStringList{"R10|1", "R10|2", "R1|1"}));
    }

    void theStoreRateReachesOnlyItsFamily()
    {
        Family(sRezize).Add("A1", 2);
        Family(sEm).Add("E1", 2);
        Family(sEm).Add("E2", 1);
        Family(sKv70).Add("K1", 1);
        // Removes the default rates that were sent on arrival, so that only requests caused by the
        // messages below are counted.
        for (const QString &sFamily : {sRezize, sEm, sKv70})
            Family(sFamily).configs.clear();

        m_pStore->dispatch(AppActionTypes::SetStoreConfigRequest,
                           Message({{"szStoreId", "receiverStore"}, {"szItem", "em373xMeteringRate"}, {"value", 50}}));
        // Every channel of both EM receivers gets the new rate, in the order in which the
        // receivers were added.
        QCOMPARE(Family(sEm).MeterRates(), (QStringList{"E1|1=50", "E1|2=50", "E2|1=50"}));
        // The type is checked separately, because QVariant treats an int and an unsigned int of
        // the same value as equal. The message was built from an int.
        QCOMPARE(Family(sEm).configs.first().views.first().value.typeId(), QMetaType::UInt);
        QVERIFY(Family(sRezize).configs.isEmpty());
        QVERIFY(Family(sKv70).configs.isEmpty());

        // Another store's setting, a value that is no unsigned number, an incomplete message.
        m_pStore->dispatch(AppActionTypes::SetStoreConfigRequest,
                           Message({{"szStoreId", "channelStore"}, {"szItem", "rezizeMeteringRate"}, {"value", 60}}));
        MessageCatcher catcher;
        // A text without a number, a negative number, a fraction and a truth value: each must be
        // refused with a warning instead of being converted to something close.
        for (const QVariant &value : {QVariant("fast"), QVariant(-5), QVariant(2.5), QVariant(true)}) {
            m_pStore->dispatch(
                AppActionTypes::SetStoreConfigRequest,
                Message({{"szStoreId", "receiverStore"}, {"szItem", "rezizeMeteringRate"}, {"value", value}}));
        }
        QCOMPARE(catcher.Count({"Invalid metering rate", "rezizeMeteringRate"}), 4);
        // The message has no "value" at all, so no rate may go out to the Kv70 receiver.
        m_pStore->dispatch(AppActionTypes::SetStoreConfigRequest,
                           Message({{"szStoreId", "receiverStore"}, {"szItem", "kv70slxdMeteringRate"}}));
        QVERIFY(Family(sRezize).configs.isEmpty());
        QVERIFY(Family(sKv70).configs.isEmpty());
        // A refused value must leave the stored rate alone, or it would be sent to the next
        // receiver that is added.
        QCOMPARE(m_pStore->GetStoreAttributes()->GetValue("rezizeMeteringRate"), QVariant(200u));
        // A number as text is a number.
        m_pStore->dispatch(
            AppActionTypes::SetStoreConfigRequest,
            Message({{"szStoreId", "receiverStore"}, {"szItem", "kv70slxdMeteringRate"}, {"value", "40"}}));
        QCOMPARE(Family(sKv70).MeterRates(), QStringList{"K1|1=40"});

        // The rate stored at that moment goes to a receiver added later.
        Family(sEm).Add("E3", 1);
        // E3 gets 50, the rate set above, and not the default of 100.
        QCOMPARE(Family(sEm).MeterRates().last(), QStringLiteral("E3|1=50"));
    }

    void requestsGoToTheFamilysController()
    {
        Family(sRezize).Add("A1", 2);
        MessageCatcher catcher;
        // Keys in sorted order, whatever order the object was written in.
        QJSValue nested = m_engine.newObject();
        // Written with the slots first on purpose. The path must still lead through the channel to
        // the slot, {channels 2} then {slots 1}, because a slot is only found inside its channel.
        // The numbers become text on the way.
        nested.setProperty("slots", 1);
        nested.setProperty("channels", 2);
        QJSValue message = Message({{"szFamily", sRezize}, {"szDeviceId", "A1"}, {"szItemKey", "slotRfOutput"}});
        message.setProperty("nestedItems", nested);
        message.setProperty("value", "ON");
        m_pStore->dispatch(AppActionTypes::SetDeviceConfigRequest, message);
        // Add() caused one rate request for each of the two channels, so the new request is the
        // third and last.
        QCOMPARE(Family(sRezize).configs.size(), 3); // two meter rates, then this one
        const StandInController::Request_t request = Family(sRezize).configs.last();
        QCOMPARE(request.sDeviceId, QStringLiteral("A1"));
        QCOMPARE(request.views.first().path, SlotPath("2", "1"));
        QCOMPARE(request.views.first().item, QStringLiteral("slotRfOutput"));
        QCOMPARE(request.views.first().value, QVariant("ON"));

        QJSValue command = Message({{"szFamily", sEm},
                                    {"szDeviceId", "E1"},
                                    {"nestedItems", QVariantMap{{"channels", 1}}},
                                    {"szCommandKey", "identify"},
                                    {"payload", 3}});
        m_pStore->dispatch(AppActionTypes::SendDeviceCommandRequest, command);
        QCOMPARE(Family(sEm).commands.size(), 1);
        QCOMPARE(Family(sEm).commands.first().views.first().path, ChannelPath("1"));
        QCOMPARE(Family(sEm).commands.first().views.first().value, QVariant(3));

        // A transmitter family: a setting passes silently, a command is reported.
        m_pStore->dispatch(AppActionTypes::SetDeviceConfigRequest, Message({{"szFamily", "zeltTransmitter"},
                                                                            {"szDeviceId", "T1"},
                                                                            {"nestedItems", QVariantMap()},
                                                                            {"szItemKey", "name"},
                                                                            {"value", "x"}}));
        QCOMPARE(catcher.Count(), 0);
        m_pStore->dispatch(AppActionTypes::SendDeviceCommandRequest, Message({{"szFamily", "zeltTransmitter"},
                                                                              {"szDeviceId", "T1"},
                                                                              {"nestedItems", QVariantMap()},
                                                                              {"szCommandKey", "identify"},
                                                                              {"payload", 1}}));
        QCOMPARE(catcher.Count({"Unsupported device family", "zeltTransmitter"}), 1);
        // A message without a key does nothing.
        m_pStore->dispatch(
            AppActionTypes::SendDeviceCommandRequest,
            Message({{"szFamily", sEm}, {"szDeviceId", "E1"}, {"szCommandKey", "identify"}, {"payload", 1}}));
        // The last message has no "nestedItems", so it must not become a command for the whole
        // receiver. The count stays at one, and no further warning appears.
        QCOMPARE(Family(sEm).commands.size(), 1);
        QCOMPARE(catcher.Count(), 1);

        // The form without a path addresses the receiver itself, so the path arrives empty.
        QVERIFY(m_pStore->SetDeviceConfigRequest(sKv70, "K1", "flash", true));
        QCOMPARE(Family(sKv70).configs.last().views.first().path, Path());
        // Family names must match exactly: neither the shortened "rezize" nor the same name in
        // capitals finds a controller, and the caller learns it from the return value.
        QVERIFY(!m_pStore->SetDeviceConfigRequest("rezize", "A1", "flash", true));
        QVERIFY(!m_pStore->SetMeteringRateRequest("REZIZERECEIVER", 10));
        QVERIFY(m_pStore->SetMeteringRateRequest(sKv70, 10));
    }

    void lookUps()
    {
        Family(sRezize).Add("A1", 1);
        Family(sRezize).Add("A2", 1);
        Family(sRezize).Add("A3", 1);
        // Two receivers get the same deviceId, so the look-up has to return more than one. It
        // searches by the attribute but answers with the ids under which the controller holds the
        // receivers, A1 and A3.
        for (const QString &sId : {QStringLiteral("A1"), QStringLiteral("A3")})
            m_pController(sRezize)->GetAttributes(sId)->SetValue(QStringLiteral("deviceId"), QStringLiteral("RX-1"));
        QCOMPARE(m_pStore->FindReceiverDevices(sRezize, "deviceId", QStringLiteral("RX-1")), (QStringList{"A1", "A3"}));
        QCOMPARE(m_pStore->FindReceiverDevices(sEm, "deviceId", QStringLiteral("RX-1")), QStringList());
        QCOMPARE(m_pStore->GetReceiverDeviceItemValue(sRezize, "A2", "deviceId"), QVariant("A2"));
        // The default tree answers for an id that is not connected.
        QVERIFY(m_pStore->GetReceiverDeviceItemValue(sRezize, "Z9", "deviceId").isNull());

        MessageCatcher catcher;
        QCOMPARE(m_pStore->FindReceiverDevices("zeltTransmitter", "deviceId", "RX-1"), QStringList());
        QVERIFY(!m_pStore->GetReceiverDeviceItemValue("zeltTransmitter", "A1", "deviceId").isValid());
        // One warning from each of the two calls, which return an empty list and an invalid value.
        QCOMPARE(catcher.Count({"Unsupported device family", "zeltTransmitter"}), 2);

        // The channel store reaches the look-ups through its interface.
        const ReceiverLookup *pLookup = m_pStore.get();
        QCOMPARE(pLookup->GetFamilies(), m_pStore->GetFamilies());
    }

    void payloadsAreRelayedForTheRezizeReceivers()
    {
        const auto pDevice = Family(sRezize).Add("A1", 1);
        QSignalSpy fromStore(m_pStore.get(), &ReceiverStore::PayloadFromStore);
        auto pOut = QSharedPointer<Rezize::DevicePayload>::create();
        pOut->sourceId = "A1";
        pDevice->EmitPayload(pOut);
        QTRY_COMPARE(fromStore.count(), 1);
        // The pointers are compared, so the very object the receiver sent has to arrive, not a
        // copy of its content.
        QCOMPARE(fromStore.first().first().value<DevicePayload::Ptr_t>(), DevicePayload::Ptr_t(pOut));

        DevicePayload::Ptr_t pIn = QSharedPointer<Rezize::DevicePayload>::create();
        // Payloads come back through a signal of the store itself, and only the Rezize controller
        // may receive them.
        emit m_pStore->PayloadToStore(pIn);
        QCOMPARE(Family(sRezize).payloads, QList<DevicePayload::Ptr_t>{pIn});
        QVERIFY(Family(sEm).payloads.isEmpty());
        QVERIFY(Family(sKv70).payloads.isEmpty());
    }

    void persistence()
    {
        Family(sEm).Add("E1", 1);
        Family(sRezize).Add("A1", 1);
        for (const QString &sFamily : {sRezize, sEm, sKv70})
            Family(sFamily).configs.clear();
        // Taken after the receivers have arrived, to show later that loading settings touches no
        // channel row.
        const QVariantList channels = Channels()->storage();

        QVariantMap saved = m_pStore->Dehydrate().toMap();
        QCOMPARE(saved.keys(), QStringList{"receiverStore"});
        QVariantMap settings = saved.value("receiverStore").toMap();
        QCOMPARE(settings.value("storeId").toMap().value("value").toString(), QStringLiteral("receiverStore"));
        QVariantMap rate = settings.value("em373xMeteringRate").toMap();
        // Only the value inside the attribute's map is changed; the rest stays as Dehydrate()
        // wrote it, so the edited settings are still a valid saved session.
        rate.insert("value", 75);
        settings.insert("em373xMeteringRate", rate);

        // A loaded session with another rate sends it, loading the same again sends nothing, and a
        // new session brings the receivers back to the default that the store then shows.
        QVERIFY(m_pStore->Rehydrate(QVariantMap{{"receiverStore", settings}}));
        QCOMPARE(Family(sEm).MeterRates(), QStringList{"E1|1=75"});
        QCOMPARE(m_pStore->GetAttributeModel()->value("em373xMeteringRate").toMap().value("value"), QVariant(75u));
        // Loading the same settings again leaves the log at one entry: a rate is sent only when it
        // differs from the one already stored.
        QVERIFY(m_pStore->Rehydrate(QVariantMap{{"receiverStore", settings}}));
        QCOMPARE(Family(sEm).MeterRates(), QStringList{"E1|1=75"});
        QVERIFY(Family(sRezize).configs.isEmpty());
        // An empty session resets the store to its defaults. The receivers still run at 75, so
        // they must be told 100, or the store would show a rate they do not have.
        QVERIFY(m_pStore->Rehydrate(QVariantMap()));
        QCOMPARE(Family(sEm).MeterRates(), (QStringList{"E1|1=75", "E1|1=100"}));
        QCOMPARE(m_pStore->GetStoreAttributes()->GetValue("em373xMeteringRate"), QVariant(100u));
        // The Rezize rate was 200 before and after each load, so that family hears nothing.
        QVERIFY(Family(sRezize).configs.isEmpty());
        QCOMPARE(Channels()->storage(), channels);
        QCOMPARE(Keys(Units()), (QStringList{"E1", "A1"}));

        // Settings that carry the id of another store must be refused, even under the right key.
        settings.insert("storeId", QVariantMap{{"value", "channelStore"}});
        MessageCatcher catcher;
        QVERIFY(!m_pStore->Rehydrate(QVariantMap{{"receiverStore", settings}}));
    }

    void wiredByTheApplicationStore()
    {
        TestSupport::TemporaryDataHome home;
        // Declared before the creators and the application store, which write to it through its
        // address and therefore must go first.
        QStringList log;
        SessionStoreCreators creators = TestSupport::TestStoreCreators(
            &log, {SessionStoreCreators::Kind::Transmitter, SessionStoreCreators::Kind::Channel});
        // Replaces the controllers of m_pStore in the map, so from here on Family() means those of
        // the store that the application creates.
        const ReceiverStore::ControllerCreators_t standIns = StandIns();
        creators.Set(SessionStoreCreators::Kind::Receiver,
                     [standIns](QObject *pParent) { return new ReceiverStore(standIns, pParent); });
        MessageCatcher catcher(MessageCatcher::PassOn::Everything);
        TestSupport::AppStoreUnderTest app(creators);
        QVERIFY2(!catcher.Has("Failed to connect the session stores"), qPrintable(catcher.Messages().join('\n')));
        auto *pReceivers = qobject_cast<ReceiverStore *>(app.GetReceiverStore());
        auto *pTransmitters = app.TestStore(SessionStoreCreators::Kind::Transmitter);
        QVERIFY(pReceivers && pTransmitters);

        const auto pDevice = Family(sRezize).Add("A1", 1);
        // An arrival is passed on during Add() itself, so no wait is needed; a removal behaves
        // differently, as shown below.
        QVERIFY(log.contains("channelStore:OnReceiverDeviceAdded(rezizeReceiver,A1)"));

        // Receiver payloads go to the transmitter store, the transmitters' come back to the receivers.
        QSignalSpy toTransmitters(pTransmitters, &TestSupport::TestSessionStore::PayloadToStore);
        pDevice->EmitPayload(QSharedPointer<Rezize::DevicePayload>::create());
        QTRY_COMPARE(toTransmitters.count(), 1);
        DevicePayload::Ptr_t pRequest = QSharedPointer<Rezize::DevicePayload>::create();
        // The way back: what the transmitter store sends out must reach the Rezize controller as
        // the same object.
        emit pTransmitters->PayloadFromStore(pRequest);
        QCOMPARE(Family(sRezize).payloads, QList<DevicePayload::Ptr_t>{pRequest});

        // The transmitter store hears of a removed receiver after the current event.
        Family(sRezize).RemoveKnownDevice("A1");
        // Checked straight after the removal, before events are handled, to prove that the call is
        // deferred. The next line then waits for it to come.
        QVERIFY(!log.contains("transmitterStore:OnReceiverDeviceRemoved(rezizeReceiver,A1)"));
        QTRY_VERIFY(log.contains("transmitterStore:OnReceiverDeviceRemoved(rezizeReceiver,A1)"));

        // Actions reach it through the application store.
        app.dispatch(AppActionTypes::SetStoreConfigRequest,
                     Message({{"szStoreId", "receiverStore"}, {"szItem", "kv70slxdMeteringRate"}, {"value", 20}}));
        QCOMPARE(pReceivers->GetStoreAttributes()->GetValue("kv70slxdMeteringRate"), QVariant(20u));
    }

    void rezizeReceiversOnTheTestNetwork()
    {
        // The program's Rezize controller, fed with connectors to fake receivers on loop-back, as its
        // scanner feeds it after a heartbeat.
        QWeakPointer<Rezize::ReceiverController> pWeakController;
        // The weak pointer gives access to the controller without prolonging its life, so the
        // store decides when it ends. It is set while the store is constructed.
        ReceiverStore store({{[&pWeakController]() -> DeviceController::Ptr_t {
                                  const auto pController = Controller<Rezize::ReceiverController>::Create();
                                  pWeakController = pController;
                                  return pController;
                              },
                              3000}},
                            nullptr);
        QCOMPARE(store.GetFamilies(), QStringList{sRezize});
        QCOMPARE(pWeakController.toStrongRef()->GetScanner().GetPeriod(), 3000u);
        QVERIFY(pWeakController.toStrongRef()->GetScanner().IsActive());

        TestSupport::FakeAsciiReceiver r1(TestSupport::FakeProfiles::Ad4q(false));
        TestSupport::FakeAsciiReceiver r10(TestSupport::FakeProfiles::Ad4d());
        QVERIFY(r1.Listen());
        QVERIFY(r10.Listen());
        // Hands the controller a connector that carries the address and port of a fake. From there
        // on connecting, loading and reporting the receiver run as they would for a real one.
        const auto find = [&pWeakController](const TestSupport::FakeAsciiReceiver &fake, const QString &sId) {
            auto pConnector = QSharedPointer<TcpSocketConnector>::create(sId);
            pConnector->SetValues(
                {{QStringLiteral("ip"), fake.Address().toString()}, {QStringLiteral("port"), fake.Port()}});
            const QSharedPointer<DeviceController> pController = pWeakController.toStrongRef();
            pController->OnConnectorFound(pConnector, ExternalDevicePayload::Ptr_t::create());
        };
        // Set up before the connectors are handed over, so neither of the two arrivals can be
        // missed.
        QSignalSpy added(&store, &ReceiverStore::ReceiverDeviceAdded);
        find(r1, "R1");
        find(r10, "R10");
        QTRY_COMPARE_WITH_TIMEOUT(added.count(), 2, s_nLoadTimeoutMs);

        QCOMPARE(Keys(store.GetUnitModel()).size(), 2);
        QCOMPARE(ValueOf(store.GetUnitModel(), "R1", "deviceModel").toString(), QStringLiteral("AD4Q"));
        QCOMPARE(ValueOf(store.GetUnitModel(), "R10", "deviceModel").toString(), QStringLiteral("AD4D"));
        QStringList channels = Keys(store.GetChannelModel());
        // Which receiver finishes loading first is not fixed, so the keys are sorted. R10 comes
        // before R1 because the character 0 sorts before the separator.
        channels.sort();
        QCOMPARE(channels, (QStringList{"R10|1", "R10|2", "R1|1", "R1|2", "R1|3", "R1|4"}));
        QCOMPARE(RowOf(store.GetChannelModel(), "R1|3").value("antennas").toList().size(), 4);

        // The default rate goes to every channel.
        for (const QString &sChannel : QStringList{"1", "2", "3", "4"})
            QTRY_COMPARE(r1.CommandCount(QStringLiteral("< SET %1 METER_RATE 200 >").arg(sChannel)), 1);
        for (const QString &sChannel : QStringList{"1", "2"})
            QTRY_COMPARE(r10.CommandCount(QStringLiteral("< SET %1 METER_RATE 200 >").arg(sChannel)), 1);
        store.dispatch(AppActionTypes::SetStoreConfigRequest,
                       Message({{"szStoreId", "receiverStore"}, {"szItem", "rezizeMeteringRate"}, {"value", 100}}));
        // Only the last channel of each receiver is checked, channel 4 of R1 and channel 2 of R10,
        // to show that the change reaches the end of both.
        QTRY_COMPARE(r1.CommandCount("< SET 4 METER_RATE 100 >"), 1);
        QTRY_COMPARE(r10.CommandCount("< SET 2 METER_RATE 100 >"), 1);

        // What the receiver reports reaches its channel row.
        r10.SendReport(TestSupport::FakeAsciiReceiver::ChannelReport("1", "CHAN_NAME", "{Lead Vox}"));
        // The name may arrive padded with spaces, so only the text itself is compared.
        QTRY_COMPARE(ValueOf(store.GetChannelModel(), "R10|1", "channelName").toString().trimmed(),
                     QStringLiteral("Lead Vox"));

        // R1 drops its link: its rows go, those of R10 stay.
        QSignalSpy removed(&store, &ReceiverStore::ReceiverDeviceRemoved);
        // The removal is not requested here but has to follow from the lost connection, which the
        // controller must notice by itself; hence the long limit.
        r1.DropLink();
        QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, s_nLoadTimeoutMs);
        QCOMPARE(removed.first(), (QList<QVariant>{sRezize, "R1"}));
        QCOMPARE(Keys(store.GetUnitModel()), QStringList{"R10"});
        QCOMPARE(Keys(store.GetChannelModel()), (QStringList{"R10|1", "R10|2"}));
    }

    void em3732RateReachesOnlyTheEmReceivers()
    {
        // The program's EM 3732 and Rezize controllers with a fake of each inside the test network.
        // The EM 3732 scanner runs at a short period here, so that the fake is found at once.
        QWeakPointer<Rezize::ReceiverController> pWeakRezize;
        ReceiverStore store(
            {{[&pWeakRezize]() -> DeviceController::Ptr_t {
                  const auto pController = Controller<Rezize::ReceiverController>::Create();
                  pWeakRezize = pController;
                  return pController;
              },
              3000},
             {[]() -> DeviceController::Ptr_t { return Controller<Em373x::ReceiverController>::Create(); }, 500}},
            nullptr);
        QCOMPARE(store.GetFamilies(), (QStringList{sEm, sRezize}));
        // Stored before any receiver is known, so the EM 3732 must be given 70 on arrival and
        // never needs the default of 100.
        store.RequestSetConfig("em373xMeteringRate", 70);

        TestSupport::FakeAsciiReceiver rezize(TestSupport::FakeProfiles::Ad4d());
        QVERIFY(rezize.Listen());
        auto pConnector = QSharedPointer<TcpSocketConnector>::create(QStringLiteral("R1"));
        pConnector->SetValues(
            {{QStringLiteral("ip"), rezize.Address().toString()}, {QStringLiteral("port"), rezize.Port()}});
        const QSharedPointer<DeviceController> pRezize = pWeakRezize.toStrongRef();
        pRezize->OnConnectorFound(pConnector, ExternalDevicePayload::Ptr_t::create());
        // This fake is not handed to a controller as the Rezize one is; the running scanner has to
        // find it.
        TestSupport::FakeEm3732 em;
        QVERIFY(em.Start());
        const QString sEmId = em.Identity().sDeviceId;

        QSignalSpy added(&store, &ReceiverStore::ReceiverDeviceAdded);
        QTRY_COMPARE_WITH_TIMEOUT(added.count(), 2, s_nLoadTimeoutMs);
        QCOMPARE(ValueOf(store.GetUnitModel(), sEmId, "deviceModel").toString(), QStringLiteral("EM3732"));
        QVERIFY(RowOf(store.GetChannelModel(), sEmId + "|1").contains("antennas"));
        QVERIFY(RowOf(store.GetChannelModel(), sEmId + "|2").contains("slots"));

        // The stored rate on the wire of the EM 3732, the Rezize rate on the Rezize receiver's.
        QTRY_COMPARE_WITH_TIMEOUT(em.Channel(1).meterRate, quint16(70), s_nLoadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(em.Channel(2).meterRate, quint16(70), s_nLoadTimeoutMs);
        // The Rezize receiver gets its own default of 200, untouched by the rate stored for the
        // other family.
        QTRY_COMPARE(rezize.CommandCount("< SET 2 METER_RATE 200 >"), 1);

        store.dispatch(AppActionTypes::SetStoreConfigRequest,
                       Message({{"szStoreId", "receiverStore"}, {"szItem", "em373xMeteringRate"}, {"value", 50}}));
        QTRY_COMPARE_WITH_TIMEOUT(em.Channel(1).meterRate, quint16(50), s_nLoadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(em.Channel(2).meterRate, quint16(50), s_nLoadTimeoutMs);
        // Leaves time for a wrongly routed command to arrive, since the loop below checks that
        // something did not happen.
        ConnectorTest::Spin(200);
        for (const QString &sCommand : rezize.Commands())
            QVERIFY2(!sCommand.contains("METER_RATE 50"), qPrintable(sCommand));
        // The row shows the new rate too, so the change made on the receiver has come back into
        // the channel model.
        QCOMPARE(ValueOf(store.GetChannelModel(), sEmId + "|1", "meterRate"), QVariant(50u));
    }

    void kv70ReceiversOnTheTestNetwork()
    {
        // The program's Kv70 controller, fed with a connector to a fake Kv70 on loop-back, as its
        // scanner feeds it after a heartbeat.
        QWeakPointer<Kv70Slxd::ReceiverController> pWeakController;
        ReceiverStore store({{[&pWeakController]() -> DeviceController::Ptr_t {
                                  const auto pController = Controller<Kv70Slxd::ReceiverController>::Create();
                                  pWeakController = pController;
                                  return pController;
                              },
                              3000}},
                            nullptr);
        QCOMPARE(store.GetFamilies(), QStringList{sKv70});

        TestSupport::FakeAsciiReceiver fake(TestSupport::FakeProfiles::Kv70());
        QVERIFY(fake.Listen());
        auto pConnector = QSharedPointer<TcpSocketConnector>::create(QStringLiteral("K1"));
        pConnector->SetValues(
            {{QStringLiteral("ip"), fake.Address().toString()}, {QStringLiteral("port"), fake.Port()}});
        const QSharedPointer<DeviceController> pController = pWeakController.toStrongRef();
        // In place before the connector is handed over, so the arrival is counted even if it comes
        // quickly.
        QSignalSpy added(&store, &ReceiverStore::ReceiverDeviceAdded);
        pController->OnConnectorFound(pConnector, ExternalDevicePayload::Ptr_t::create());
        QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nLoadTimeoutMs);
        QCOMPARE(added.first(), (QList<QVariant>{sKv70, "K1"}));
        QCOMPARE(Keys(store.GetUnitModel()), QStringList{"K1"});
        QCOMPARE(Keys(store.GetChannelModel()), (QStringList{"K1|1", "K1|2", "K1|3", "K1|4"}));

        for (const QString &sChannel : QStringList{"1", "2", "3", "4"})
            QTRY_COMPARE(fake.CommandCount(QStringLiteral("< SET %1 METER_RATE 200 >").arg(sChannel)), 1);
        store.dispatch(AppActionTypes::SetStoreConfigRequest,
                       Message({{"szStoreId", "receiverStore"}, {"szItem", "kv70slxdMeteringRate"}, {"value", 150}}));
        // Exactly one command for each channel: a repeated or missing one would fail, not just a
        // wrong rate.
        for (const QString &sChannel : QStringList{"1", "2", "3", "4"})
            QTRY_COMPARE(fake.CommandCount(QStringLiteral("< SET %1 METER_RATE 150 >").arg(sChannel)), 1);

        // A setting of one channel goes through the store's routing to that channel.
        QVERIFY(store.SetDeviceConfigRequest(sKv70, "K1", ChannelPath("2"), "channelName", "Vox"));
        // Only the beginning of the command is compared, so the test does not depend on how the
        // name itself is written on the wire.
        QTRY_VERIFY(fake.Commands().join(' ').contains("< SET 2 CHAN_NAME"));

        QSignalSpy removed(&store, &ReceiverStore::ReceiverDeviceRemoved);
        fake.DropLink();
        QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, s_nLoadTimeoutMs);
        // K1 was the only receiver, so after the link is lost both models must be empty.
        QCOMPARE(store.GetUnitModel()->count(), 0);
        QCOMPARE(store.GetChannelModel()->count(), 0);
    }

private:
    // A method in spite of its name. It gives shared ownership where Family() gives a reference,
    // and it returns null for a family without a controller.
    QSharedPointer<StandInController> m_pController(const QString &sFamily) { return m_controllers.value(sFamily); }
};

// Starts the tests with a QCoreApplication: the queued signals, timers and sockets need its event
// loop, but nothing here needs a display.
QTEST_GUILESS_MAIN(TestReceiverStore)
#include "tst_receiver_store.moc"
