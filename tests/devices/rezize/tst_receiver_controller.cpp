/*
 * Runs a receiver controller against fake receivers: a heartbeat sent to the multicast group makes
 * the controller's scanner report a connector, the controller loads a device over that link, and
 * DeviceAdded follows once the load has gone through. The tests watch this from outside, through
 * signal spies, the caught log and the number of links a fake or mute server has taken. A fresh
 * controller is built before each test and destroyed after it, so known ids and back-offs do not
 * carry over. Slots that the network would not reach in a controlled way are invoked by name, with
 * a device built by the test.
 */
#include "RezizeTestSupport.h"

#include "devices/DummyConnector.h"
#include "devices/GenericDevice.h"
#include "devices/rezize/ReceiverController.h"
#include "devices/UdpScanner.h"
#include "tests/support/ascii/AsciiReceiverChecks.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/MessageCatcher.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>

// Discovery inside the private test network: the fake receivers listen on the network's second
// address (10.213.0.2) and announce themselves from there to the multicast group, which the
// controller's scanner has joined on every interface of the namespace.

using namespace Orvo;
using namespace RezizeTest;
using TestSupport::FakeAsciiReceiver;
using TestSupport::FakeHeartbeatSender;
using namespace TestSupport::AsciiReceiverChecks;

// Qt Test runs the slots in the order they are declared, with init before and cleanup after each
// of them, and again for each row of a data-driven test. A slot ending in _data only fills the
// table of the test it is named after.
class TestReceiverController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void controllerBasics();
    void repeatedHeartbeatsMakeOneReceiver();
    void heartbeatWithoutSettingsBlockUsesTheDefaultPort();
    void otherDevicesOnTheGroupAreIgnored();
    void everyListenerOnThePortHearsEveryHeartbeat();
    void transmitterRequestsAreAnsweredThroughTheController();
    void linkLostAfterLoadingRemovesTheReceiver();
    void linkLostDuringLoadingLeavesNoReceiver();
    void aReceiverAfterAFloodOfMuteAnnouncersIsLoaded();
    void aMuteAnnouncerIsTriedAgainOnlyAfterABackOff();
    void theBackOffOfAReceiverThatAnsweredStaysShort_data();
    void theBackOffOfAReceiverThatAnsweredStaysShort();
    void connectorOfAnotherKindIsLoggedAndForgotten();
    void initialisedDeviceOfAnotherKindIsLoggedAndIgnored();

private:
    // Null outside the span from init to cleanup. Spies and timers that a test creates are locals,
    // so they are gone before cleanup destroys the controller they refer to.
    std::unique_ptr<Controller<Rezize::ReceiverController>> m_pController;
};

void TestReceiverController::initTestCase()
{
    CONNECTOR_TEST_REQUIRE_NETNS();
    // Loads run on pool threads, so these pointer types may cross threads as arguments of queued
    // signals. Qt can only copy such arguments when their types are registered under the name that
    // the signal uses.
    qRegisterMetaType<Connector::Ptr_t>("Connector::Ptr_t");
    qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
}

void TestReceiverController::init()
{
    m_pController = std::make_unique<Controller<Rezize::ReceiverController>>();
    // A scanner that did not get the port would hear no heartbeat, and the tests would merely run
    // into their timeouts. Failing in init names the cause, and Qt Test then leaves the test
    // function out.
    QVERIFY(m_pController->GetScanner().GetBoundPort() == 8427);
}

void TestReceiverController::cleanup()
{
    // The reset must not be left to the next init: the assignment there constructs the new
    // controller first and destroys the old one afterwards, so two controllers would be alive on
    // the same port for a while.
    m_pController.reset();
}

void TestReceiverController::controllerBasics()
{
    // A payload without destination is never spread to every receiver.
    auto pNoDestination = Request(2, QStringLiteral("R2:1:3"), QString(), QByteArray());
    // Request copies its receiver id into the destinations, so the empty id used here gives a list
    // holding one empty string. Clearing it makes the list truly empty, which is the case under
    // test.
    pNoDestination->destinationIds.clear();
    CheckControllerBasics(*m_pController, QStringLiteral("rezizeReceiver"), pNoDestination);
}

