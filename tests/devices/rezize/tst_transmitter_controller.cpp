/*
 * Drives a transmitter controller through the payloads, settings and removal notices it would get
 * at run time, and checks which devices it makes, feeds and drops. Update() builds what a receiver
 * would send, and Create() sends it and waits until the new device is in the map and has asked its
 * receiver for values. Devices are made on a pool and join the map later on the test thread, so a
 * test that expects one waits for it, and a test that expects none lets the event loop run before
 * it looks. A controller lives for a single test, so devices do not carry over.
 */
#include "RezizeTestSupport.h"

#include "devices/rezize/TransmitterController.h"
#include "devices/rezize/TransmitterDevice.h"
#include "tests/support/MessageCatcher.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Orvo;
using namespace RezizeTest;

namespace {

// A receiver update for one transmitter, as a receiver emits it.
DevicePayload::Ptr_t Update(const QString &sTransmitterId, const QMap<QString, QVariant> &map)
{
    // The receiver id comes out of the transmitter id through the device's own parser, so "R2:1:3"
    // gets "R2" as its source. The result of the parse is not looked at here, so callers have to
    // pass an id with receiver, channel and slot.
    QString sReceiver;
    QString sChannel;
    QString sSlot;
    Rezize::TransmitterDevice::ParseId(sTransmitterId, sReceiver, sChannel, sSlot);
    auto pPayload = QSharedPointer<Rezize::DevicePayload>::create();
    pPayload->type = Rezize::DevicePayload::ReceiverUpdate;
    pPayload->sourceId = sReceiver;
    pPayload->targetId = sTransmitterId;
    // The controller refuses a payload whose destination list is empty, even when targetId is set.
    pPayload->destinationIds = QStringList{sTransmitterId};
    pPayload->data = Rezize::BuildAttributePayload(map);
    return pPayload;
}

// Takes a variant and not a string, so that a test can also send a model without a value.
QMap<QString, QVariant> Model(const QVariant &model)
{
    return {{"txModel", model}};
}

} // namespace

class TestTransmitterController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void controllerBasics();
    void modelsThatCreateADevice_data();
    void modelsThatCreateADevice();
    void creatingPayloadIsNotDeliveredAndTheDeviceAsksForEverything();
    void payloadWhileTheDeviceIsMadeIsDropped();
    void laterPayloadsReachTheDevice();
    void emptySlotRemovesTheTransmitter();
    void modelAndEmptySlotForANewIdCreatesTheDevice();
    void removedTransmitterIsCreatedAnew();
    void receiverRemovalRemovesOnlyItsTransmitters();
    void transmitterOfAReceiverThatWentWhileItWasMadeIsDropped();
    void settingsReachTheDevice();
    void payloadsWithoutDestinationAreLogged();
    void connectorOfAnotherKindMakesNoDevice();

private:
    // Sends the payload and waits until the transmitter has been added and has asked its receiver
    // for its values.
    bool Create(const QString &sId, const QMap<QString, QVariant> &map = Model(QStringLiteral("AD2")));

    // Made in init() and destroyed in cleanup(), which runs after the test function has returned,
    // so the spies a test holds on it are gone before it is.
    std::unique_ptr<Controller<Rezize::TransmitterController>> m_pController;
};

void TestTransmitterController::initTestCase()
{
    // Queued signals and QSignalSpy pass arguments through the meta-type system, so these pointer
    // types have to be registered before the first spy or queued call.
    qRegisterMetaType<DevicePayload::Ptr_t>("DevicePayload::Ptr_t");
    qRegisterMetaType<Connector::Ptr_t>("Connector::Ptr_t");
    qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
}

void TestTransmitterController::init()
{
    m_pController = std::make_unique<Controller<Rezize::TransmitterController>>();
}

void TestTransmitterController::cleanup()
{
    // Qt Test calls this after a failed test too, so the controller goes even when a check has
    // returned early.
    m_pController.reset();
}

