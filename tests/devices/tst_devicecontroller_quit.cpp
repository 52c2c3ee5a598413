// The about-to-quit flag is process-wide and is never cleared, so this test has an executable of its
// own.

#include "tests/support/ControllerTestFamily.h"

#include "core/Utils.h"

#include <QtTest>

using namespace Orvo;
using namespace TestFamily;

// Takes one controller through a quit while its devices stand at different stages: three listed,
// one held inside its creation and one held inside its initialisation. Semaphores that start at
// zero keep the last two unfinished until PrepareToQuit has returned, and releasing them one after
// the other shows what each late finish leads to. A connector reported after the quit then covers
// the refusal. The steps form one slot because the flag must be clear at the start and stays set
// afterwards.
class TestDeviceControllerQuit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prepareToQuitRemovesEveryDeviceInIdOrderThenRefusesConnectors()
    {
        QVERIFY(!Utils::GetAboutToQuitFlag());
        Controller<TestController> controller;
        QSignalSpy removed(&controller, &DeviceController::DeviceRemoved);

        // Copies are kept because the close counters are read after the controller has dropped the
        // devices; pState leads each copy to the same counters.
        QList<Behaviour> behaviours;
        // Reported as c, a, gen-b but expected back as dev-a, dev-c, gen-b, so the order of the
        // reports cannot pass for id order.
        const QStringList ids{QStringLiteral("dev-c"), QStringLiteral("dev-a"), QStringLiteral("gen-b")};
        for (const QString &sId : ids) {
            Behaviour behaviour;
            behaviour.sDeviceId = sId;
            if (sId.startsWith(QStringLiteral("gen")))
                behaviour.sFamily = GenericDevice::Attributes::Item::Family::sGenericDevice;
            controller.SetBehaviour(QStringLiteral("conn-") + sId, behaviour);
            behaviours.append(behaviour);
            controller.Report(QStringLiteral("conn-") + sId);
        }
        // All three must be listed before the quit, or the removal list below would come out
        // short.
        QTRY_COMPARE(controller.GetDeviceIds().size(), 3);

        // A creation ordered before the quit and still running on the pool.
        Behaviour late;
        late.sDeviceId = QStringLiteral("dev-late");
        late.pCreateGate = QSharedPointer<QSemaphore>::create(0);
        controller.SetBehaviour(QStringLiteral("conn-late"), late);
        controller.Report(QStringLiteral("conn-late"));
        // Three finished creations plus this one make 4, which shows that it has started while its
        // gate still holds it.
        QTRY_COMPARE(controller.nCreateCalls.load(), 4);

        // One whose initialisation is running when the quit comes, and succeeds after it.
        Behaviour initialising;
        initialising.sDeviceId = QStringLiteral("dev-initialising");
        initialising.pInitGate = QSharedPointer<QSemaphore>::create(0);
        controller.SetBehaviour(QStringLiteral("conn-initialising"), initialising);
        controller.Report(QStringLiteral("conn-initialising"));
        QTRY_COMPARE(initialising.pState->nInits.load(), 1);
        // Created only now, so that additions made before the quit stay out of its count.
        QSignalSpy added(&controller, &DeviceController::DeviceAdded);

        controller.PrepareToQuit();

        QVERIFY(Utils::GetAboutToQuitFlag());
        QCOMPARE(controller.nStopScanner.load(), 1);
        QVERIFY(controller.GetDeviceIds().isEmpty());
        // The two held devices must be missing here: neither was listed yet, so neither has a
        // removal to signal.
        QStringList removedIds;
        for (const QList<QVariant> &arguments : removed) {
            QCOMPARE(arguments.at(0).toString(), sFamily);
            removedIds.append(arguments.at(1).toString());
        }
        // Generic devices go too.
        QCOMPARE(removedIds, (QStringList{QStringLiteral("dev-a"), QStringLiteral("dev-c"), QStringLiteral("gen-b")}));
        for (const Behaviour &behaviour : behaviours)
            QCOMPARE(behaviour.pState->nCloses.load(), 1);

        // The initialisation that ends after the quit: the device is closed and dropped, not added.
        {
            LogCapture log;
            initialising.pInitGate->release();
            QTRY_COMPARE(initialising.pState->nCloses.load(), 1);
            QTRY_COMPARE(initialising.pState->nDestroyed.load(), 1);
            QVERIFY(controller.GetDeviceIds().isEmpty());
            QCOMPARE(added.count(), 0);
            QVERIFY(log.Contains(QtDebugMsg, QStringLiteral("[DBG] Device initialised while quitting dropped - "
                                                            "dev-initialising")));
        }

        // The running creation stops at its next check: no device, no signal, and its connector stays
        // known, so it is not tried again.
        CrossThreadCounter initialised(&controller, &DeviceController::DeviceInitialized);
        // Counters and log capture are set up before the gate opens, so nothing the resumed
        // creation emits is missed.
        CrossThreadCounter failed(&controller, &DeviceController::DeviceInitializationFailed);
        LogCapture log;
        late.pCreateGate->release();
        // The fifth is the late creation, after the three listed devices and the initialising one.
        QTRY_COMPARE(controller.nCreateFinished.load(), 5);
        QTest::qWait(20);
        QVERIFY(!late.pState->Device());
        QCOMPARE(late.pState->nInits.load(), 0);
        QVERIFY(log.Contains(QtDebugMsg, QStringLiteral("[DBG] Aborting the initialization of new device - dev-late")));
        QCOMPARE(initialised.Count(), 0);
        QCOMPARE(failed.Count(), 0);
        QVERIFY(controller.IsKnown(QStringLiteral("conn-late")));

        Plain(controller, QStringLiteral("conn-new"));
        controller.Report(QStringLiteral("conn-new"));
        // Checked without a wait, so the refusal has to be logged by the time Report returns.
        QVERIFY(log.Contains(QtDebugMsg, QStringLiteral("[DBG] Aborting the creation of new device - conn-new")));
        QTest::qWait(50);
        // A creation started for conn-new would make this 6; the wait above gives it time to show.
        QCOMPARE(controller.nCreateCalls.load(), 5);
        QVERIFY(controller.GetDeviceIds().isEmpty());
        // Unlike conn-late, which was accepted before the quit, a refused connector is not
        // remembered.
        QVERIFY(!controller.IsKnown(QStringLiteral("conn-new")));
    }

private:
    static void Plain(TestController &controller, const QString &sConnectorId)
    {
        Behaviour behaviour;
        behaviour.sDeviceId = sConnectorId;
        controller.SetBehaviour(sConnectorId, behaviour);
    }
};

QTEST_GUILESS_MAIN(TestDeviceControllerQuit)
#include "tst_devicecontroller_quit.moc"
