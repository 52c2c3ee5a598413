/*
 * Drives the ZELT gateway controller end to end against a fake gateway: scanners find it, a
 * creation task probes it, and a device enters or leaves the controller's list. The fake is
 * reached over TCP after a discovery reply, or through a serial port that PortList feeds into the
 * port-list seam; a few tests skip the scanners and call OnConnectorFound themselves. Results come
 * back as signals, device ids and log lines, polled with qWaitFor because initialisation runs on a
 * pool thread. The fake and the port list are declared before the controller, so they are
 * destroyed after it and its tasks can still reach them while it shuts down.
 */
#include "devices/DummyConnector.h"
#include "devices/GenericDevice.h"
#include "devices/SerialPortList.h"
#include "devices/UdpConnector.h"
#include "devices/UdpScanner.h"
#include "devices/UsbScanner.h"
#include "devices/zelt/GatewayController.h"
#include "devices/zelt/GatewayDevice.h"
#include "devices/zelt/GatewayPacketBuilder.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/zelt/FakeZeltGateway.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <mutex>

using namespace Orvo;
using namespace Orvo::Zelt::GatewayDevicePayload;
using namespace Orvo::Zelt::GatewayDevicePayload::Packet::Payload;
using TestSupport::FakeZeltGateway;
using TestSupport::MessageCatcher;
using Item = Zelt::GatewayDevice::Attributes::Item;

// Runs only inside the private test network (scripts/test): the controller's UDP scanner probes on
// every interface, the fake answers from 10.213.0.2.
namespace {

// The fake listens and answers discovery here. ReportDatagram writes the same address out as text,
// so the two have to change together.
const QHostAddress kPeerAddress(QStringLiteral("10.213.0.2"));
// Applied to both scanners at once. It is short so that several scans fit into a test: six
// periods, the quiet wait in otherSerialDeviceBecomesGenericOnce, take 6 * 300 = 1800 ms.
constexpr unsigned int kScanPeriodMs = 300;
// Long enough for the slowest failing initialisation (two probes of three attempts each) and a scan.
constexpr int kInitTimeoutMs = 15000;

// Counts the creation tasks the controller schedules; made as Controller<CountingController>, which
// waits for the pool before the counter goes.
class CountingController : public Zelt::GatewayController
{
public:
    // Opens FindDevice to the tests, which need the device object itself to check threads and
    // parents; GetAttributes would not show those.
    Device::Ptr_t Find(const QString &sDeviceId) const { return FindDevice(sDeviceId); }
    // Atomic because the test thread reads it while a pool task may be adding to it.
    std::atomic<int> nCreateCalls{0};

protected:
    void CreateDevice(const Connector::Ptr_t &pConnector) override
    {
        // Counted before the base class does its work, so the number stands for creations begun,
        // not for devices made. That is why it can reach 2 while GetDeviceIds is still empty.
        ++nCreateCalls;
        Zelt::GatewayController::CreateDevice(pConnector);
    }
};

// What the UDP scanner reports for a datagram.
void ReportDatagram(Zelt::GatewayController &controller, const QByteArray &datagram, quint16 sourcePort = 3022)
{
    auto pConnector = QSharedPointer<UdpConnector>::create(QStringLiteral("10.213.0.2::%1").arg(sourcePort));
    pConnector->SetValues({{UdpConnector::Attributes::Item::sDestinationIp, QStringLiteral("10.213.0.2")},
                           {UdpConnector::Attributes::Item::sDestinationPort, sourcePort}});
    controller.OnConnectorFound(pConnector, ExternalDevicePayload::Ptr_t::create(datagram));
}

// Serial ports the test sets up, for the port-list seam.
class PortList
{
public:
    PortList()
    {
        // The provider keeps a raw pointer to this object and builds the list anew on each call,
        // asking the fakes for their ports. The lock is there because a scan may list the ports
        // while the test adds one.
        SerialPortList::SetProvider([this]() {
            const std::lock_guard locker(m_lock);
            SerialPortList::PortList_t ports;
            for (const auto &port : m_ports)
                ports.append(port.pFake->SerialPort(port.sDescription, port.sSerialNumber));
            return ports;
        });
    }
    // Takes the lambda out again; left in place, it would point at a destroyed PortList when the
    // next test lists the ports.
    ~PortList() { SerialPortList::SetProvider({}); }
    void Add(FakeZeltGateway *pFake, const QString &sDescription, const QString &sSerialNumber)
    {
        const std::lock_guard locker(m_lock);
        // The fake is borrowed, not owned: it has to outlive this list, so the tests declare it
        // first.
        m_ports.append({pFake, sDescription, sSerialNumber});
    }

private:
    struct Port_t
    {
        FakeZeltGateway *pFake;
        QString sDescription;
        QString sSerialNumber;
    };
    std::mutex m_lock;
    QList<Port_t> m_ports;
};

// Counts a signal that a pool thread may emit, on the test's thread.
class QueuedCounter
{
public:
    // The queued connection to m_context runs the increment on the thread that built the counter,
    // whichever thread emits. The count therefore moves only while that thread's event loop runs,
    // so a test has to wait with qWaitFor and cannot read it straight after the emit.
    template <typename Signal> QueuedCounter(const DeviceController *pController, Signal signal)
    {
        QObject::connect(
            pController, signal, &m_context, [this]() { ++m_nCount; }, Qt::QueuedConnection);
    }
    // A plain int is enough, since both the increments and this read happen on the test's thread.
    int Count() const { return m_nCount; }

private:
    QObject m_context;
    int m_nCount = 0;
};

// DeviceAdded carries the family first and the device id second, hence index 1. The whole spy is
// searched, so the answer does not depend on which device was added first.
bool HasAdded(const QSignalSpy &spy, const QString &sDeviceId)
{
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.value(1).toString() == sDeviceId)
            return true;
    }
    return false;
}

} // namespace

