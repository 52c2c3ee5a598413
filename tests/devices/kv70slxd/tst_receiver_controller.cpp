#include "devices/DummyConnector.h"
#include "devices/kv70slxd/ReceiverController.h"
#include "devices/rezize/ReceiverController.h"
#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/FakeAsciiReceiver.h"
#include "tests/support/MessageCatcher.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

// Discovery inside the private test network: the fake receivers listen on the network's second
// address (10.213.0.2) and announce themselves from there to the multicast group, which the
// controllers' scanners have joined on every interface of the namespace. The Kv70 and the Rezize
// controllers listen on the same port.

using namespace Orvo;
using TestSupport::FakeAsciiReceiver;
using TestSupport::FakeHeartbeatSender;

namespace {

const QHostAddress s_peer(QStringLiteral("10.213.0.2"));
constexpr int s_nLoadTimeoutMs = 20000;

// A fake receiver on the test network and the heartbeat sender that announces it from the fake's TCP
// port (with a settings block the receiver is reached at the heartbeat's source port).
struct Announced_t
{
    std::unique_ptr<FakeAsciiReceiver> pFake;
    std::unique_ptr<FakeHeartbeatSender> pSender;
};

std::unique_ptr<Announced_t> Announce(const TestSupport::FakeReceiverProfile &profile)
{
    auto pAnnounced = std::make_unique<Announced_t>();
    pAnnounced->pFake = std::make_unique<FakeAsciiReceiver>(profile);
    if (!pAnnounced->pFake->Listen(s_peer))
        return nullptr;
    pAnnounced->pSender = std::make_unique<FakeHeartbeatSender>();
    if (!pAnnounced->pSender->Bind(s_peer, pAnnounced->pFake->Port()))
        return nullptr;
    return pAnnounced;
}

QVariantMap SomeSettings()
{
    return {{QStringLiteral("name"), QStringLiteral("rack-3")}};
}

} // namespace

class TestKv70ReceiverController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void ControllerBasics();
    void HeartbeatMakesOneReceiver();
    void MarkerIsCaseSensitive();
    void BothFamiliesHearEveryHeartbeatAndKeepTheirOwn();
    void LinkLostRemovesTheReceiver();
    void ConnectorOfAnotherKindIsLoggedAndForgotten();

private:
    std::unique_ptr<Controller<Kv70Slxd::ReceiverController>> m_pController;
};

void TestKv70ReceiverController::initTestCase()
{
    CONNECTOR_TEST_REQUIRE_NETNS();
    qRegisterMetaType<Connector::Ptr_t>("Connector::Ptr_t");
    qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
}

void TestKv70ReceiverController::init()
{
    m_pController = std::make_unique<Controller<Kv70Slxd::ReceiverController>>();
    QCOMPARE(m_pController->GetScanner().GetBoundPort(), quint16(8427));
}

void TestKv70ReceiverController::cleanup()
{
    m_pController.reset();
}

void TestKv70ReceiverController::ControllerBasics()
{
    Kv70Slxd::ReceiverController &controller = *m_pController;
    QCOMPARE(controller.GetFamily(), QStringLiteral("kv70SlxdReceiver"));
    const QSharedPointer<DeviceAttributes> pDefault = controller.GetDefaultAttributesMap();
    QVERIFY(pDefault->Contains(QStringLiteral("deviceModel")));
    QCOMPARE(pDefault->GetValue(QStringLiteral("family")).toString(), QString());
    controller.SetScannerPeriod(3000);
    QCOMPARE(controller.GetScanner().GetPeriod(), 3000u);
    controller.StopScanner();
    QVERIFY(!controller.GetScanner().IsActive());
    controller.StartScanner();
    QVERIFY(controller.GetScanner().IsActive());

    TestSupport::MessageCatcher catcher;
    auto pNoDestination = QSharedPointer<DevicePayload>::create();
    controller.RequestSendDevicePayload(pNoDestination);
    controller.RequestSendDevicePayload(nullptr);
    QCOMPARE(catcher.Count({QStringLiteral("Ignoring a device payload without destination")}), 1);
    QCOMPARE(catcher.Count({QStringLiteral("Ignoring an empty device payload")}), 1);
}

void TestKv70ReceiverController::HeartbeatMakesOneReceiver()
{
    const std::unique_ptr<Announced_t> pAnnounced = Announce(TestSupport::FakeProfiles::Kv70());
    QVERIFY(pAnnounced);
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    int nConnections = 0;
    connect(pAnnounced->pFake.get(), &FakeAsciiReceiver::ClientConnected, [&]() { ++nConnections; });
    const QByteArray heartbeat =
        FakeHeartbeatSender::Heartbeat(QStringLiteral("kv70-01"), QStringLiteral("Orvo-KV70"), SomeSettings());
    QTimer repeat;
    connect(&repeat, &QTimer::timeout, [&]() { pAnnounced->pSender->Send(heartbeat); });
    repeat.start(100);
    QVERIFY(pAnnounced->pSender->Send(heartbeat));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nLoadTimeoutMs);
    QCOMPARE(added.first().at(0).toString(), QStringLiteral("kv70SlxdReceiver"));
    QCOMPARE(added.first().at(1).toString(), QStringLiteral("kv70-01"));
    ConnectorTest::Spin(300);
    repeat.stop();
    QCOMPARE(added.count(), 1);
    QCOMPARE(nConnections, 1);
    const QSharedPointer<DeviceAttributes> pTree = m_pController->GetAttributes(QStringLiteral("kv70-01"));
    QCOMPARE(pTree->GetValue(QStringLiteral("deviceModel")).toString(), QStringLiteral("HN-KV70-4"));
    QCOMPARE(pTree->GetIdsList(QStringLiteral("channels")), (QStringList{"1", "2", "3", "4"}));
}

