/*
 * Drives controllers through the life of a device: a connector is reported, a pool thread creates
 * and initialises the device, and the controller's thread takes it into its map, forwards its
 * signals, routes requests to it and removes or replaces it. A test first registers a Behaviour
 * under a connector id, then calls Report, and then spins the event loop until the outcome shows.
 * The Behaviour is passed by value, but its pState and pInitGate are shared, so the test's own
 * copy still observes and steers the device. Two tests destroy a controller while a pool task is
 * held on a semaphore, to pin down the order of teardown.
 */
#include "tests/support/ControllerTestFamily.h"

#include "devices/GatewayController.h"
#include "devices/TransmitterController.h"

#include <QtTest>

#include <thread>

using namespace Orvo;
using namespace TestFamily;

namespace {

// A family that waits for nothing in its own destructor and whose CreateDevice uses a member: the
// member records whether it was destroyed while a creation still ran.
struct CreationWatch
{
    // Atomic because the creation sets it while the test's thread polls it and the probe's
    // destructor reads it.
    std::atomic<bool> fCreating{false};
    // Kept in the shared watch and not in the family, so that the test can read it after the
    // family has been destroyed.
    std::atomic<bool> fMemberDiedDuringCreation{false};
    // Starts without permits, so a creation stops here until the test releases one.
    QSemaphore gate;
};

// Held by value in the family, so its destructor runs exactly when the family's members are torn
// down. If a creation is still inside CreateDevice at that moment, the shared watch records it.
class MemberProbe
{
public:
    explicit MemberProbe(const QSharedPointer<CreationWatch> &pWatch) : m_pWatch(pWatch) {}
    ~MemberProbe()
    {
        if (m_pWatch->fCreating)
            m_pWatch->fMemberDiedDuringCreation = true;
    }
    const QSharedPointer<CreationWatch> &Watch() const { return m_pWatch; }

private:
    const QSharedPointer<CreationWatch> m_pWatch;
};

// Declares no destructor on purpose of the scenario: waiting for the pool is left wholly to the
// wrapper that derives from it.
class ForgetfulFamily : public ReceiverController
{
public:
    explicit ForgetfulFamily(const QSharedPointer<CreationWatch> &pWatch) : m_probe(pWatch) {}
    QString GetFamily() const override { return sFamily; }
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override
    {
        return TestController::Schema(sFamily);
    }
    // Enters by OnConnectorFound with a fresh connector and an empty payload, the step from which
    // CreateDevice is later run.
    void Report(const QString &sConnectorId)
    {
        OnConnectorFound(Connector::Ptr_t(new DummyConnector(sConnectorId)), ExternalDevicePayload::Ptr_t::create());
    }

protected:
    void CreateDevice(const Connector::Ptr_t &) override
    {
        // The flag is reached through m_probe, not through a captured pointer, so the creation
        // really depends on a member being alive.
        m_probe.Watch()->fCreating = true;
        // The wait is bounded to 10 seconds and its result is ignored: if nobody releases the
        // gate, the creation still ends and clears the flag instead of blocking the teardown for
        // good.
        m_probe.Watch()->gate.tryAcquire(1, 10000);
        m_probe.Watch()->fCreating = false;
    }

private:
    MemberProbe m_probe;
};

// Only the wrapped form of a family can be made.
static_assert(std::is_abstract_v<TestController>);
// The family overrides CreateDevice, GetFamily and the default attributes and is still abstract,
// so the wrapper has to supply what remains. That keeps a bare family, which would lack the
// wrapper's wait, from being instantiated.
static_assert(std::is_abstract_v<ForgetfulFamily>);
static_assert(!std::is_abstract_v<Controller<TestController>>);
// Final matters for teardown: members of a class derived from the wrapper would be destroyed
// before the wrapper's destructor could wait for the pool.
static_assert(std::is_final_v<Controller<TestController>>);

} // namespace