bool TestTransmitterController::Create(const QString &sId, const QMap<QString, QVariant> &map)
{
    // The new device asks its receiver for everything through a queued signal, which can come after
    // the device joined the map: the wait ends only once that request is out, so that what a test
    // records from here on is its own.
    QSignalSpy payloads(m_pController.get(), &DeviceController::DevicePayloadAvailable);
    // Sent only after the spy exists, or the request of a quickly made device could go unrecorded.
    m_pController->RequestSendDevicePayload(Update(sId, map));
    return ConnectorTest::WaitFor(
        [&]() {
            // Both conditions must hold: the id is in the map, and a get request with this id as
            // its source has gone out. The source matters because devices made earlier in a test
            // send through the same controller signal.
            if (!m_pController->GetDeviceIds().contains(sId))
                return false;
            for (const QList<QVariant> &arguments : qAsConst(payloads)) {
                const auto pPayload = arguments.first().value<DevicePayload::Ptr_t>();
                if (pPayload && pPayload->sourceId == sId && pPayload->type == Rezize::DevicePayload::GetRequest)
                    return true;
            }
            return false;
        },
        10000);
}

void TestTransmitterController::controllerBasics()
{
    // Through this reference the calls are checked by the compiler against TransmitterController
    // and not against the test wrapper.
    Rezize::TransmitterController &controller = *m_pController;
    QCOMPARE(controller.GetFamily(), QStringLiteral("rezizeTransmitter"));
    const QSharedPointer<DeviceAttributes> pDefault = controller.GetDefaultAttributesMap();
    QVERIFY(pDefault->Contains(QStringLiteral("txModel")));
    QVERIFY(pDefault->Contains(QStringLiteral("rezizeGatewayId")));
    // The default map describes the items without belonging to a device: the keys are there, but
    // family and id are still empty.
    QCOMPARE(pDefault->GetValue(QStringLiteral("family")).toString(), QString());
    QCOMPARE(pDefault->GetId(), QString());
    // No scanner: these do nothing.
    controller.SetScannerPeriod(3000);
    controller.StartScanner();
    controller.StopScanner();
    QCOMPARE(controller.GetDeviceIds(), QStringList());
}

void TestTransmitterController::modelsThatCreateADevice_data()
{
    QTest::addColumn<QVariant>("model");
    QTest::addColumn<bool>("fCreated");
    QTest::newRow("AD2") << QVariant(QStringLiteral("AD2")) << true;
    // Text without characters still counts as a model, while a variant without a value, as in the
    // last row, does not.
    QTest::newRow("empty text") << QVariant(QString()) << true;
    QTest::newRow("UNKNOWN") << QVariant(QStringLiteral("UNKNOWN")) << false;
    QTest::newRow("null") << QVariant() << false;
}

void TestTransmitterController::modelsThatCreateADevice()
{
    QFETCH(QVariant, model);
    QFETCH(bool, fCreated);
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    // The question and the deed have to agree: the same payload is first judged by
    // IsModelCompatible and then sent to see whether a device comes of it.
    QVERIFY(m_pController->IsModelCompatible(Update("R2:1:3", Model(model))) == fCreated);
    m_pController->RequestSendDevicePayload(Update("R2:1:3", Model(model)));
    // No model key at all is no model either.
    m_pController->RequestSendDevicePayload(Update("R2:1:4", {{"batteryBars", QStringLiteral("004")}}));
    if (fCreated) {
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(added.first().at(0).toString(), QStringLiteral("rezizeTransmitter"));
        QCOMPARE(added.first().at(1).toString(), QStringLiteral("R2:1:3"));
    }
    // Rows that create nothing have no signal to wait for, so time has to pass before the count
    // means something. For "AD2" the same wait would reveal an unwanted second device for R2:1:4.
    ConnectorTest::Spin(100);
    QCOMPARE(added.count(), fCreated ? 1 : 0);
    QCOMPARE(m_pController->GetDeviceIds(), fCreated ? QStringList{"R2:1:3"} : QStringList());
}

