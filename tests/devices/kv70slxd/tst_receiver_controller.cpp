/*
 * Checks how multicast heartbeats turn into loaded receivers in the Kv70 controller. Each slot
 * gets a fresh controller, built in init and destroyed in cleanup. A fake receiver is announced
 * with an id and a marker; the controller's scanner hears the heartbeat, and if the marker is a
 * Kv70 one the controller connects, loads the receiver on a pool thread and emits DeviceAdded. The
 * slots watch that signal and the fake's connection count, and where nothing should be added they
 * first make sure that the heartbeat was heard.
 */
#include "devices/DummyConnector.h"
#include "devices/kv70slxd/ReceiverController.h"
#include "devices/rezize/ReceiverController.h"
#include "tests/support/ascii/AsciiReceiverChecks.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <mutex>

// Discovery inside the private test network: the fake receivers listen on the network's second
// address (10.213.0.2) and announce themselves from there to the multicast group, which the
// controllers' scanners have joined on every interface of the namespace. The Kv70 and the Rezize
// controllers listen on the same port.

using namespace Orvo;
using TestSupport::FakeAsciiReceiver;
using TestSupport::FakeHeartbeatSender;

using namespace TestSupport::AsciiReceiverChecks;

class TestKv70ReceiverController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void controllerBasics();
    void heartbeatMakesOneReceiver();
    void markerIsCaseSensitive();
    void bothFamiliesHearEveryHeartbeatAndKeepTheirOwn();
    void linkLostRemovesTheReceiver();
    void connectorOfAnotherKindIsLoggedAndForgotten();

private:
    std::unique_ptr<Controller<Kv70Slxd::ReceiverController>> m_pController;
};

void TestKv70ReceiverController::initTestCase()
{
    CONNECTOR_TEST_REQUIRE_NETNS();
    // The spies and the signals that cross threads need these pointer types registered by name.
    qRegisterMetaType<Connector::Ptr_t>("Connector::Ptr_t");
    qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
}

void TestKv70ReceiverController::init()
{
    m_pController = std::make_unique<Controller<Kv70Slxd::ReceiverController>>();
    // Without a bound port no heartbeat would be heard, and the checks that expect no receiver
    // would pass for the wrong reason.
    QCOMPARE(m_pController->GetScanner().GetBoundPort(), quint16(8427));
}

void TestKv70ReceiverController::cleanup()
{
    // The controller and its scanner are gone before the next slot starts, so no device or late
    // heartbeat carries over.
    m_pController.reset();
}

void TestKv70ReceiverController::controllerBasics()
{
    CheckControllerBasics(*m_pController, QStringLiteral("kv70SlxdReceiver"), QSharedPointer<DevicePayload>::create());
}

void TestKv70ReceiverController::heartbeatMakesOneReceiver()
{
    const std::unique_ptr<Announced_t> pAnnounced = Announce(TestSupport::FakeProfiles::Kv70());
    QVERIFY(pAnnounced);
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    // Emitted on the pool thread that loaded the receiver.
    std::mutex loadedLock;
    Device::Ptr_t pLoaded;
    // The direct connection runs the lambda on the emitting thread, which is not this one. That is
    // why pLoaded is written and read under the mutex.
    const QMetaObject::Connection watch = connect(
        m_pController.get(), &DeviceController::DeviceInitialized, this,
        [&](const Device::Ptr_t &pDevice) {
            const std::lock_guard locker(loadedLock);
            pLoaded = pDevice;
        },
        Qt::DirectConnection);
    // Returns a copy taken under the lock, so the caller can use the pointer after the lock is
    // released.
    const auto loaded = [&]() {
        const std::lock_guard locker(loadedLock);
        return pLoaded;
    };
    const QByteArray heartbeat =
        FakeHeartbeatSender::Heartbeat(QStringLiteral("kv70-01"), QStringLiteral("Orvo-KV70"), SomeSettings());
    // The same heartbeat repeats every 100 ms while the receiver loads and after it was added. It
    // must lead to neither a second device nor a second connection.
    QTimer repeat;
    connect(&repeat, &QTimer::timeout, [&]() { pAnnounced->pSender->Send(heartbeat); });
    repeat.start(100);
    QVERIFY(pAnnounced->pSender->Send(heartbeat));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nLoadTimeoutMs);
    QCOMPARE(added.first().at(0).toString(), QStringLiteral("kv70SlxdReceiver"));
    QCOMPARE(added.first().at(1).toString(), QStringLiteral("kv70-01"));
    // Leaves time for about three more heartbeats after the receiver was added, before the counts
    // are compared.
    ConnectorTest::Spin(300);
    repeat.stop();
    QCOMPARE(added.count(), 1);
    QCOMPARE(pAnnounced->nConnections, 1);
    const QSharedPointer<DeviceAttributes> pTree = m_pController->GetAttributes(QStringLiteral("kv70-01"));
    QCOMPARE(pTree->GetValue(QStringLiteral("deviceModel")).toString(), QStringLiteral("HN-KV70-4"));
    QCOMPARE(pTree->GetIdsList(QStringLiteral("channels")), (QStringList{"1", "2", "3", "4"}));

    // What the receiver reports on this thread reaches the controller's listeners while it reports
    // it, without a pass of the event loop.
    QTRY_VERIFY(loaded());
    // The lambda refers to locals of this slot, while its context object lives on, so the
    // connection is cut by hand.
    disconnect(watch);
    const Device::Ptr_t pDevice = loaded();
    // Loaded on a pool thread, the device must belong to this thread by now; otherwise the signal
    // emitted below would be queued and not counted at once.
    QCOMPARE(pDevice->thread(), QThread::currentThread());
    QSignalSpy updated(m_pController.get(), &DeviceController::AttributesUpdated);
    emit pDevice->AttributesUpdated(pDevice->GetFamily(), pDevice->GetId(),
                                    {AttributeItem::ItemView_t(QStringLiteral("deviceModel"), QVariantMap())});
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.first().at(1).toString(), QStringLiteral("kv70-01"));
}