void TestReceiverController::repeatedHeartbeatsMakeOneReceiver()
{
    // Announce returns a null pointer when its setup fails, hence the check before the first use.
    // The transmitter is linked before any heartbeat is sent, so the load already finds it in slot
    // 3 of channel 1.
    const std::unique_ptr<Announced_t> pAnnounced = Announce(TestSupport::FakeProfiles::Ad4d(), 0, true);
    QVERIFY(pAnnounced);
    pAnnounced->pFake->LinkTransmitter(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("Vox1"),
                                       QStringLiteral("AD2"), true);
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    QSignalSpy payloads(m_pController.get(), &DeviceController::DevicePayloadAvailable);

    // The heartbeat repeats all through the load and after it.
    const QByteArray heartbeat =
        FakeHeartbeatSender::Heartbeat(QStringLiteral("ad4d-7f"), QStringLiteral("AD4D"), SomeSettings());
    QTimer repeat;
    // The timer fires only while the event loop runs, which the QTRY macros and Spin take care of.
    // The heartbeat sent directly below starts the load without waiting for the first tick.
    connect(&repeat, &QTimer::timeout, [&]() { pAnnounced->pSender->Send(heartbeat); });
    repeat.start(100);
    QVERIFY(pAnnounced->pSender->Send(heartbeat));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nLoadTimeoutMs);
    QCOMPARE(added.first().at(0).toString(), QStringLiteral("rezizeReceiver"));
    QCOMPARE(added.first().at(1).toString(), QStringLiteral("ad4d-7f"));
    // Half a second at one heartbeat per 100 ms brings about five more announcements of a receiver
    // that is already loaded. One DeviceAdded and one link at the end show that they neither added
    // it twice nor opened a second connection.
    ConnectorTest::Spin(500);
    repeat.stop();
    QCOMPARE(added.count(), 1);
    QCOMPARE(pAnnounced->nConnections, 1);
    QCOMPARE(m_pController->GetDeviceIds(), QStringList{"ad4d-7f"});
    QCOMPARE(
        m_pController->GetAttributes(QStringLiteral("ad4d-7f"))->GetValue(QStringLiteral("deviceModel")).toString(),
        QStringLiteral("AD4D"));

    // Once loaded, the receiver announces its one linked transmitter.
    QTRY_COMPARE(payloads.count(), 1);
    // The target id is built as receiver, channel and slot: slot 3 of channel 1 of ad4d-7f gives
    // ad4d-7f:1:3. The payload has type 0 and carries just the model, although the transmitter was
    // linked with a name as well.
    const auto pPayload = payloads.first().first().value<DevicePayload::Ptr_t>();
    QCOMPARE(pPayload->type, 0);
    QCOMPARE(pPayload->sourceId, QStringLiteral("ad4d-7f"));
    QCOMPARE(pPayload->targetId, QStringLiteral("ad4d-7f:1:3"));
    QCOMPARE(pPayload->destinationIds, QStringList{"ad4d-7f:1:3"});
    QCOMPARE(Rezize::ParseAttributePayload(pPayload->data),
             (QMap<QString, QVariant>{{"txModel", QStringLiteral("AD2")}}));
}

void TestReceiverController::heartbeatWithoutSettingsBlockUsesTheDefaultPort()
{
    // The heartbeat comes from some other port; the receiver listens on 2202.
    const std::unique_ptr<Announced_t> pAnnounced = Announce(TestSupport::FakeProfiles::Ad4d(), 2202, false);
    QVERIFY(pAnnounced);
    // If the sender happened to sit on 2202, a controller that took the port from the datagram's
    // source would pass as well. Ruling that out makes the single link below proof of the default
    // port.
    QVERIFY(pAnnounced->pSender->Port() != 2202);
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    QVERIFY(pAnnounced->pSender->Send(FakeHeartbeatSender::Heartbeat(QStringLiteral("R2202"), QStringLiteral("AD4D"))));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nLoadTimeoutMs);
    QCOMPARE(added.first().at(1).toString(), QStringLiteral("R2202"));
    QCOMPARE(pAnnounced->nConnections, 1);
}

