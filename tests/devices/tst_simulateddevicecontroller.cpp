/*
 * Drives the simulated device controllers with test devices that record what they are asked to do.
 * SimController makes a SimDevice from a settings map, and that device writes its calls into a
 * SimState owned by the controller, so the record can still be read once the device is gone. Most
 * tests send a request, wait for OperationCompleted, then compare the response, the recorded calls
 * and a weak pointer that tells whether the device still exists. Queued requests are answered only
 * while an event loop runs, which QSignalSpy::wait provides. The schema tests at the end compare
 * default attribute maps of simulated and real devices.
 */
#include "devices/GatewayDevice.h"
#include "devices/ReceiverDevice.h"
#include "devices/simulation/SimulatedGatewayController.h"
#include "devices/simulation/SimulatedGatewayDevice.h"
#include "devices/simulation/SimulatedReceiverController.h"
#include "devices/simulation/SimulatedReceiverDevice.h"
#include "devices/simulation/SimulatedTransmitterController.h"
#include "devices/simulation/SimulatedTransmitterDevice.h"
#include "devices/TransmitterDevice.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace Orvo;

namespace {

using Response_t = SimulatedDeviceController::Response_t;

// What the test sees of one simulated device.
struct SimState
{
    std::atomic<int> nInits{0};
    // Atomic because a device moved to a worker thread may close there while the test thread polls
    // this counter.
    std::atomic<int> nCloses{0};
    // These lists have no lock, so read them only while the device works on the test's own thread,
    // as the tests that use them do.
    QList<AttributeItem::ItemViewList_t> configs;
    QList<AttributeItem::ItemViewList_t> commands;
    QStringList payloadSources;
};

// One device class serves both the gateway and the transmitter controllers, since CreateDevice
// hands it out as a plain SimulatedDevice::Ptr_t. Calls are only recorded, with no effect
// elsewhere.
class SimDevice : public SimulatedTransmitterDevice
{
public:
    SimDevice(const QString &sFamily, const QString &sId, bool fInitOk, SimState *pState)
        : SimulatedTransmitterDevice(sFamily, sId), m_fInitOk(fInitOk), m_pState(pState)
    {}

    bool Init() override
    {
        // Counted before the result is returned, so a failing initialisation is on record too.
        ++m_pState->nInits;
        return m_fInitOk;
    }
    void Close() override { ++m_pState->nCloses; }
    // A null connector: the test devices have no transport behind them.
    Connector::Ptr_t GetConnector() const override { return {}; }

protected:
    void SetConfig(const AttributeItem::ItemViewList_t &list) override { m_pState->configs.append(list); }
    void SendCommand(const AttributeItem::ItemViewList_t &list) override { m_pState->commands.append(list); }
    void ReadDevicePayload(const DevicePayload::Ptr_t &pPayload) override
    {
        // The source id is enough to tell which payloads arrived and in what order.
        m_pState->payloadSources.append(pPayload->sourceId);
    }

private:
    const bool m_fInitOk;
    // Borrowed from the controller's states map; the device never deletes it.
    SimState *const m_pState;
};

// Settings: "id", "initOk" (default true), "null" (CreateDevice yields nothing).
template <typename Kind> class SimController : public Kind
{
public:
    explicit SimController(const QString &sFamily) : m_sFamily(sFamily) {}

    QString GetFamily() const override { return m_sFamily; }

    // Each device gets its own state before it is returned, so a device that the controller then
    // refuses still leaves a record.
    SimulatedDevice::Ptr_t CreateDevice(const QVariantMap &settings) override
    {
        // A missing key gives an invalid variant, which reads as false, so only settings that set
        // "null" stop here.
        if (settings.value(QStringLiteral("null")).toBool())
            return {};
        const QString sId = settings.value(QStringLiteral("id")).toString();
        // The running number keeps devices with equal ids apart: the first "d1" is stored as
        // "d1#1", a duplicate as "d1#2". With the bare id as key both would share one state, and
        // their counts would mix.
        SimState *pState = &states[sId + QLatin1Char('#') + QString::number(++m_nCreated)];
        // A later device with the same id replaces this entry, so a test that needs the earlier
        // state must fetch it before the next request.
        lastState[sId] = pState;
        SimulatedDevice::Ptr_t pDevice(
            new SimDevice(m_sFamily, sId, settings.value(QStringLiteral("initOk"), true).toBool(), pState));
        // Held weakly so that the test does not keep the device alive; the entry turns null when
        // the last strong reference goes.
        devices[sId] = pDevice;
        return pDevice;
    }

    // Every state by "id#n", the latest per id, and the latest device per id.
    std::map<QString, SimState> states;
    // Points into states. That has to be a node-based map such as std::map, whose elements stay
    // where they are when others are inserted; otherwise these pointers and those in the devices
    // would dangle.
    QMap<QString, SimState *> lastState;
    QMap<QString, QWeakPointer<SimulatedDevice>> devices;

private:
    const QString m_sFamily;
    int m_nCreated = 0;
};

using GatewaySim = SimController<SimulatedGatewayController>;
using TransmitterSim = SimController<SimulatedTransmitterController>;

// Builds the map that CreateDevice reads. Both keys are present in the result, so a row that must
// lack an id has to build its own map.
QVariantMap Settings(const QString &sId, bool fInitOk = true)
{
    return {{QStringLiteral("id"), sId}, {QStringLiteral("initOk"), fInitOk}};
}

// The message goes into a list of one, so comparing with this value also checks that the response
// carries exactly one message.
Response_t Resp(SimulatedDeviceController::ResponseCode_e code, const QString &sMessage)
{
    return Response_t(code, QStringList{sMessage});
}

// Needs at least one recorded signal, because taking the last element of an empty list is not
// allowed. Callers therefore check wait() or the count first.
Response_t Last(const QSignalSpy &spy)
{
    return spy.last().at(0).value<Response_t>();
}

QStringList Keys(const QSharedPointer<DeviceAttributes> &pAttributes)
{
    return pAttributes->GetMap().keys();
}

} // namespace