// QtTest runs the private slots as tests and calls a slot with the suffix _data first to fill the
// rows of its namesake. Tests that need a controller build their own, so no devices or ids carry
// over from one to the next.
class TestDeviceController : public QObject
{
    Q_OBJECT

private:
    // Sets up a connector whose device initialises at once under sDeviceId.
    static Behaviour Plain(TestController &controller, const QString &sConnectorId, const QString &sDeviceId)
    {
        // initResults and pInitGate keep their defaults, so nothing delays or fails the
        // initialisation.
        Behaviour behaviour;
        behaviour.sDeviceId = sDeviceId;
        controller.SetBehaviour(sConnectorId, behaviour);
        // The returned copy is the test's handle on the device: pState->Device() yields it once it
        // exists, and yields null after its last owner has let go.
        return behaviour;
    }

    // Reports the connector and waits until its device is in the map.
    static bool AddDevice(TestController &controller, const QString &sConnectorId, const QString &sDeviceId)
    {
        controller.Report(sConnectorId);
        // The wait runs the event loop, which the hand-over from the pool thread needs to reach
        // the map. It returns false after 5 seconds. If the id is in the map already it succeeds
        // at once, so tests that replace a device call Report directly and wait for another sign.
        return QTest::qWaitFor([&]() { return controller.GetDeviceIds().contains(sDeviceId); }, 5000);
    }

private Q_SLOTS:
    void crossThreadTypeNamesAreRegistered_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name :
             {"Device::Ptr_t", "DevicePayload::Ptr_t", "ExternalDevicePayload::Ptr_t", "ConnectorAttributes::Ptr_t",
              "AttributeItem::SubItemMap_t", "AttributeItem::NestedItems_t", "AttributeItem::ItemViewList_t"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void crossThreadTypeNamesAreRegistered()
    {
        QFETCH(QString, name);
        Controller<TestController> controller;
        QVERIFY(DeviceController::s_fMetaTypesInitialized);
        // fromName gives an invalid type for a name that is not registered, so a type registered
        // under a different spelling of its alias fails here.
        QVERIFY(QMetaType::fromName(name.toLatin1()).isValid());
    }

    void kindsKeepTheirNames()
    {
        // The class name comes from the static meta-object and includes the namespace, so no
        // controller has to be built, and moving a class to another namespace would break this.
        QCOMPARE(QString(GatewayController::staticMetaObject.className()), QStringLiteral("Orvo::GatewayController"));
        QCOMPARE(QString(ReceiverController::staticMetaObject.className()), QStringLiteral("Orvo::ReceiverController"));
        QCOMPARE(QString(TransmitterController::staticMetaObject.className()),
                 QStringLiteral("Orvo::TransmitterController"));
    }

    void newDeviceIsAddedOnTheControllerThreadWithoutParent()
    {
        Controller<TestController> controller;
        QSignalSpy added(&controller, &DeviceController::DeviceAdded);
        const Behaviour behaviour = Plain(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1"));

        QVERIFY(AddDevice(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1")));
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toString(), sFamily);
        QCOMPARE(added.at(0).at(1).toString(), QStringLiteral("dev-1"));
        // Shows that IsKnown can say no, which gives the positive check below its meaning.
        QVERIFY(!controller.IsKnown(QStringLiteral("other")));
        // The device now owns the connector: reporting it again orders nothing.
        QVERIFY(controller.IsKnown(QStringLiteral("conn-1")));

        // This strong reference keeps the device alive to the end of the test, whatever the map
        // does.
        const Device::Ptr_t pDevice = behaviour.pState->Device();
        QVERIFY(pDevice);
        // The map is the device's only owner; it lives on the controller's thread, with its tree
        // and the connector that the family built on the pool thread.
        QCOMPARE(pDevice->parent(), nullptr);
        QCOMPARE(pDevice->thread(), controller.thread());
        QCOMPARE(pDevice->GetAttributes()->thread(), controller.thread());
        QCOMPARE(pDevice->GetConnector()->thread(), controller.thread());
        QCOMPARE(controller.GetAttributes(QStringLiteral("dev-1")), pDevice->GetAttributes());
    }

    void connectorReportedTwiceBeforeInitialisationEndsYieldsOneDevice()
    {
        Controller<TestController> controller;
        QSignalSpy added(&controller, &DeviceController::DeviceAdded);
        Behaviour behaviour;
        behaviour.sDeviceId = QStringLiteral("dev-1");
        // A semaphore with no permits holds the initialisation, which keeps the first creation
        // unfinished while the second report arrives.
        behaviour.pInitGate = QSharedPointer<QSemaphore>::create(0);
        controller.SetBehaviour(QStringLiteral("conn-1"), behaviour);

        controller.Report(QStringLiteral("conn-1"));
        // Once the counter is 1, the task is known to be inside its initialisation. Without this
        // wait the gate could be opened before the task had started, and the overlap would not be
        // tested.
        QTRY_COMPARE(behaviour.pState->nInits.load(), 1);
        controller.Report(QStringLiteral("conn-1"));
        behaviour.pInitGate->release();

        QTRY_COMPARE(added.count(), 1);
        controller.Report(QStringLiteral("conn-1"));
        // A creation that should not happen gives no signal to wait for, so the test allows 50 ms
        // for one to show before it compares the counts. The third report came after the device
        // was added, so both the pending and the finished state are covered.
        QTest::qWait(50);
        QCOMPARE(controller.nCreateCalls.load(), 1);
        QCOMPARE(added.count(), 1);
        QCOMPARE(controller.GetDeviceIds(), QStringList{QStringLiteral("dev-1")});
    }

    void failedInitialisationIsRetriedAtTheNextReport()
    {
        Controller<TestController> controller;
        QSignalSpy added(&controller, &DeviceController::DeviceAdded);
        CrossThreadCounter failed(&controller, &DeviceController::DeviceInitializationFailed);
        Behaviour behaviour;
        behaviour.sDeviceId = QStringLiteral("dev-1");
        // One result per attempt: the first initialisation fails and the second succeeds, which is
        // why two creations are expected at the end.
        behaviour.initResults = {false, true};
        controller.SetBehaviour(QStringLiteral("conn-1"), behaviour);

        LogCapture log;
        controller.Report(QStringLiteral("conn-1"));
        QTRY_COMPARE(failed.Count(), 1);
        QVERIFY(log.Contains(QtWarningMsg, QStringLiteral("[WRN] Failed to initialize device - testFamily")));
        // Polled because the connector may still be known for a moment after the failure is
        // signalled. A report made in that moment would be taken for a duplicate and order
        // nothing.
        QTRY_VERIFY(!controller.IsKnown(QStringLiteral("conn-1")));
        QCOMPARE(behaviour.pState->nCloses.load(), 1);
        QVERIFY(controller.GetDeviceIds().isEmpty());
        QCOMPARE(added.count(), 0);

        controller.Report(QStringLiteral("conn-1"));
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(controller.nCreateCalls.load(), 2);
        // Still 1: the close belongs to the failed first attempt, and the device that was added
        // has not been closed.
        QCOMPARE(behaviour.pState->nCloses.load(), 1);
    }

    void genericDeviceIsAddedSilentlyAndSurvivesValidation()
    {
        Controller<TestController> controller;
        QSignalSpy added(&controller, &DeviceController::DeviceAdded);
        QSignalSpy removed(&controller, &DeviceController::DeviceRemoved);
        QSignalSpy updated(&controller, &DeviceController::AttributesUpdated);
        Behaviour behaviour;
        behaviour.sDeviceId = QStringLiteral("gen-1");
        // The family is what sets this device apart. Under the test family the same steps would
        // announce it and later remove it.
        behaviour.sFamily = GenericDevice::Attributes::Item::Family::sGenericDevice;
        controller.SetBehaviour(QStringLiteral("conn-g"), behaviour);

        // The map is polled here, since a generic device brings no DeviceAdded to wait for.
        QVERIFY(AddDevice(controller, QStringLiteral("conn-g"), QStringLiteral("gen-1")));
        QTest::qWait(20);
        QCOMPARE(added.count(), 0);

        controller.GetAttributes(QStringLiteral("gen-1"))->SetValue(sLevel, 5);
        // For an ordinary device this would make the next ValidateDevices remove it. Here both
        // that pass and the removal by id must leave the device in place.
        behaviour.pState->fConnected = false;
        controller.ValidateDevices();
        controller.RemoveKnownDevice(QStringLiteral("gen-1"));
        QTest::qWait(50);

        QCOMPARE(controller.GetDeviceIds(), QStringList{QStringLiteral("gen-1")});
        QCOMPARE(removed.count(), 0);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(behaviour.pState->nCloses.load(), 0);
    }

    void attributeUpdatesAndPayloadsAreForwarded()
    {
        Controller<TestController> controller;
        QSignalSpy updated(&controller, &DeviceController::AttributesUpdated);
        QSignalSpy payloads(&controller, &DeviceController::DevicePayloadAvailable);
        const Behaviour behaviour = Plain(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1"));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1")));

        // Changing a value in the attributes is enough: the device's own signal reaches the
        // controller, which passes it on with family and id.
        controller.GetAttributes(QStringLiteral("dev-1"))->SetValue(sLevel, 7);
        QTRY_COMPARE(updated.count(), 1);
        QCOMPARE(updated.at(0).at(0).toString(), sFamily);
        QCOMPARE(updated.at(0).at(1).toString(), QStringLiteral("dev-1"));

        const auto pPayload = DevicePayload::Ptr_t::create();
        emit behaviour.pState->Device()->DevicePayloadAvailable(pPayload);
        // Queued: the store sees it from the controller's event loop.
        QCOMPARE(payloads.count(), 0);
        QTRY_COMPARE(payloads.count(), 1);
        // The very same payload object arrives, not a copy of its contents.
        QCOMPARE(payloads.at(0).at(0).value<DevicePayload::Ptr_t>(), pPayload);
    }

    // What a device queued before its removal is dropped by the controller: the stores would write
    // rows of a device that is gone.
    void nothingOfARemovedDeviceReachesTheListeners()
    {
        Controller<TestController> controller;
        QSignalSpy updated(&controller, &DeviceController::AttributesUpdated);
        QSignalSpy payloads(&controller, &DeviceController::DevicePayloadAvailable);
        QSignalSpy removed(&controller, &DeviceController::DeviceRemoved);
        const Behaviour behaviour = Plain(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1"));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1")));