void TestReceiverController::otherDevicesOnTheGroupAreIgnored()
{
    const std::unique_ptr<Announced_t> pAnnounced = Announce(TestSupport::FakeProfiles::Ad4d(), 0, true);
    QVERIFY(pAnnounced);
    // Another listener on the port tells when the datagrams have arrived.
    UdpScanner witness;
    // The witness is stopped before it gets the controller's port and group. It counts what
    // arrives on the port and takes no part in loading.
    witness.Stop();
    witness.SetListener(8427, QStringLiteral("239.255.254.253"));
    QSignalSpy heard(&witness, &Scanner::ConnectorFound);
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::Everything);
    FakeHeartbeatSender &sender = *pAnnounced->pSender;
    // Four datagrams that must not lead to a load: two of other models, one with a model in lower
    // case, which shows that the comparison minds the case, and one that is no heartbeat but holds
    // an opened "(cid=" without its end.
    QVERIFY(sender.Send(FakeHeartbeatSender::Heartbeat(QStringLiteral("S1"), QStringLiteral("SLXD4"), SomeSettings())));
    QVERIFY(sender.Send(FakeHeartbeatSender::Heartbeat(QStringLiteral("K7"), QStringLiteral("Orvo-KV70"))));
    QVERIFY(sender.Send(FakeHeartbeatSender::Heartbeat(QStringLiteral("lc"), QStringLiteral("ad4q"))));
    QVERIFY(sender.Send(QByteArray("\x01\x02 not a heartbeat (cid=x", 25)));
    // That nothing happens cannot be waited for directly. The witness first confirms that the
    // datagrams have arrived, then 300 ms more give the controller the time in which it would have
    // connected. The count is a lower limit, so a datagram heard twice does no harm.
    QTRY_VERIFY(heard.count() >= 4);
    ConnectorTest::Spin(300);
    QCOMPARE(added.count(), 0);
    QCOMPARE(pAnnounced->nConnections, 0);
    // Foreign announcements are normal traffic on a shared group, so ignoring them must not fill
    // the log with warnings.
    QCOMPARE(catcher.Warnings(), QStringList());
}

void TestReceiverController::everyListenerOnThePortHearsEveryHeartbeat()
{
    // Another family's scanner shares the port (as the Kv70 one does): both hear every heartbeat, and
    // each keeps only its own.
    UdpScanner other;
    other.Stop();
    other.SetListener(8427, QStringLiteral("239.255.254.253"));
    QCOMPARE(other.GetBoundPort(), quint16(8427));
    QSignalSpy otherHeard(&other, &Scanner::ConnectorFound);
    QSignalSpy rezizeHeard(&m_pController->GetScanner(), &Scanner::ConnectorFound);

    FakeHeartbeatSender sender;
    QVERIFY(sender.Bind(Peer()));
    // Five rounds of two heartbeats make ten datagrams. Both spies must reach ten: were the
    // datagrams shared out between the two sockets instead of copied to both, at least one spy
    // would stay below that and time out.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(sender.Send(FakeHeartbeatSender::Heartbeat(QStringLiteral("K%1").arg(i), QStringLiteral("Orvo-KV70"))));
        QVERIFY(sender.Send(FakeHeartbeatSender::Heartbeat(QStringLiteral("Z%1").arg(i), QStringLiteral("SLXD4"))));
    }
    QTRY_VERIFY(otherHeard.count() >= 10);
    QTRY_VERIFY(rezizeHeard.count() >= 10);
    QCOMPARE(m_pController->GetDeviceIds(), QStringList());
}