void TestTransmitterController::creatingPayloadIsNotDeliveredAndTheDeviceAsksForEverything()
{
    // Starts before Create(), so it also records the request that Create() waits for with its own
    // spy.
    QSignalSpy payloads(m_pController.get(), &DeviceController::DevicePayloadAvailable);
    QVERIFY(Create("R2:1:3", {{"txModel", QStringLiteral("AD2")}, {"batteryBars", QStringLiteral("004")}}));
    const QSharedPointer<DeviceAttributes> pTree = m_pController->GetAttributes("R2:1:3");
    // The creating payload carried both values, yet the tree has neither. It serves to make the
    // device, and the values are left to the answer to the request below. The receiver id is there
    // already because it comes from the device id.
    QVERIFY(pTree->GetValue("txModel").isNull());
    QVERIFY(pTree->GetValue("batteryBars").isNull());
    QCOMPARE(pTree->GetValue("rezizeGatewayId").toString(), QStringLiteral("R2"));

    QTRY_COMPARE(payloads.count(), 1);
    const auto pRequest = payloads.first().first().value<DevicePayload::Ptr_t>();
    // Compared as a number and not as GetRequest, so renumbering the payload types makes this
    // fail.
    QCOMPARE(pRequest->type, 2);
    QCOMPARE(pRequest->sourceId, QStringLiteral("R2:1:3"));
    QCOMPARE(pRequest->destinationIds, QStringList{"R2"});
    // An empty list of item names stands for a request for everything.
    QCOMPARE(Rezize::ParseItemRequestPayload(pRequest->data), QList<QString>());
    ConnectorTest::Spin(100);
    QCOMPARE(payloads.count(), 1);
}

void TestTransmitterController::payloadWhileTheDeviceIsMadeIsDropped()
{
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    m_pController->RequestSendDevicePayload(Update("R2:1:3", Model(QStringLiteral("AD2"))));
    // Still on the pool: neither a second creation nor a delivery.
    m_pController->RequestSendDevicePayload(
        Update("R2:1:3", {{"txModel", QStringLiteral("AD1")}, {"name", QStringLiteral("Vox1")}}));
    // Both payloads were sent without a return to the event loop, so the second one met an id that
    // was in the making but not yet in the map.
    QTRY_COMPARE(added.count(), 1);
    ConnectorTest::Spin(200);
    QCOMPARE(added.count(), 1);
    // The second payload is not kept for later either: its name would otherwise show up once the
    // device exists.
    QVERIFY(m_pController->GetAttributes("R2:1:3")->GetValue("name").isNull());
}

void TestTransmitterController::laterPayloadsReachTheDevice()
{
    QVERIFY(Create("R2:1:3"));
    QSignalSpy updated(m_pController.get(), &DeviceController::AttributesUpdated);
    m_pController->RequestSendDevicePayload(
        Update("R2:1:3", {{"name", QStringLiteral("Vox1")}, {"batteryBars", QStringLiteral("004")}}));
    // The pointer leads to the device's live tree, so the value that arrives later can be polled
    // through it without fetching the tree again.
    const QSharedPointer<DeviceAttributes> pTree = m_pController->GetAttributes("R2:1:3");
    QTRY_COMPARE(pTree->GetValue("name").toString(), QStringLiteral("Vox1"));
    // Needs no wait of its own, since it came in the same payload as the name. The text "004" is
    // stored as the unsigned number 4.
    QCOMPARE(pTree->GetValue("batteryBars"), QVariant(4u));
    // The number of update signals for one payload is left open. What counts is that there is one
    // and that the last names this family and id.
    QTRY_VERIFY(updated.count() >= 1);
    QCOMPARE(updated.last().at(0).toString(), QStringLiteral("rezizeTransmitter"));
    QCOMPARE(updated.last().at(1).toString(), QStringLiteral("R2:1:3"));

    // A payload for an id the map does not hold, without acceptable model or empty slot, is dropped.
    m_pController->RequestSendDevicePayload(Update("R2:2:1", {{"name", QStringLiteral("Bass")}}));
    ConnectorTest::Spin(100);
    QCOMPARE(m_pController->GetDeviceIds(), QStringList{"R2:1:3"});
}

void TestTransmitterController::emptySlotRemovesTheTransmitter()
{
    QVERIFY(Create("R2:1:3"));
    QSignalSpy removed(m_pController.get(), &DeviceController::DeviceRemoved);
    // For an id the map does not hold it does nothing.
    m_pController->RequestSendDevicePayload(Update("R2:1:4", {{"slotStatus", QStringLiteral("EMPTY")}}));
    // Compared at once, without a wait: an empty slot is handled inside the call, unlike a
    // creation. The same holds for the removal below.
    QCOMPARE(removed.count(), 0);
    // With other values beside it, and an acceptable model too, the device goes.
    m_pController->RequestSendDevicePayload(Update(
        "R2:1:3", {{"slotStatus", QStringLiteral("EMPTY")}, {"txModel", "AD2"}, {"batteryBars", QStringLiteral("4")}}));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toString(), QStringLiteral("rezizeTransmitter"));
    QCOMPARE(removed.first().at(1).toString(), QStringLiteral("R2:1:3"));
    QCOMPARE(m_pController->GetDeviceIds(), QStringList());
}