// Tests that need a controller build their own, so no devices or responses carry over from one to
// the next. Add is not a slot, which keeps Qt Test from running it as a test.
class TestSimulatedDeviceController : public QObject
{
    Q_OBJECT

private:
    // Adds a device synchronously through the queued request.
    template <typename Controller> static bool Add(Controller &controller, const QString &sId)
    {
        // The spy must exist before the request is made, or a completion could pass unseen.
        QSignalSpy spy(&controller, &SimulatedDeviceController::OperationCompleted);
        controller.RequestAddDevice(Settings(sId));
        // The && matters: after a time-out the spy is empty and Last must not be called.
        return spy.wait(2000) && Last(spy).first == SimulatedDeviceController::ResponseOk;
    }

private Q_SLOTS:
    void typeNamesAreRegistered()
    {
        GatewaySim controller(QStringLiteral("simFamily"));
        QVERIFY(SimulatedDeviceController::s_fMetaTypesInitialized);
        // fromName looks a type up by its text, so an alias such as Response_t is found only if it
        // was registered under this very spelling.
        for (const char *name :
             {"AttributeItem::SubItemMap_t", "SimulatedDevice::Ptr_t", "DevicePayload::Ptr_t", "Response_t"})
            QVERIFY2(QMetaType::fromName(name).isValid(), name);
    }