void TestReceiverController::transmitterRequestsAreAnsweredThroughTheController()
{
    const std::unique_ptr<Announced_t> pAnnounced = Announce(TestSupport::FakeProfiles::Ad4d(), 0, true);
    QVERIFY(pAnnounced);
    pAnnounced->pFake->LinkTransmitter(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("Bass"),
                                       QStringLiteral("AD2"), true);
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    QVERIFY(pAnnounced->pSender->Send(
        FakeHeartbeatSender::Heartbeat(QStringLiteral("RX"), QStringLiteral("AD4D"), SomeSettings())));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nLoadTimeoutMs);

    QSignalSpy payloads(m_pController.get(), &DeviceController::DevicePayloadAvailable);
    // The transmitter id RX:2:1 stands for channel 2, slot 1 of receiver RX, where the fake has
    // its transmitter linked. The controller needs the destination RX to find the receiver that
    // has to answer.
    m_pController->RequestSendDevicePayload(Request(2, QStringLiteral("RX:2:1"), QStringLiteral("RX"),
                                                    Rezize::BuildItemRequestPayload({"batteryBars", "name"})));
    QTRY_COMPARE(payloads.count(), 2);
    const auto pSlotAnswer = payloads.at(0).first().value<DevicePayload::Ptr_t>();
    QCOMPARE(pSlotAnswer->targetId, QStringLiteral("RX:2:1"));
    QCOMPARE(Rezize::ParseAttributePayload(pSlotAnswer->data).value("name").toString(), QStringLiteral("Bass"));

    // A set request of the transmitter becomes a SET command on the receiver's link.
    pAnnounced->pFake->ClearCommands();
    // Type 1 asks for a change where type 2 above asks for values. The slot in the source id
    // decides where it goes: powerMode from RX:2:1 becomes SLOT_RF_OUTPUT with channel 2 before
    // the item and slot 1 after it.
    m_pController->RequestSendDevicePayload(
        Request(1, QStringLiteral("RX:2:1"), QStringLiteral("RX"),
                Rezize::BuildAttributePayload({{"powerMode", QStringLiteral("RF_STANDBY")}})));
    // The whole command list is compared, which works because the GET requests of the load were
    // cleared just before. It also shows that one set request causes one command.
    QTRY_COMPARE(pAnnounced->pFake->Commands(), QStringList{"< SET 2 SLOT_RF_OUTPUT 1 RF_STANDBY >"});
}

void TestReceiverController::linkLostAfterLoadingRemovesTheReceiver()
{
    CheckLinkLossRemovesTheReceiver(*m_pController, TestSupport::FakeProfiles::Ad4d(), QStringLiteral("AD4D"));
}

void TestReceiverController::linkLostDuringLoadingLeavesNoReceiver()
{
    const std::unique_ptr<Announced_t> pAnnounced = Announce(TestSupport::FakeProfiles::Ad4d(), 0, true);
    QVERIFY(pAnnounced);
    // CHAN_NAME is a channel item and is asked for after the device items, so the link drops when
    // part of the receiver has already been loaded.
    pAnnounced->pFake->DropLinkOnRequest(QStringLiteral("CHAN_NAME"));
    QSignalSpy added(m_pController.get(), &DeviceController::DeviceAdded);
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    const QByteArray heartbeat =
        FakeHeartbeatSender::Heartbeat(QStringLiteral("flaky"), QStringLiteral("AD4D"), SomeSettings());
    QVERIFY(pAnnounced->pSender->Send(heartbeat));
    // The failure is logged on the pool thread.
    QTRY_VERIFY_WITH_TIMEOUT(
        catcher.Contains(QtWarningMsg, QStringLiteral("Failed to initialize device - rezizeReceiver")),
        s_nLoadTimeoutMs);
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_pController->GetDeviceIds(), QStringList());
    // One link at this point shows that the failure did not make the controller reconnect by
    // itself; a new attempt takes a new heartbeat.
    QCOMPARE(pAnnounced->nConnections, 1);

    // The connector is forgotten: a later heartbeat tries again, and this time the load goes through.
    pAnnounced->pFake->DropLinkOnRequest(QString());
    // One heartbeat would not do here: after a first failure the controller holds off for 1000 ms,
    // and an announcement within that time starts no load. Repeating it every 200 ms gets one
    // through soon after the wait is over.
    QTimer repeat;
    connect(&repeat, &QTimer::timeout, [&]() { pAnnounced->pSender->Send(heartbeat); });
    repeat.start(200);
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, s_nLoadTimeoutMs);
    repeat.stop();
    QCOMPARE(pAnnounced->nConnections, 2);
}