void TestKv70ReceiverController::markerIsCaseSensitive()
{
    const std::unique_ptr<Announced_t> pAnnounced = Announce(TestSupport::FakeProfiles::Kv70());
    QVERIFY(pAnnounced);
    // Another listener on the port tells when the datagrams have arrived.
    UdpScanner witness;
    // Stops the scanner before it is given the port and group to listen on.
    witness.Stop();
    witness.SetListener(8427, QStringLiteral("239.255.254.253"));
    QSignalSpy heard(&witness, &Scanner::ConnectorFound);
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    QVERIFY(pAnnounced->pSender->Send(
        FakeHeartbeatSender::Heartbeat(QStringLiteral("lc"), QStringLiteral("orvo-kv70"), SomeSettings())));
    QVERIFY(pAnnounced->pSender->Send(
        FakeHeartbeatSender::Heartbeat(QStringLiteral("AD"), QStringLiteral("AD4D"), SomeSettings())));
    QTRY_VERIFY(heard.count() >= 2);
    // The witness has heard both datagrams; the wait gives the controller time to act on them if
    // it were going to.
    ConnectorTest::Spin(300);
    // Neither the lower-case marker nor that of the other family is taken, and no connection is
    // even tried.
    QCOMPARE(added.count(), 0);
    QCOMPARE(pAnnounced->nConnections, 0);
}

void TestKv70ReceiverController::bothFamiliesHearEveryHeartbeatAndKeepTheirOwn()
{
    Controller<Rezize::ReceiverController> rezize;
    QCOMPARE(rezize.GetScanner().GetBoundPort(), quint16(8427));
    const std::unique_ptr<Announced_t> pKv70 = Announce(TestSupport::FakeProfiles::Kv70());
    const std::unique_ptr<Announced_t> pAd4d = Announce(TestSupport::FakeProfiles::Ad4d());
    QVERIFY(pKv70 && pAd4d);
    // The spies on the scanners count what was heard, those on the controllers what was accepted.
    // Both scanners hear both heartbeats, so the choice is made after the scanner, by each
    // controller.
    QSignalSpy kv70Heard(&m_pController->GetScanner(), &Scanner::ConnectorFound);
    QSignalSpy rezizeHeard(&rezize.GetScanner(), &Scanner::ConnectorFound);
    QSignalSpy kv70Added(m_pController.get(), &DeviceController::DeviceAdded);
    QSignalSpy rezizeAdded(&rezize, &DeviceController::DeviceAdded);

    QVERIFY(pKv70->pSender->Send(
        FakeHeartbeatSender::Heartbeat(QStringLiteral("K1"), QStringLiteral("Orvo-KV70"), SomeSettings())));
    QVERIFY(pAd4d->pSender->Send(
        FakeHeartbeatSender::Heartbeat(QStringLiteral("R1"), QStringLiteral("AD4D"), SomeSettings())));
    QTRY_VERIFY(kv70Heard.count() >= 2);
    QTRY_VERIFY(rezizeHeard.count() >= 2);
    QTRY_COMPARE_WITH_TIMEOUT(kv70Added.count(), 1, s_nLoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(rezizeAdded.count(), 1, s_nLoadTimeoutMs);
    // Gives a receiver taken by the wrong controller time to appear before the id lists are
    // compared.
    ConnectorTest::Spin(200);
    QCOMPARE(m_pController->GetDeviceIds(), QStringList{"K1"});
    QCOMPARE(rezize.GetDeviceIds(), QStringList{"R1"});
}

void TestKv70ReceiverController::linkLostRemovesTheReceiver()
{
    CheckLinkLossRemovesTheReceiver(*m_pController, TestSupport::FakeProfiles::Kv70(), QStringLiteral("Orvo-KV70"));
}

// The shared check looks for this exact text in the log, so a change to the controller's message
// has to be made here too.
void TestKv70ReceiverController::connectorOfAnotherKindIsLoggedAndForgotten()
{
    CheckConnectorOfAnotherKindIsForgotten(
        *m_pController, QStringLiteral("KV70 SLXD receiver connector is not a TCP socket connector"));
}

QTEST_GUILESS_MAIN(TestKv70ReceiverController)
#include "tst_receiver_controller.moc"