void TestKv70ReceiverController::MarkerIsCaseSensitive()
{
    const std::unique_ptr<Announced_t> pAnnounced = Announce(TestSupport::FakeProfiles::Kv70());
    QVERIFY(pAnnounced);
    // Another listener on the port tells when the datagrams have arrived.
    UdpScanner witness;
    witness.Stop();
    witness.SetListener(8427, QStringLiteral("239.255.254.253"));
    QSignalSpy heard(&witness, &Scanner::ConnectorFound);
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    int nConnections = 0;
    connect(pAnnounced->pFake.get(), &FakeAsciiReceiver::ClientConnected, [&]() { ++nConnections; });
    QVERIFY(pAnnounced->pSender->Send(
        FakeHeartbeatSender::Heartbeat(QStringLiteral("lc"), QStringLiteral("orvo-kv70"), SomeSettings())));
    QVERIFY(pAnnounced->pSender->Send(
        FakeHeartbeatSender::Heartbeat(QStringLiteral("AD"), QStringLiteral("AD4D"), SomeSettings())));
    QTRY_VERIFY(heard.count() >= 2);
    ConnectorTest::Spin(300);
    QCOMPARE(added.count(), 0);
    QCOMPARE(nConnections, 0);
}

void TestKv70ReceiverController::BothFamiliesHearEveryHeartbeatAndKeepTheirOwn()
{
    Controller<Rezize::ReceiverController> rezize;
    QCOMPARE(rezize.GetScanner().GetBoundPort(), quint16(8427));
    const std::unique_ptr<Announced_t> pKv70 = Announce(TestSupport::FakeProfiles::Kv70());
    const std::unique_ptr<Announced_t> pAd4d = Announce(TestSupport::FakeProfiles::Ad4d());
    QVERIFY(pKv70 && pAd4d);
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
    ConnectorTest::Spin(200);
    QCOMPARE(m_pController->GetDeviceIds(), QStringList{"K1"});
    QCOMPARE(rezize.GetDeviceIds(), QStringList{"R1"});
}

void TestKv70ReceiverController::LinkLostRemovesTheReceiver()
{
    const std::unique_ptr<Announced_t> pAnnounced = Announce(TestSupport::FakeProfiles::Kv70());
    QVERIFY(pAnnounced);
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    QSignalSpy removed(m_pController.get(), &DeviceController::DeviceRemoved);
    m_pController->SetScannerPeriod(300);
    m_pController->StartScanner();
    const QByteArray heartbeat =
        FakeHeartbeatSender::Heartbeat(QStringLiteral("gone"), QStringLiteral("Orvo-KV70"), SomeSettings());
    QVERIFY(pAnnounced->pSender->Send(heartbeat));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nLoadTimeoutMs);

    // The keep-alive of every scanner period asks the receiver for its model.
    pAnnounced->pFake->ClearCommands();
    QTRY_VERIFY(pAnnounced->pFake->CommandCount(QStringLiteral("< GET MODEL >")) >= 2);

    pAnnounced->pFake->DropLink();
    QTRY_COMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toString(), QStringLiteral("kv70SlxdReceiver"));
    QCOMPARE(removed.first().at(1).toString(), QStringLiteral("gone"));
    QCOMPARE(m_pController->GetDeviceIds(), QStringList());

    // It comes back with its next heartbeat.
    QVERIFY(pAnnounced->pSender->Send(heartbeat));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 2, s_nLoadTimeoutMs);
}

void TestKv70ReceiverController::ConnectorOfAnotherKindIsLoggedAndForgotten()
{
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    const Connector::Ptr_t pDummy = QSharedPointer<DummyConnector>::create(QStringLiteral("odd"));
    for (int nAttempt = 1; nAttempt <= 2; ++nAttempt) {
        QVERIFY(QMetaObject::invokeMethod(
            m_pController.get(), "OnConnectorFound", Q_ARG(Orvo::Connector::Ptr_t, pDummy),
            Q_ARG(Orvo::ExternalDevicePayload::Ptr_t, ExternalDevicePayload::Ptr_t::create())));
        QTRY_COMPARE(catcher.Count({QStringLiteral("Failed to initialize device - kv70SlxdReceiver")}), nAttempt);
        QCOMPARE(catcher.Count({QStringLiteral("KV70 SLXD receiver connector is not a TCP socket connector"),
                                QStringLiteral("odd")}),
                 nAttempt);
        ConnectorTest::Spin(50);
    }
    QCOMPARE(m_pController->GetDeviceIds(), QStringList());
}

QTEST_GUILESS_MAIN(TestKv70ReceiverController)
#include "tst_receiver_controller.moc"