void TestReceiverController::aReceiverAfterAFloodOfMuteAnnouncersIsLoaded()
{
    // A thousand announcers behind one server that takes every link and never answers: each of their
    // loads holds a pool thread until it gives up. They go on announcing themselves once a second.
    QTcpServer mute;
    QVERIFY(mute.listen(Peer()));
    int nMuteLinks = 0;
    // One newConnection signal can stand for several waiting links, so the loop takes them until
    // none is left. Each socket deletes itself on disconnect; otherwise they would pile up until
    // the server goes.
    connect(&mute, &QTcpServer::newConnection, [&]() {
        while (QTcpSocket *pLink = mute.nextPendingConnection()) {
            ++nMuteLinks;
            connect(pLink, &QTcpSocket::disconnected, pLink, &QObject::deleteLater);
        }
    });
    FakeHeartbeatSender flood;
    // A heartbeat with a settings block makes the controller connect to the port the datagram came
    // from. The sender is therefore bound to the number of the TCP server, which is possible
    // because UDP and TCP ports are counted separately.
    QVERIFY(flood.Bind(Peer(), mute.serverPort()));
    constexpr int nMuteAnnouncers = 1000;
    const auto announceTheFlood = [&]() {
        for (int i = 0; i < nMuteAnnouncers; ++i)
            flood.Send(FakeHeartbeatSender::Heartbeat(QStringLiteral("mute-%1").arg(i), QStringLiteral("AD4D"),
                                                      SomeSettings()));
    };
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    QTimer floodAgain;
    connect(&floodAgain, &QTimer::timeout, announceTheFlood);
    announceTheFlood();
    floodAgain.start(1000);
    // The first loads have failed; the flood fills the pool.
    QTRY_VERIFY_WITH_TIMEOUT(
        catcher.Contains(QtWarningMsg, QStringLiteral("Failed to initialize device - rezizeReceiver")),
        s_nLoadTimeoutMs);

    // A receiver switched on now, announcing itself once a second, is loaded long before the flood
    // has had its turn (at a thread per give-up time, that takes minutes).
    const std::unique_ptr<Announced_t> pReal = Announce(TestSupport::FakeProfiles::Ad4d(), 0, true);
    QVERIFY(pReal);
    const QByteArray heartbeat =
        FakeHeartbeatSender::Heartbeat(QStringLiteral("real"), QStringLiteral("AD4D"), SomeSettings());
    QTimer realAgain;
    connect(&realAgain, &QTimer::timeout, [&]() { pReal->pSender->Send(heartbeat); });
    QVERIFY(pReal->pSender->Send(heartbeat));
    realAgain.start(1000);
    // The controller has to get to the new announcer within one load timeout although a thousand
    // others came first. Serving them strictly in order of arrival would fail here.
    QTRY_VERIFY_WITH_TIMEOUT(m_pController->GetDeviceIds().contains(QStringLiteral("real")), s_nLoadTimeoutMs);
    floodAgain.stop();
    realAgain.stop();
    QCOMPARE(m_pController->GetDeviceIds(), QStringList{"real"});
    QCOMPARE(pReal->nConnections, 1);
    // Guards the test against passing for nothing: without a single mute link, no load would have
    // held a pool thread.
    QVERIFY(nMuteLinks > 0);
}

void TestReceiverController::aMuteAnnouncerIsTriedAgainOnlyAfterABackOff()
{
    // Every load of it gives up after a second at the earliest; it announces itself ten times a
    // second. Tried again at once, it would see a fourth link within 3.5 s; after a back-off of one
    // second, and then two, it sees two at most.
    QTcpServer mute;
    QVERIFY(mute.listen(Peer()));
    int nLinks = 0;
    connect(&mute, &QTcpServer::newConnection, [&]() {
        while (QTcpSocket *pLink = mute.nextPendingConnection()) {
            ++nLinks;
            connect(pLink, &QTcpSocket::disconnected, pLink, &QObject::deleteLater);
        }
    });
    FakeHeartbeatSender sender;
    QVERIFY(sender.Bind(Peer(), mute.serverPort()));
    const QByteArray heartbeat =
        FakeHeartbeatSender::Heartbeat(QStringLiteral("mute"), QStringLiteral("AD4D"), SomeSettings());
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    QTimer again;
    connect(&again, &QTimer::timeout, [&]() { sender.Send(heartbeat); });
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(sender.Send(heartbeat));
    again.start(100);
    // Counted in seconds: link at 0, given up at 1 or later, back-off 1, second link at 2 or
    // later, given up at 3 or later, back-off 2, so a third link comes at 5 at the earliest.
    // Without back-off, links at 0, 1, 2 and 3 would be possible.
    while (elapsed.elapsed() < 3500)
        ConnectorTest::Spin(50);
    again.stop();
    QVERIFY2(nLinks <= 2, qPrintable(QString::number(nLinks)));
    QVERIFY(nLinks >= 1);
    QCOMPARE(m_pController->GetDeviceIds(), QStringList());
}