        {
            // The scope drops this reference before the removal, leaving the map as the last
            // owner. The device is then destroyed while its two emissions still wait in the
            // controller's queue, because queued calls belong to the receiver and outlive the
            // sender.
            const Device::Ptr_t pDevice = behaviour.pState->Device();
            emit pDevice->AttributesUpdated(sFamily, QStringLiteral("dev-1"), {});
            emit pDevice->DevicePayloadAvailable(DevicePayload::Ptr_t::create());
        }
        controller.RemoveKnownDevice(QStringLiteral("dev-1"));
        // Removal by id announces itself within the call, so no wait is needed before this check.
        QCOMPARE(removed.count(), 1);
        QTest::qWait(50);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(payloads.count(), 0);
    }

    // A device replaced under its id is no longer heard, and its disconnection does not remove the
    // device that took its place.
    void replacedDeviceIsNotHeard()
    {
        Controller<TestController> controller;
        QSignalSpy updated(&controller, &DeviceController::AttributesUpdated);
        QSignalSpy payloads(&controller, &DeviceController::DevicePayloadAvailable);
        QSignalSpy removed(&controller, &DeviceController::DeviceRemoved);
        const Behaviour first = Plain(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1"));
        const Behaviour second = Plain(controller, QStringLiteral("conn-2"), QStringLiteral("dev-1"));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1")));
        // Held so that the first device survives its replacement and can still emit. Without this
        // reference it would be destroyed when the map lets it go.
        const Device::Ptr_t pFirst = first.pState->Device();
        controller.Report(QStringLiteral("conn-2"));
        // The null check comes first because the second device does not exist until its creation
        // has run. The id is in the map throughout, so the replacement is recognised by the
        // attributes now found under it.
        QTRY_VERIFY(second.pState->Device()
                    && controller.GetAttributes(QStringLiteral("dev-1")) == second.pState->Device()->GetAttributes());

        emit pFirst->AttributesUpdated(sFamily, QStringLiteral("dev-1"), {});
        emit pFirst->DevicePayloadAvailable(DevicePayload::Ptr_t::create());
        // The signal carries the id that the second device now holds. Acting on the id alone would
        // remove the wrong device.
        emit pFirst->Disconnected(QStringLiteral("dev-1"));
        QTest::qWait(50);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(payloads.count(), 0);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(controller.GetDeviceIds(), QStringList{QStringLiteral("dev-1")});

        // The one in the map is heard.
        emit second.pState->Device()->DevicePayloadAvailable(DevicePayload::Ptr_t::create());
        QTRY_COMPARE(payloads.count(), 1);
    }

    // A device that fails to initialise, and the connector it was made for, are deleted on the thread
    // they live on (the controller's), not on the pool thread that made them.
    void failedDevicesDieOnTheirOwnThread()
    {
        Controller<TestController> controller;
        const int nDevices = 100;
        QList<Behaviour> behaviours;
        for (int i = 0; i < nDevices; ++i) {
            Behaviour behaviour;
            behaviour.sDeviceId = QStringLiteral("dev-%1").arg(i);
            // A single false makes the one attempt per connector fail, so all 100 devices have to
            // be disposed of.
            behaviour.initResults = {false};
            behaviour.nHoldAfterInitMs = 50;
            controller.SetBehaviour(QStringLiteral("conn-%1").arg(i), behaviour);
            behaviours.append(behaviour);
        }
        LogCapture log;
        for (int i = 0; i < nDevices; ++i)
            controller.Report(QStringLiteral("conn-%1").arg(i));
        // The deaths are awaited before the threads are compared: the counters of deaths elsewhere
        // would also read zero if nothing had been destroyed yet. The connectors are counted
        // separately below, as they may go later than their devices.
        for (const Behaviour &behaviour : qAsConst(behaviours))
            QTRY_COMPARE_WITH_TIMEOUT(behaviour.pState->nDestroyed.load(), 1, 20000);
        QTRY_COMPARE(controller.pReportedConnectorDeaths->nDestroyed.load(), nDevices);
        int nElsewhere = 0;
        for (const Behaviour &behaviour : qAsConst(behaviours))
            nElsewhere += behaviour.pState->nDestroyedOnAnotherThread.load();
        QCOMPARE(nElsewhere, 0);
        QCOMPARE(controller.pReportedConnectorDeaths->nOnAnotherThread.load(), 0);
    }

    void disconnectedDeviceIsRemovedOnTheNextPass()
    {
        Controller<TestController> controller;
        QSignalSpy removed(&controller, &DeviceController::DeviceRemoved);
        const Behaviour behaviour = Plain(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1"));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1")));

        // The pointer from Device() is a temporary that ends with this statement, so the test does
        // not keep the device alive and can expect null after the removal.
        emit behaviour.pState->Device()->Disconnected(QStringLiteral("dev-1"));
        // Still zero because the controller handles the disconnection from its event loop, not
        // inside the emission.
        QCOMPARE(removed.count(), 0);
        QTRY_COMPARE(removed.count(), 1);
        QVERIFY(controller.GetDeviceIds().isEmpty());
        QVERIFY(!behaviour.pState->Device());
    }

    void failingKeepAliveRemovesAndAnnounces()
    {
        Controller<TestController> controller;
        QSignalSpy removed(&controller, &DeviceController::DeviceRemoved);
        const Behaviour lost = Plain(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1"));
        const Behaviour alive = Plain(controller, QStringLiteral("conn-2"), QStringLiteral("dev-2"));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1")));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-2"), QStringLiteral("dev-2")));

        // With both devices connected the pass changes nothing, so the removal below is due to the
        // lost connection alone.
        controller.ValidateDevices();
        QCOMPARE(removed.count(), 0);

        lost.pState->fConnected = false;
        controller.ValidateDevices();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toString(), sFamily);
        QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("dev-1"));
        // Unlike a replaced device, one that fails its keep-alive is closed before it is let go.
        QCOMPARE(lost.pState->nCloses.load(), 1);
        QCOMPARE(alive.pState->nCloses.load(), 0);
        QCOMPARE(controller.GetDeviceIds(), QStringList{QStringLiteral("dev-2")});
        // Destroyed with its last reference, and its connector is free for a new device.
        QVERIFY(!lost.pState->Device());
        QVERIFY(!controller.IsKnown(QStringLiteral("conn-1")));
    }

    // The scanners' pass checks one device per pass of the event loop: nothing at once, the same
    // removals as the pass at once, and a timer that is due gets its turn between two devices.
    void keepAliveInTurnsLetsTimersRunBetweenDevices()
    {
        Controller<TestController> controller;
        QSignalSpy removed(&controller, &DeviceController::DeviceRemoved);
        const Behaviour first = Plain(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1"));
        const Behaviour alive = Plain(controller, QStringLiteral("conn-2"), QStringLiteral("dev-2"));
        const Behaviour third = Plain(controller, QStringLiteral("conn-3"), QStringLiteral("dev-3"));
        for (int n = 1; n <= 3; ++n)
            QVERIFY(AddDevice(controller, QStringLiteral("conn-%1").arg(n), QStringLiteral("dev-%1").arg(n)));
        // The outer two devices are lost and the middle one is alive, so the pass has to go on
        // past a healthy device to reach the second removal.
        first.pState->fConnected = false;
        third.pState->fConnected = false;

        int nTicks = 0;
        QTimer ticker;
        // A timer with interval 0 fires once per pass of the event loop, which makes nTicks a
        // count of the passes.
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&nTicks]() { ++nTicks; });
        QList<int> ticksAtRemoval;
        // The lambda runs inside the emission, so it records the tick count at the moment of each
        // removal. Two removals in one pass would record equal values, such as 1 and 1, where 1
        // and 3 would show that the timer ran in between.
        QObject::connect(&controller, &DeviceController::DeviceRemoved, [&]() { ticksAtRemoval.append(nTicks); });
        ticker.start();
        controller.ValidateDevicesInTurns();
        // Nothing has been removed yet, although dev-1 is already disconnected: the call just
        // schedules the checks.
        QCOMPARE(removed.count(), 0);
        QTRY_COMPARE(removed.count(), 2);
        QCOMPARE(removed.at(0).at(1).toString(), QStringLiteral("dev-1"));
        QCOMPARE(removed.at(1).at(1).toString(), QStringLiteral("dev-3"));
        QVERIFY2(ticksAtRemoval.at(1) > ticksAtRemoval.at(0), "no timer ran between the two devices");
        QCOMPARE(controller.GetDeviceIds(), QStringList{QStringLiteral("dev-2")});
        QCOMPARE(alive.pState->nCloses.load(), 0);
        QVERIFY(!first.pState->Device());
        QVERIFY(!third.pState->Device());

        // A device that leaves before its turn is skipped; a new pass takes over what is left.
        alive.pState->fConnected = false;
        // This pass has dev-2 ahead of it, and the explicit removal below comes before the event
        // loop can reach that turn.
        controller.ValidateDevicesInTurns();
        controller.RemoveKnownDevice(QStringLiteral("dev-2"));
        controller.ValidateDevicesInTurns();
        QTest::qWait(50);
        // The two earlier removals plus the explicit one make 3. Neither the overtaken pass nor
        // the new one may announce dev-2 again.
        QCOMPARE(removed.count(), 3);
        QVERIFY(controller.GetDeviceIds().isEmpty());
    }

    void sameDeviceIdFromTwoConnectorsReplacesTheFirst()
    {
        Controller<TestController> controller;
        QSignalSpy added(&controller, &DeviceController::DeviceAdded);
        const Behaviour first = Plain(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1"));
        const Behaviour second = Plain(controller, QStringLiteral("conn-2"), QStringLiteral("dev-1"));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1")));
        controller.Report(QStringLiteral("conn-2"));
        // The replacement is announced like a new device, though the id was in the map before.
        QTRY_COMPARE(added.count(), 2);

        QCOMPARE(controller.GetDeviceIds(), QStringList{QStringLiteral("dev-1")});
        QCOMPARE(controller.GetAttributes(QStringLiteral("dev-1")), second.pState->Device()->GetAttributes());
        // Replaced, not closed.
        QCOMPARE(first.pState->nCloses.load(), 0);
        // The test has kept no strong reference to the first device, so null here means that the
        // controller released it as well.
        QVERIFY(!first.pState->Device());
    }

    // Look-ups by id follow the map: a removed device is found no more and is let go, the others still
    // are, and a device that comes again under the id is the one found.
    void lookupsFollowRemovalsAndReturns()
    {
        Controller<TestController> controller;
        const Behaviour lost = Plain(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1"));
        const Behaviour alive = Plain(controller, QStringLiteral("conn-2"), QStringLiteral("dev-2"));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1")));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-2"), QStringLiteral("dev-2")));

        lost.pState->fConnected = false;
        controller.ValidateDevices();
        QVERIFY(!lost.pState->Device());
        // Must be set before the look-up that logs it. It also makes the message compulsory: the
        // test fails if the default map is returned without it.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("Returning default attributes map for unknown device id - dev-1"));
        QCOMPARE(controller.GetAttributesMap(QStringLiteral("dev-1")), TestController::Schema(sFamily)->GetMap());
        QCOMPARE(controller.GetAttributes(QStringLiteral("dev-2")), alive.pState->Device()->GetAttributes());

        // The id returns through a different connector, so the look-up must find the new device
        // and not a remembered earlier one.
        const Behaviour back = Plain(controller, QStringLiteral("conn-3"), QStringLiteral("dev-1"));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-3"), QStringLiteral("dev-1")));
        QCOMPARE(controller.GetAttributes(QStringLiteral("dev-1")), back.pState->Device()->GetAttributes());
        QCOMPARE(controller.GetAttributes(QStringLiteral("dev-2")), alive.pState->Device()->GetAttributes());
        controller.RequestSetConfig(QStringLiteral("dev-1"), {}, QStringLiteral("gain"), 5);
        // The request goes by id too, so its arrival shows that requests follow the same
        // replacement as the look-ups.
        QTRY_COMPARE(back.pState->configs.size(), 1);
    }

    void requestsReachTheNamedDevice()
    {
        Controller<TestController> controller;
        const Behaviour behaviour = Plain(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1"));
        QVERIFY(AddDevice(controller, QStringLiteral("conn-1"), QStringLiteral("dev-1")));

        const AttributeItem::NestedItems_t path{{QStringLiteral("channels"), QStringLiteral("1")}};
        controller.RequestSetConfig(QStringLiteral("dev-1"), path, QStringLiteral("gain"), 3);
        controller.RequestSendCommand(QStringLiteral("dev-1"), {}, QStringLiteral("reboot"), true);
        // No device has this id, so the request must vanish. Had it gone to dev-1, the count of
        // configs below would be 2.
        controller.RequestSetConfig(QStringLiteral("unknown"), path, QStringLiteral("gain"), 4);

        // The command is sent after the setting for dev-1, and waiting for it gives both requests
        // the event loop they may need.
        QTRY_COMPARE(behaviour.pState->commands.size(), 1);
        const std::lock_guard locker(behaviour.pState->mutex);
        QCOMPARE(behaviour.pState->configs.size(), 1);
        // One request arrives as a list of one item that holds the path, the name and the value
        // together.
        const AttributeItem::ItemViewList_t config = behaviour.pState->configs.at(0);
        QCOMPARE(config.size(), 1);
        QCOMPARE(config.at(0).path, path);
        QCOMPARE(config.at(0).item, QStringLiteral("gain"));
        QCOMPARE(config.at(0).value, QVariant(3));
        QCOMPARE(behaviour.pState->commands.at(0).at(0).item, QStringLiteral("reboot"));
    }

    void payloadRouting_data()
    {
        QTest::addColumn<QStringList>("destinations");
        QTest::addColumn<QStringList>("expected");
        // An empty list of destinations means every device. The entries read "device:source", and
        // they come in ascending order of id although the test adds dev-c first.
        QTest::newRow("every device, ascending") << QStringList() << QStringList{"dev-a:src", "dev-b:src", "dev-c:src"};
        // Named devices are served in the order of the list, not of the map, and the unknown name
        // in the middle is passed over without stopping the rest.
        QTest::newRow("named devices only")
            << QStringList{"dev-c", "missing", "dev-a"} << QStringList{"dev-c:src", "dev-a:src"};
        // A list with nothing but unknown names reaches no device. It must not be treated like the
        // empty list, which addresses them all.
        QTest::newRow("none known") << QStringList{"missing"} << QStringList();
    }

    void payloadRouting()
    {
        QFETCH(QStringList, destinations);
        QFETCH(QStringList, expected);
        Controller<TestController> controller;
        // Added out of order, so that an ascending result cannot come from the order of arrival.
        for (const QString &sId : {QStringLiteral("dev-c"), QStringLiteral("dev-a"), QStringLiteral("dev-b")}) {
            Plain(controller, QStringLiteral("conn-") + sId, sId);
            QVERIFY(AddDevice(controller, QStringLiteral("conn-") + sId, sId));
        }
        const auto pPayload = DevicePayload::Ptr_t::create();
        pPayload->sourceId = QStringLiteral("src");
        pPayload->destinationIds = destinations;
        // Devices live on this thread, so each reads the payload at once.
        controller.RequestSendDevicePayload(pPayload);
        QCOMPARE(controller.pPayloadLog->Entries(), expected);
    }

    void unknownIdGetsTheFamilyDefaults()
    {
        Controller<TestController> controller;
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("Returning default attributes map for unknown device id - nobody"));
        const QVariantMap map = controller.GetAttributesMap(QStringLiteral("nobody"));
        QCOMPARE(map, TestController::Schema(sFamily)->GetMap());
        // Guards the comparison above, which two empty maps would also pass.
        QVERIFY(map.contains(sLevel));
    }

    // The family's members outlive every creation task, though the family's destructor waits for
    // nothing: the wrapper waits before they go.
    void familyMembersOutliveThePoolTasks()
    {
        const auto pWatch = QSharedPointer<CreationWatch>::create();
        // Create builds the wrapped form but hands it out as the family, so the reset below has to
        // run the wrapper's destructor through this pointer.
        QSharedPointer<ForgetfulFamily> pController = Controller<ForgetfulFamily>::Create(pWatch);
        pController->Report(QStringLiteral("conn-1"));
        // The creation must be under way before the controller goes, or the test would destroy it
        // with nothing to wait for.
        QTRY_VERIFY(pWatch->fCreating);
        // The gate needs a second thread, because the reset below blocks this one until the
        // creation has ended. The 100 ms delay gives the destructor time to start while the
        // creation is still held.
        std::thread releaser([&]() {
            QThread::msleep(100);
            pWatch->gate.release();
        });
        pController.reset();
        // Joined before the locals it captures by reference go out of scope, and because
        // destroying a joinable std::thread ends the program.
        releaser.join();
        QVERIFY(!pWatch->fCreating);
        QVERIFY(!pWatch->fMemberDiedDuringCreation);
    }

    void destroyingTheControllerWaitsForItsPool()
    {
        // On the heap, so that the test chooses the moment of destruction while the initialisation
        // is still held.
        auto *pController = new Controller<TestController>;
        Behaviour behaviour;
        behaviour.sDeviceId = QStringLiteral("dev-1");
        behaviour.pInitGate = QSharedPointer<QSemaphore>::create(0);
        pController->SetBehaviour(QStringLiteral("conn-1"), behaviour);
        pController->Report(QStringLiteral("conn-1"));
        QTRY_COMPARE(behaviour.pState->nInits.load(), 1);

        // The delete below waits for the held task, so the permit has to come from another thread.
        std::thread releaser([&]() {
            QThread::msleep(100);
            behaviour.pInitGate->release();
        });
        delete pController;
        releaser.join();
        // The task finished before the controller went; its queued hand-over died with it.
        QCoreApplication::processEvents();
        // Leaves time for a hand-over that survived the controller to run and show itself, either
        // as a device that still exists or as a second initialisation.
        QTest::qWait(20);
        QVERIFY(!behaviour.pState->Device());
        QCOMPARE(behaviour.pState->nInits.load(), 1);
    }
};

// Provides a QCoreApplication without a GUI, whose event loop the queued hand-overs and timers in
// these tests rely on.
QTEST_GUILESS_MAIN(TestDeviceController)
#include "tst_devicecontroller.moc"