class TestGatewayController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stops the run outside the private network, where the scanners would probe the machine's real
    // interfaces.
    void initTestCase() { CONNECTOR_TEST_REQUIRE_NETNS(); }

    void familyScannersAndSchema()
    {
        Controller<Zelt::GatewayController> controller;
        QCOMPARE(controller.GetFamily(), QStringLiteral("zeltGateway"));
        // As children of the controller, the scanners are deleted with it and follow it when it
        // moves to another thread.
        QCOMPARE(controller.GetUdpScanner()->parent(), &controller);
        QCOMPARE(controller.GetUsbScanner()->parent(), &controller);
        QCOMPARE(controller.GetUdpScanner()->GetBoundPort(), 20343);

        controller.SetScannerPeriod(3000);
        QCOMPARE(controller.GetUdpScanner()->GetPeriod(), 3000u);
        QCOMPARE(controller.GetUsbScanner()->GetPeriod(), 3000u);
        controller.StartScanner();
        QVERIFY(controller.GetUdpScanner()->IsActive());
        QVERIFY(controller.GetUsbScanner()->IsActive());
        controller.StopScanner();
        QVERIFY(!controller.GetUdpScanner()->IsActive());
        QVERIFY(!controller.GetUsbScanner()->IsActive());

        // The default map describes the attributes of a gateway without belonging to one, so its
        // family is empty while the keys are present.
        const auto pSchema = controller.GetDefaultAttributesMap();
        QVERIFY(pSchema->GetFamily().isEmpty());
        for (const QString &key : {Item::sSerialNumber, Item::sRfChannel, Item::sCmdReboot})
            QVERIFY2(pSchema->Contains(key), qPrintable(key));
        // An unknown id is answered with the schema.
        QVERIFY(controller.GetAttributes(QStringLiteral("nobody"))->Contains(Item::sBroadcastStopSupport));
    }

    void datagramsThatNameNoGateway()
    {
        Controller<CountingController> controller;
        controller.StopScanner();
        // Another station's probe, a broken datagram: nothing is created.
        ReportDatagram(controller, Zelt::GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(9));
        ReportDatagram(controller, QByteArrayLiteral("OvOv garbage"));
        // That nothing happens cannot be waited for as a condition, so a fixed pause gives a
        // wrongly scheduled creation time to show up.
        QTest::qWait(200);
        QCOMPARE(controller.nCreateCalls.load(), 0);

        // A reply, twice before its gateway could answer: one creation only (the second is pending).
        BroadcastConfigReply_t reply;
        reply.ipAddress = QHostAddress(QStringLiteral("127.0.0.1")).toIPv4Address();
        reply.serialNumber = 77;
        const QByteArray datagram = Zelt::GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(reply, 1);
        MessageCatcher log(MessageCatcher::PassOn::AllButWarnings);
        // The failure may be signalled from a pool thread, so it is counted through the queue and
        // not with a plain spy.
        QueuedCounter failed(&controller, &DeviceController::DeviceInitializationFailed);
        ReportDatagram(controller, datagram, 1);
        ReportDatagram(controller, datagram, 1);
        // Nothing listens on port 1 of this host: the connector is forgotten, and the next reply tries
        // again.
        QVERIFY(QTest::qWaitFor([&]() { return failed.Count() == 1; }));
        // Still 1 after the failure has arrived: the second datagram came while the first creation
        // was pending and was not kept for later.
        QCOMPARE(controller.nCreateCalls.load(), 1);
        ReportDatagram(controller, datagram, 1);
        QVERIFY(QTest::qWaitFor([&]() { return controller.nCreateCalls.load() == 2; }));
        QVERIFY(controller.GetDeviceIds().isEmpty());
    }

    void otherConnectorKinds()
    {
        Controller<CountingController> controller;
        controller.StopScanner();
        MessageCatcher log;
        // Bypasses the scanners with a connector that is neither UDP nor USB. The refusal shows in
        // the log and in the empty device list, and it is polled because creation may run on the
        // pool.
        controller.OnConnectorFound(Connector::Ptr_t(new DummyConnector(QStringLiteral("d-1"))),
                                    ExternalDevicePayload::Ptr_t::create());
        QVERIFY(QTest::qWaitFor([&]() {
            return log.Contains({QStringLiteral("Unknown connector type at ZELT Gateway device creation - dummy")});
        }));
        QVERIFY(controller.GetDeviceIds().isEmpty());
    }

    void ethernetGatewayFoundKeptAndFoundAgain()
    {
        FakeZeltGateway fake;
        // The discovery reply says 70000, a number beyond 16 bits, yet the device is expected
        // under 4660. The id therefore has to come from what the gateway reports over its own
        // link, not from discovery.
        fake.SetDiscoverySerialNumber(70000);
        const quint16 port = fake.ListenTcp(kPeerAddress);
        QVERIFY(port);
        QVERIFY(fake.AnswerDiscovery(kPeerAddress, port));

        Controller<Zelt::GatewayController> controller;
        QSignalSpy added(&controller, &DeviceController::DeviceAdded);
        QSignalSpy removed(&controller, &DeviceController::DeviceRemoved);
        controller.SetScannerPeriod(kScanPeriodMs);
        controller.StartScanner();
        QVERIFY(QTest::qWaitFor([&]() { return HasAdded(added, QStringLiteral("4660")); }, kInitTimeoutMs));
        QCOMPARE(added.first().first().toString(), QStringLiteral("zeltGateway"));
        QCOMPARE(controller.GetDeviceIds(), QStringList{QStringLiteral("4660")});
        const auto pAttributes = controller.GetAttributes(QStringLiteral("4660"));
        QCOMPARE(pAttributes->GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("tcp"));
        QCOMPARE(pAttributes->GetValue(Item::sEthIpAddress).toString(), QStringLiteral("10.213.0.2"));

        // Later replies of the same gateway name a known connector; keep-alive queries go out.
        const int nQueries = fake.GetDiscoveryQueryCount();
        // Counting from nQueries makes sure that three more scans ran after the device was added;
        // the keep-alive count shows that the link was in use meanwhile.
        QVERIFY(QTest::qWaitFor([&]() {
            return fake.GetDiscoveryQueryCount() >= nQueries + 3
                   && fake.CountApplication(ApplicationMode::MetricsQuery) >= 3;
        }));
        // With three further replies answered, one connection and one DeviceAdded prove that a
        // known gateway is not connected a second time.
        QCOMPARE(fake.GetTcpConnectionCount(), 1);
        QCOMPARE(added.count(), 1);

        // The link goes down: the gateway is removed, and found again by the next reply.
        fake.DropLinkAfterReply(1);
        QVERIFY(QTest::qWaitFor([&]() { return removed.count() == 1; }, kInitTimeoutMs));
        QCOMPARE(removed.first().at(1).toString(), QStringLiteral("4660"));
        QVERIFY(QTest::qWaitFor([&]() { return added.count() == 2; }, kInitTimeoutMs));
        // One connection from the first discovery and one after the loss: the reconnect took a
        // single attempt.
        QCOMPARE(fake.GetTcpConnectionCount(), 2);
    }

    void usbGatewayFoundAndUnplugged()
    {
        FakeZeltGateway fake;
        QVERIFY(fake.PlugSerial());
        PortList ports;
        ports.Add(&fake, QStringLiteral("Gateway"), QStringLiteral("A1B2"));

        Controller<CountingController> controller;
        QSignalSpy added(&controller, &DeviceController::DeviceAdded);
        QSignalSpy removed(&controller, &DeviceController::DeviceRemoved);
        controller.SetScannerPeriod(kScanPeriodMs);
        controller.StartScanner();
        QVERIFY(QTest::qWaitFor([&]() { return HasAdded(added, QStringLiteral("4660")); }, kInitTimeoutMs));
        const auto pAttributes = controller.GetAttributes(QStringLiteral("4660"));
        QCOMPARE(pAttributes->GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("usb"));

        // Everything the pool thread made for the gateway lives on the controller's thread now: the
        // device with its receive buffer, its own connector with its serial port, its tree. The device
        // and the connector, owned by shared pointers, have no QObject parent.
        {
            // The shared pointers taken here end with this block, before the unplugging below, so
            // the test does not keep the removed device alive.
            const Device::Ptr_t pDevice = controller.Find(QStringLiteral("4660"));
            QVERIFY(pDevice);
            QCOMPARE(pDevice->thread(), controller.thread());
            QCOMPARE(pDevice->parent(), nullptr);
            const QList<QObject *> children = pDevice->findChildren<QObject *>();
            QCOMPARE(pDevice->findChildren<QBuffer *>().size(), 1);
            for (const QObject *pChild : children)
                QCOMPARE(pChild->thread(), controller.thread());
            const Connector::Ptr_t pConnector = pDevice->GetConnector();
            QCOMPARE(pConnector->thread(), controller.thread());
            QCOMPARE(pConnector->parent(), nullptr);
            for (const QObject *pChild : pConnector->findChildren<QObject *>())
                QCOMPARE(pChild->thread(), controller.thread());
        }
        QCOMPARE(pAttributes->GetValue(Item::sHasTerminalMode).toBool(), true);
        QCOMPARE(pAttributes->GetValue(Item::sBootloaderVersion).toString(), QStringLiteral("1.11.2"));

        // A USB gateway sends no keep-alive; it goes when its port goes, at a tick of the UDP scanner.
        MessageCatcher log(MessageCatcher::PassOn::AllButWarnings);
        fake.Unplug();
        QVERIFY(QTest::qWaitFor([&]() { return removed.count() == 1; }, kInitTimeoutMs));
        QVERIFY(controller.GetDeviceIds().isEmpty());
    }

    void otherSerialDeviceBecomesGenericOnce()
    {
        FakeZeltGateway modem;
        // Silence alone does not make a port generic. This one is described as USB Modem;
        // silentGatewayIsTriedAgain has the same silence under the description Gateway and gets no
        // generic device.
        modem.SetSilent(true);
        QVERIFY(modem.PlugSerial());
        PortList ports;
        ports.Add(&modem, QStringLiteral("USB Modem"), QStringLiteral("M0D3M"));

        MessageCatcher log(MessageCatcher::PassOn::AllButWarnings);
        Controller<CountingController> controller;
        QSignalSpy added(&controller, &DeviceController::DeviceAdded);
        controller.SetScannerPeriod(kScanPeriodMs);
        controller.StartScanner();
        // A generic device is listed under its port's description and serial number joined by two
        // colons, as no gateway serial number was ever read.
        const QString sId = QStringLiteral("USB Modem::M0D3M");
        QVERIFY(QTest::qWaitFor([&]() { return controller.GetDeviceIds().contains(sId); }, kInitTimeoutMs));
        QVERIFY(log.Contains({QStringLiteral("Generic USB device initialized"), sId}));
        QCOMPARE(controller.GetAttributes(sId)->GetFamily(), QStringLiteral("genericDevice"));
        // The generic device appears in GetDeviceIds without a DeviceAdded signal, so listeners to
        // that signal do not hear of it.
        QCOMPARE(added.count(), 0);

        // Not probed again while the program runs.
        const qsizetype nBytes = modem.GetReceivedBytes().size();
        // Proves that the port was probed at all; without it the unchanged byte count below would
        // also hold for a port nobody opened.
        QVERIFY(nBytes > 0);
        QTest::qWait(6 * static_cast<int>(kScanPeriodMs));
        QCOMPARE(modem.GetReceivedBytes().size(), nBytes);
        QCOMPARE(controller.nCreateCalls.load(), 1);
        // Nor dropped by the keep-alive pass.
        QVERIFY(controller.GetDeviceIds().contains(sId));
    }

    void silentGatewayIsTriedAgain()
    {
        FakeZeltGateway fake;
        fake.SetSilent(true);
        QVERIFY(fake.PlugSerial());
        PortList ports;
        ports.Add(&fake, QStringLiteral("Gateway"), QStringLiteral("S1LENT"));

        MessageCatcher log(MessageCatcher::PassOn::AllButWarnings);
        Controller<CountingController> controller;
        controller.SetScannerPeriod(kScanPeriodMs);
        controller.StartScanner();
        // Probed again: a second creation, whose first probe reaches the port.
        QVERIFY(QTest::qWaitFor(
            [&]() {
                // With three attempts a probe, the fourth configuration query is the sign that the
                // second creation has reached the port: 3 + 1 = 4.
                return controller.nCreateCalls.load() >= 2 && fake.CountApplication(ApplicationMode::ConfigQuery) >= 4;
            },
            2 * kInitTimeoutMs));
        QVERIFY(controller.GetDeviceIds().isEmpty());
        QVERIFY(!log.Contains({QStringLiteral("Generic USB device initialized")}));
    }

    // The link goes down during initialisation: nothing is added, and a later scan connects again.
    void linkLossDuringInitThenConnect_data()
    {
        // The drop is given as a number of replies, so each row cuts the link at a different
        // stage: 1 is right after the configuration, 2 after the metrics, 4 once terminal mode is
        // in use.
        QTest::addColumn<bool>("usb");
        QTest::addColumn<int>("dropAfter");
        QTest::newRow("usb, after the configuration reply") << true << 1;
        QTest::newRow("usb, after the metrics reply") << true << 2;
        QTest::newRow("usb, in terminal mode") << true << 4;
        QTest::newRow("ethernet, after the configuration reply") << false << 1;
    }
    void linkLossDuringInitThenConnect()
    {
        QFETCH(bool, usb);
        QFETCH(int, dropAfter);
        FakeZeltGateway fake;
        PortList ports;
        if (usb) {
            QVERIFY(fake.PlugSerial());
            ports.Add(&fake, QStringLiteral("Gateway"), QStringLiteral("A1B2"));
        } else {
            const quint16 port = fake.ListenTcp(kPeerAddress);
            QVERIFY(port);
            QVERIFY(fake.AnswerDiscovery(kPeerAddress, port));
        }
        // Armed before the scanner starts, as the first reply may already be the one that triggers
        // the drop.
        fake.DropLinkAfterReply(dropAfter);

        MessageCatcher log(MessageCatcher::PassOn::AllButWarnings);
        Controller<Zelt::GatewayController> controller;
        QSignalSpy added(&controller, &DeviceController::DeviceAdded);
        QueuedCounter failed(&controller, &DeviceController::DeviceInitializationFailed);
        controller.SetScannerPeriod(kScanPeriodMs);
        controller.StartScanner();
        // Waiting for at least one failure, not exactly one, allows for a further scan that finds
        // the gateway and fails before the test looks.
        QVERIFY(QTest::qWaitFor([&]() { return failed.Count() >= 1; }, kInitTimeoutMs));
        QCOMPARE(added.count(), 0);
        QVERIFY(controller.GetDeviceIds().isEmpty());

        // Back again (a USB gateway plugged in anew): the next scan finds and connects it.
        if (usb)
            QVERIFY(fake.PlugSerial());
        // Twice the usual limit, since another failing initialisation may have to run out before
        // the one that succeeds.
        QVERIFY(QTest::qWaitFor([&]() { return HasAdded(added, QStringLiteral("4660")); }, 2 * kInitTimeoutMs));
        QCOMPARE(controller.GetDeviceIds(), QStringList{QStringLiteral("4660")});
    }
};

// The guiless main gives a QCoreApplication, whose event loop the scanners' timers and the queued
// signals need, without asking for a display.
QTEST_GUILESS_MAIN(TestGatewayController)
#include "tst_gateway_controller.moc"