void TestReceiverController::theBackOffOfAReceiverThatAnsweredStaysShort_data()
{
    // One failed load after the other of the same announcer, each saying whether the receiver sent a
    // report during it, and the back-off after each.
    QTest::addColumn<QList<bool>>("answered");
    QTest::addColumn<QList<int>>("backOffsMs");
    // The wait doubles with each failure in a row, starting at 1000 ms, up to a cap: 64000 ms for
    // a silent announcer, 2000 ms when the receiver reported something during the failed load.
    QTest::newRow("mute announcer") << QList<bool>{false, false, false, false, false, false, false, false}
                                    << QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 64000, 64000};
    QTest::newRow("receiver that answers") << QList<bool>{true, true, true, true} << QList<int>{1000, 2000, 2000, 2000};
    // An answer lowers the cap for that failure but does not restart the count. The fourth failure
    // would give 8000 ms and is cut to 2000; the fifth, silent again, continues the doubling with
    // 16000.
    QTest::newRow("mute, then answering")
        << QList<bool>{false, false, false, true, false} << QList<int>{1000, 2000, 4000, 2000, 16000};
}

void TestReceiverController::theBackOffOfAReceiverThatAnsweredStaysShort()
{
    QFETCH(QList<bool>, answered);
    QFETCH(QList<int>, backOffsMs);
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    for (qsizetype n = 0; n < answered.size(); ++n) {
        // A new device object for each failure, with the same id: the count of failures therefore
        // has to live in the controller and not in the device, which is discarded after a failed
        // load.
        const auto pDevice = QSharedPointer<TestReceiver>::create(QStringLiteral("slow"));
        if (answered.at(n))
            pDevice->Feed(QStringLiteral("< REP DEVICE_ID {slow} >"));
        QCOMPARE(pDevice->HasAnswered(), answered.at(n));
        catcher.Clear();
        // The slot is called by name, as the failed load would reach it. Caller and controller
        // share a thread, so the call is direct and the log line is there when it returns. The
        // result is false if no slot of that name and argument exists.
        QVERIFY(QMetaObject::invokeMethod(m_pController.get(), "OnDeviceInitializationFailure",
                                          Q_ARG(Orvo::Device::Ptr_t, pDevice)));
        QVERIFY2(catcher.Contains({QStringLiteral("Receiver failed to load, next attempt not before"),
                                   QStringLiteral("%1 ms").arg(backOffsMs.at(n)), QStringLiteral("slow")}),
                 qPrintable(catcher.Messages().join(QLatin1Char('\n'))));
    }
    QCOMPARE(m_pController->GetDeviceIds(), QStringList());
}

void TestReceiverController::connectorOfAnotherKindIsLoggedAndForgotten()
{
    CheckConnectorOfAnotherKindIsForgotten(*m_pController,
                                           QStringLiteral("Rezize receiver connector is not a TCP socket connector"));
}

void TestReceiverController::initialisedDeviceOfAnotherKindIsLoggedAndIgnored()
{
    // The cast to a receiver fails: logged, and no transmitter model is announced for it.
    TestSupport::MessageCatcher catcher(TestSupport::MessageCatcher::PassOn::AllButWarnings);
    QSignalSpy payloads(m_pController.get(), &DeviceController::DevicePayloadAvailable);
    const Device::Ptr_t pOther = QSharedPointer<GenericDevice>::create(QStringLiteral("generic-1"));
    QVERIFY(QMetaObject::invokeMethod(m_pController.get(), "OnDeviceInitialized", Q_ARG(Orvo::Device::Ptr_t, pOther)));
    // A null pointer takes the same path as a device of the wrong kind. It has no id to log, so
    // the message counts as two in total but as one together with generic-1.
    QVERIFY(QMetaObject::invokeMethod(m_pController.get(), "OnDeviceInitialized",
                                      Q_ARG(Orvo::Device::Ptr_t, Device::Ptr_t())));
    QCOMPARE(
        catcher.Count({QStringLiteral("Initialized device is not an Rezize receiver"), QStringLiteral("generic-1")}),
        1);
    QCOMPARE(catcher.Count({QStringLiteral("Initialized device is not an Rezize receiver")}), 2);
    // A payload announced through a queued signal would arrive only now, so the event loop gets a
    // moment before the count is taken.
    ConnectorTest::Spin(50);
    QCOMPARE(payloads.count(), 0);
}

// Starts a QCoreApplication, which gives sockets and timers their event loop without a display.
// The moc include below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestReceiverController)
#include "tst_receiver_controller.moc"