    // Each row is one request made to a controller that already holds d1; "ids" is the whole id
    // list expected afterwards. Codes are kept as int and cast back to ResponseCode_e in the test.
    void addDeviceResponses_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("added") << Settings("d2") << 0 << "Device added successfully - simFamily - d2"
                               << QStringList{"d1", "d2"};
        QTest::newRow("id in use") << Settings("d1") << 4 << "Device id already in use - simFamily - d1"
                                   << QStringList{"d1"};
        // This row has no "id", so the checks on the refused device are skipped for it: no device
        // was ever created.
        QTest::newRow("no device") << QVariantMap{{"null", true}} << 4 << "Failed to add device" << QStringList{"d1"};
        QTest::newRow("init fails") << Settings("d3", false) << 4 << "Failed to add device" << QStringList{"d1"};
    }

    void addDeviceResponses()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QStringList, ids);
        GatewaySim controller(QStringLiteral("simFamily"));
        QVERIFY(Add(controller, QStringLiteral("d1")));
        // Fetched now because the "id in use" row creates a second d1, which takes over the
        // lastState entry.
        SimState *pFirst = controller.lastState.value(QStringLiteral("d1"));

        QSignalSpy spy(&controller, &SimulatedDeviceController::OperationCompleted);
        // Must be announced before the request, since the warning is logged while the request is
        // handled. An announced message that never comes fails the test as well.
        if (!settings.value(QStringLiteral("initOk"), true).toBool())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("Failed to initialize simulated device - simFamily - d3"));
        controller.RequestAddDevice(settings);
        // Always queued.
        QCOMPARE(spy.count(), 0);
        // The wait runs the event loop, and only then is the queued request carried out.
        QVERIFY(spy.wait(2000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Last(spy), Resp(SimulatedDeviceController::ResponseCode_e(code), message));
        QCOMPARE(controller.GetDeviceIds(), ids);
        // The device that holds the id is untouched.
        QCOMPARE(pFirst->nInits.load(), 1);
        // For the duplicate row this shows that the refusal closed the newcomer and not the device
        // in use.
        QCOMPARE(pFirst->nCloses.load(), 0);
        if (code != 0 && settings.contains(QStringLiteral("id"))) {
            SimState *pNew = controller.lastState.value(settings.value(QStringLiteral("id")).toString());
            QVERIFY(pNew != pFirst);
            // A duplicate is dropped before its initialisation; a failed initialisation closes it.
            const int nExpected = message.contains(QStringLiteral("in use")) ? 0 : 1;
            // "id in use" expects 0 initialisations and 0 closes, "init fails" expects 1 of each,
            // so closes must match initialisations.
            QCOMPARE(pNew->nInits.load(), nExpected);
            QCOMPARE(pNew->nCloses.load(), nExpected);
            // A null weak pointer proves that the refused device was destroyed, not merely left
            // out of the id list.
            QVERIFY(!controller.devices.value(settings.value(QStringLiteral("id")).toString()));
        }
    }

    void removeDevice()
    {
        GatewaySim controller(QStringLiteral("simFamily"));
        QVERIFY(Add(controller, QStringLiteral("d1")));
        SimState *pState = controller.lastState.value(QStringLiteral("d1"));
        QSignalSpy spy(&controller, &SimulatedDeviceController::OperationCompleted);

        // An unknown id is answered as well, and through the queue like a valid one.
        controller.RequestRemoveDevice(QStringLiteral("missing"));
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait(2000));
        QCOMPARE(Last(spy), Resp(SimulatedDeviceController::ResponseInvalidRequest, "Device id does not exist"));

        controller.RequestRemoveDevice(QStringLiteral("d1"));
        // The same spy now receives a second signal; wait() returns on the new one and Last reads
        // it rather than the earlier error.
        QVERIFY(spy.wait(2000));
        QCOMPARE(Last(spy), Resp(SimulatedDeviceController::ResponseOk, "Device removed successfully"));
        QVERIFY(!controller.HasDevice(QStringLiteral("d1")));
        QCOMPARE(pState->nCloses.load(), 1);
        // Nothing but the controller held a strong reference, so removal must also destroy the
        // device.
        QVERIFY(!controller.devices.value(QStringLiteral("d1")));
    }

    // A nested path is text split at semicolons and taken in pairs: "channels;1;slots;2" gives
    // {channels, 1} and {slots, 2}. An odd number of parts is refused, so "channels;1;slots" with
    // its three parts fails. The "path" column is compared only in rows with code 0.
    void setConfigPaths_data()
    {
        using Path = AttributeItem::NestedItems_t;
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("nestedPath");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Path>("path");
        const QString sOk = QStringLiteral("Config item value set successfully");
        // A null string means no nesting: the item is addressed with an empty path.
        QTest::newRow("null path") << "d1" << QString() << 0 << sOk << Path();
        QTest::newRow("one pair") << "d1"
                                  << "channels;1" << 0 << sOk << Path{{"channels", "1"}};
        QTest::newRow("two pairs") << "d1"
                                   << "channels;1;slots;2" << 0 << sOk << Path{{"channels", "1"}, {"slots", "2"}};
        // One semicolon separates two empty parts, which still make a pair, so dropping empty
        // parts while splitting would break this row.
        QTest::newRow("empty parts kept") << "d1"
                                          << ";" << 0 << sOk << Path{{"", ""}};
        QTest::newRow("three parts") << "d1"
                                     << "channels;1;slots" << 3 << "Invalid nested value" << Path();
        // The literal becomes an empty but non-null QString. It counts as one empty part, an odd
        // number, and must not be treated like the null path.
        QTest::newRow("empty, not null") << "d1"
                                         << "" << 3 << "Invalid nested value" << Path();
        // The path is valid here, so the unknown device is the only reason for the refusal.
        QTest::newRow("unknown device") << "d9"
                                        << "channels;1" << 3 << "Device id does not exist" << Path();
    }

    void setConfigPaths()
    {
        QFETCH(QString, deviceId);
        QFETCH(QString, nestedPath);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(AttributeItem::NestedItems_t, path);
        // Configs and commands share one table because they must check and answer alike; they
        // differ in when the answer comes. A new controller for each pass keeps the records apart.
        for (const bool fCommand : {false, true}) {
            GatewaySim controller(QStringLiteral("simFamily"));
            QVERIFY(Add(controller, QStringLiteral("d1")));
            SimState *pState = controller.lastState.value(QStringLiteral("d1"));
            QSignalSpy spy(&controller, &SimulatedDeviceController::OperationCompleted);

            if (fCommand) {
                // On the controller's thread the command is handled before the call returns.
                controller.RequestSendCommand(deviceId, nestedPath, QStringLiteral("gain"), QStringLiteral("12"));
                QCOMPARE(spy.count(), 1);
            } else {
                controller.RequestSetConfig(deviceId, nestedPath, QStringLiteral("gain"), QStringLiteral("12"));
                // Unlike a command, a config request is queued even when it comes from the
                // controller's own thread.
                QCOMPARE(spy.count(), 0);
                QVERIFY(spy.wait(2000));
            }
            QCOMPARE(Last(spy), Resp(SimulatedDeviceController::ResponseCode_e(code), message));

            QList<AttributeItem::ItemViewList_t> &received = fCommand ? pState->commands : pState->configs;
            if (code == 0) {
                // Polled, so that the check does not depend on the item reaching the device before
                // the response is signalled.
                QTRY_COMPARE(received.size(), 1);
                QCOMPARE(received.at(0).size(), 1);
                QCOMPARE(received.at(0).at(0).path, path);
                QCOMPARE(received.at(0).at(0).item, QStringLiteral("gain"));
                // The value must arrive as the text "12"; it is not converted to a number on the
                // way.
                QCOMPARE(received.at(0).at(0).value.typeId(), QMetaType::QString);
                QCOMPARE(received.at(0).at(0).value.toString(), QStringLiteral("12"));
            } else {
                // A call that must not happen gives nothing to wait for, so the event loop runs
                // for 20 ms to let a wrongly posted one show up.
                QTest::qWait(20);
                QVERIFY(received.isEmpty());
            }
        }
    }

    // The same request that is answered at once on the controller's thread has to be queued when
    // it is made from another thread.
    void commandFromAnotherThreadIsPosted()
    {
        GatewaySim controller(QStringLiteral("simFamily"));
        QVERIFY(Add(controller, QStringLiteral("d1")));
        QSignalSpy spy(&controller, &SimulatedDeviceController::OperationCompleted);
        std::thread caller([&]() {
            controller.RequestSendCommand(QStringLiteral("d1"), QString(), QStringLiteral("identify"),
                                          QStringLiteral("1"));
        });
        caller.join();
        // The request has returned once join() is over, but no event loop has run on this thread
        // since, so an answer here would mean that the caller's thread had handled the command.
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait(2000));
        QCOMPARE(Last(spy), Resp(SimulatedDeviceController::ResponseOk, "Config item value set successfully"));
        QTRY_COMPARE(controller.lastState.value(QStringLiteral("d1"))->commands.size(), 1);
    }

    void prepareToQuitClosesEveryDeviceOnce()
    {
        GatewaySim controller(QStringLiteral("simFamily"));
        for (const QString &sId : {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")})
            QVERIFY(Add(controller, sId));
        // Created after the devices were added, so it sees only signals caused by quitting.
        QSignalSpy spy(&controller, &SimulatedDeviceController::OperationCompleted);

        controller.PrepareToQuit();

        QVERIFY(controller.GetDeviceIds().isEmpty());
        for (const QString &sId : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            // The states belong to the controller, so they can be read although the devices are
            // gone.
            QCOMPARE(controller.lastState.value(sId)->nCloses.load(), 1);
            QVERIFY(!controller.devices.value(sId));
        }
        // Leaves time for a late response: quitting closes the devices without reporting an
        // operation for them.
        QTest::qWait(20);
        QCOMPARE(spy.count(), 0);
    }

    void prepareToQuitClosesDevicesOnTheirOwnThread()
    {
        GatewaySim controller(QStringLiteral("simFamily"));
        QVERIFY(Add(controller, QStringLiteral("a")));
        QThread worker;
        worker.start();
        // This strong reference keeps the device alive when the controller lets go of it, so a
        // Close on the worker thread still has its object.
        const SimulatedDevice::Ptr_t pDevice = controller.devices.value(QStringLiteral("a")).toStrongRef();
        // An object can be moved only from the thread it lives on, here the test's. From now on
        // calls queued to it run in the worker's event loop.
        pDevice->moveToThread(&worker);
        SimState *pState = controller.lastState.value(QStringLiteral("a"));

        controller.PrepareToQuit();
        QVERIFY(controller.GetDeviceIds().isEmpty());
        // Polled because the close may run on the worker after PrepareToQuit has returned.
        QTRY_COMPARE(pState->nCloses.load(), 1);
        // quit() only asks the event loop to end and wait() blocks until it has; destroying a
        // QThread that still runs would abort the program.
        worker.quit();
        worker.wait();
    }

    void pairedControllersExchangePayloads_data()
    {
        QTest::addColumn<bool>("gatewayListens");
        QTest::addColumn<bool>("transmitterListens");
        QTest::newRow("unpaired") << false << false;
        QTest::newRow("gateways hear transmitters") << true << false;
        QTest::newRow("transmitters hear gateways") << false << true;
        QTest::newRow("both ways") << true << true;
    }

    void pairedControllersExchangePayloads()
    {
        QFETCH(bool, gatewayListens);
        QFETCH(bool, transmitterListens);
        const auto pGateways = QSharedPointer<GatewaySim>::create(QStringLiteral("simGateway"));
        const auto pTransmitters = QSharedPointer<TransmitterSim>::create(QStringLiteral("simTransmitter"));
        QVERIFY(Add(*pGateways, QStringLiteral("g2")));
        QVERIFY(Add(*pGateways, QStringLiteral("g1")));
        QVERIFY(Add(*pTransmitters, QStringLiteral("t1")));
        // The object called is the listener and the argument is the source, so each call links one
        // direction only.
        if (gatewayListens)
            pGateways->ConnectDevicePayloadAvailable(pTransmitters);
        if (transmitterListens)
            pTransmitters->ConnectDevicePayloadAvailable(pGateways);
        // Watches the transmitters' controller itself, which passes its devices' payloads on in
        // every row, paired or not.
        QSignalSpy forwarded(pTransmitters.data(), &SimulatedDeviceController::DevicePayloadAvailable);

        // A payload for every gateway, then one for g2 only.
        auto pToAll = DevicePayload::Ptr_t::create();
        pToAll->sourceId = QStringLiteral("t1");
        auto pToG2 = DevicePayload::Ptr_t::create();
        pToG2->sourceId = QStringLiteral("t1-g2");
        // No controller has a g9, so this also shows that an unknown destination is skipped
        // without holding up g2.
        pToG2->destinationIds = QStringList{QStringLiteral("g2"), QStringLiteral("g9")};
        const SimulatedDevice::Ptr_t pTransmitter = pTransmitters->devices.value(QStringLiteral("t1")).toStrongRef();
        // Delivery must take place inside the emit: no event loop runs between here and the
        // reading of the recorded lists.
        emit pTransmitter->DevicePayloadAvailable(pToAll);
        emit pTransmitter->DevicePayloadAvailable(pToG2);
        QCOMPARE(forwarded.count(), 2);

        auto pFromGateway = DevicePayload::Ptr_t::create();
        pFromGateway->sourceId = QStringLiteral("g1");
        // The temporary strong reference lasts until the end of the statement, so the device
        // exists throughout its own signal.
        emit pGateways->devices.value(QStringLiteral("g1")).toStrongRef()->DevicePayloadAvailable(pFromGateway);

        const QStringList g1 = pGateways->lastState.value(QStringLiteral("g1"))->payloadSources;
        const QStringList g2 = pGateways->lastState.value(QStringLiteral("g2"))->payloadSources;
        const QStringList t1 = pTransmitters->lastState.value(QStringLiteral("t1"))->payloadSources;
        // g1 receives just the payload without destinations, since the other one names g2 and g9.
        // Its own payload must not come back to it either.
        QCOMPARE(g1, gatewayListens ? QStringList{QStringLiteral("t1")} : QStringList());
        // g2 receives both, in the order they were sent, and nothing from g1, because payloads go
        // to the paired controller and not to siblings.
        QCOMPARE(g2, gatewayListens ? (QStringList{QStringLiteral("t1"), QStringLiteral("t1-g2")}) : QStringList());
        QCOMPARE(t1, transmitterListens ? QStringList{QStringLiteral("g1")} : QStringList());
    }

    void simulatedGatewaySchema()
    {
        const auto pGateway = GatewayDevice::GetDefaultAttributesMap(QStringLiteral("zeltSimulatedGateway"));
        const auto pSimulated = SimulatedGatewayDevice::GetDefaultAttributesMap(QStringLiteral("zeltSimulatedGateway"));
        // Starting from the real gateway's keys means that items added there are expected here
        // without editing this test.
        QStringList expected = Keys(pGateway);
        using Item = SimulatedGatewayDevice::Attributes::Item;
        // These names must be new to the gateway map. One that it already held would appear twice
        // in the expected list and fail the comparison.
        expected << Item::sProductId << Item::sModelName << Item::sHardwareVersion << Item::sTxMessagesInQueue
                 << Item::sVisibleTransmitters << Item::sEthDnsIp << Item::sEthUseDhcp;
        // The appended names have to be sorted in among the others to match the order in which the
        // map gives its keys.
        expected.sort();
        QCOMPARE(Keys(pSimulated), expected);
        QCOMPARE(pSimulated->GetFamily(), QStringLiteral("zeltSimulatedGateway"));

        QCOMPARE(pSimulated->GetValueType(Item::sHardwareVersion), AttributeItem::UnsignedInteger);
        QVERIFY(pSimulated->IsProperty(Item::sHardwareVersion));
        QVERIFY(pSimulated->IsConfig(Item::sEthUseDhcp));
        QCOMPARE(pSimulated->GetValueType(Item::sEthUseDhcp), AttributeItem::Boolean);
        QCOMPARE(pSimulated->GetValueType(Item::sEthDnsIp), AttributeItem::String);
        // The item is declared but has no default value, so a reader must be ready for an invalid
        // variant.
        QVERIFY(!pSimulated->GetValue(Item::sProductId).isValid());
        const auto pTransmitter = TransmitterDevice::GetDefaultAttributesMap(QStringLiteral("x"));
        // The same item is text on a transmitter but an unsigned integer on the simulated gateway,
        // so its type cannot be shared between the two.
        QCOMPARE(pTransmitter->GetValueType(TransmitterDevice::Attributes::Item::sHardwareVersion),
                 AttributeItem::String);
    }

    void simulatedTransmitterAndReceiverSchemasEqualTheRealOnes()
    {
        const QString sFamily = QStringLiteral("zeltSimulatedTransmitter");
        // Whole maps are compared, so a difference in an item's contents fails just as a missing
        // key does.
        QCOMPARE(SimulatedTransmitterDevice::GetDefaultAttributesMap(sFamily)->GetMap(),
                 TransmitterDevice::GetDefaultAttributesMap(sFamily)->GetMap());
        QCOMPARE(SimulatedReceiverDevice::GetDefaultAttributesMap(QStringLiteral("r"))->GetMap(),
                 ReceiverDevice::GetDefaultDeviceAttributesMap(QStringLiteral("r"))->GetMap());

        // Declared before the device, so it is destroyed after it and the device's pointer stays
        // valid.
        SimState state;
        SimDevice device(sFamily, QStringLiteral("t1"), true, &state);
        QCOMPARE(device.GetId(), QStringLiteral("t1"));
        QCOMPARE(device.GetFamily(), sFamily);
        QVERIFY(!device.IsUpdateable());
        QVERIFY(!device.UpdateFirmware({}));
    }
};

QTEST_GUILESS_MAIN(TestSimulatedDeviceController)
#include "tst_simulateddevicecontroller.moc"