void TestTransmitterController::modelAndEmptySlotForANewIdCreatesTheDevice()
{
    // The same two values remove a device that is in the map. For an id that is not, the empty
    // slot has no effect and the acceptable model decides.
    QVERIFY(Create("R2:1:3", {{"txModel", QStringLiteral("AD2")}, {"slotStatus", QStringLiteral("EMPTY")}}));
    QCOMPARE(m_pController->GetDeviceIds(), QStringList{"R2:1:3"});
}

void TestTransmitterController::removedTransmitterIsCreatedAnew()
{
    QVERIFY(Create("R2:1:3"));
    // Holding the first tree keeps its memory in use, so the new tree cannot get the same address
    // and the pointer comparison below is meaningful.
    const QSharedPointer<DeviceAttributes> pFirst = m_pController->GetAttributes("R2:1:3");
    m_pController->RequestSendDevicePayload(Update("R2:1:3", {{"slotStatus", QStringLiteral("EMPTY")}}));
    QCOMPARE(m_pController->GetDeviceIds(), QStringList());
    QVERIFY(Create("R2:1:3"));
    QVERIFY(m_pController->GetAttributes("R2:1:3") != pFirst);
}

void TestTransmitterController::receiverRemovalRemovesOnlyItsTransmitters()
{
    // The ids are picked to defeat a plain prefix test: "R20:1:3" begins with "R2", and "R2:x:1:3"
    // even begins with "R2:", but neither belongs to receiver R2.
    for (const char *sId : {"R2:1:3", "R2:2:1", "R20:1:3", "R2:x:1:3", "R3:1:1"})
        QVERIFY2(Create(QString::fromLatin1(sId)), sId);
    QSignalSpy removed(m_pController.get(), &DeviceController::DeviceRemoved);
    m_pController->OnGatewayRemoved(QStringLiteral("R2"));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("R2:1:3"));
    QCOMPARE(removed.at(1).at(1).toString(), QStringLiteral("R2:2:1"));
    // The order is compared too. These three ids stand in the order of creation and also in text
    // order, since the character 0 sorts before the colon.
    QCOMPARE(m_pController->GetDeviceIds(), (QStringList{"R20:1:3", "R2:x:1:3", "R3:1:1"}));

    // A receiver whose id holds a colon takes its own transmitters along, and only those.
    m_pController->OnGatewayRemoved(QStringLiteral("R2:x"));
    QCOMPARE(m_pController->GetDeviceIds(), (QStringList{"R20:1:3", "R3:1:1"}));
    // An empty id and "R", with which the remaining ids begin, match no receiver part and remove
    // nothing.
    m_pController->OnGatewayRemoved(QString());
    m_pController->OnGatewayRemoved(QStringLiteral("R"));
    QCOMPARE(m_pController->GetDeviceIds(), (QStringList{"R20:1:3", "R3:1:1"}));
}

void TestTransmitterController::transmitterOfAReceiverThatWentWhileItWasMadeIsDropped()
{
    // The receiver goes while its transmitter is made on the pool (the device joins the map on this
    // thread, after this function): the transmitter would stay with no receiver.
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    m_pController->RequestSendDevicePayload(Update("R2:1:3", Model(QStringLiteral("AD2"))));
    // This second transmitter shows that the drop is limited to receiver R2, and its arrival gives
    // the test a signal to wait for.
    m_pController->RequestSendDevicePayload(Update("R20:1:3", Model(QStringLiteral("AD2"))));
    // No event loop has run since the two payloads, so neither device can have joined the map yet.
    m_pController->OnGatewayRemoved(QStringLiteral("R2"));
    QTRY_COMPARE(added.count(), 1);
    ConnectorTest::Spin(200);
    QCOMPARE(m_pController->GetDeviceIds(), QStringList{"R20:1:3"});

    // Nothing of it is left: the receiver's next payload for the slot makes the transmitter.
    QVERIFY(Create("R2:1:3"));

    // A receiver that comes back under its id and names the transmitter again while the first device
    // is still being made keeps it.
    m_pController->RequestSendDevicePayload(Update("R3:1:1", Model(QStringLiteral("AD2"))));
    m_pController->OnGatewayRemoved(QStringLiteral("R3"));
    // Sent while the removal of R3 is still remembered for this id. If it did not lift that, the
    // transmitter would be dropped although its receiver is back.
    m_pController->RequestSendDevicePayload(Update("R3:1:1", Model(QStringLiteral("AD2"))));
    QTRY_VERIFY(m_pController->GetDeviceIds().contains("R3:1:1"));
}

void TestTransmitterController::settingsReachTheDevice()
{
    // The pool thread logs the end of the load after the device has joined the map: only what comes
    // after that line is the setting's own.
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::Everything);
    QVERIFY(Create("R2:1:3"));
    QTRY_VERIFY(catcher.Has(QStringLiteral("Device load ended")));
    catcher.Clear();
    QSignalSpy payloads(m_pController.get(), &DeviceController::DevicePayloadAvailable);
    // No device has this id, so the setting ends in the controller without a payload and without a
    // log line.
    m_pController->RequestSetConfig(QStringLiteral("R9:1:1"), {}, QStringLiteral("powerMode"), 1u);
    ConnectorTest::Spin(100);
    QCOMPARE(payloads.count(), 0);
    QCOMPARE(catcher.Count(), 0);

    m_pController->RequestSetConfig(QStringLiteral("R2:1:3"), {}, QStringLiteral("powerMode"), 1u);
    QTRY_COMPARE(payloads.count(), 1);
    const auto pRequest = payloads.first().first().value<DevicePayload::Ptr_t>();
    QCOMPARE(pRequest->type, 1);
    QCOMPARE(pRequest->destinationIds, QStringList{"R2"});
    // The setting 1 goes out in the receiver's own form, so the whole path from controller through
    // device to request is covered.
    QCOMPARE(Rezize::ParseAttributePayload(pRequest->data),
             (QMap<QString, QVariant>{{"powerMode", QStringLiteral("RF_ON")}}));
}

void TestTransmitterController::payloadsWithoutDestinationAreLogged()
{
    TestSupport::MessageCatcher catcher;
    auto pPayload = Update("R2:1:3", Model(QStringLiteral("AD2")));
    // The model alone would make a device, so the missing destination is what stops this payload.
    pPayload->destinationIds.clear();
    m_pController->RequestSendDevicePayload(pPayload);
    m_pController->RequestSendDevicePayload(nullptr);
    QCOMPARE(catcher.Count({QStringLiteral("Ignoring a device payload without destination")}), 1);
    QCOMPARE(catcher.Count({QStringLiteral("Ignoring an empty device payload")}), 1);
    ConnectorTest::Spin(100);
    QCOMPARE(m_pController->GetDeviceIds(), QStringList());
}

void TestTransmitterController::connectorOfAnotherKindMakesNoDevice()
{
    TestSupport::MessageCatcher catcher;
    // Calls the slot by name, so the argument types have to match its signature; otherwise
    // invokeMethod returns false and the check fails here.
    QVERIFY(QMetaObject::invokeMethod(
        m_pController.get(), "OnConnectorFound",
        Q_ARG(Orvo::Connector::Ptr_t, QSharedPointer<TcpSocketConnector>::create(QStringLiteral("odd"))),
        Q_ARG(Orvo::ExternalDevicePayload::Ptr_t, ExternalDevicePayload::Ptr_t::create())));
    // Waited for, as the message need not be there when the call returns. The connector id "odd"
    // ties it to this connector.
    QTRY_COMPARE(
        catcher.Count({QStringLiteral("Rezize transmitter connector is not a dummy connector"), QStringLiteral("odd")}),
        1);
    ConnectorTest::Spin(100);
    QCOMPARE(m_pController->GetDeviceIds(), QStringList());
}

// Runs with a core application and without a GUI, which is enough for the event loop that the
// queued signals need.
QTEST_GUILESS_MAIN(TestTransmitterController)
#include "tst_transmitter_controller.moc"
