// The simulated Zelt gateway on real sockets of the private test network: discovery and network
// configuration over UDP, the application-mode protocol over its TCP server for every client, the
// relays to and from simulated transmitters, and its thread.

#include "devices/zelt/DevicePayload.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"
#include "devices/zelt/simulation/SimulatedGatewayController.h"
#include "devices/zelt/simulation/SimulatedGatewayDevice.h"
#include "devices/zelt/simulation/SimulatedTransmitterController.h"
#include "devices/zelt/TcpServerConnector.h"
#include "devices/zelt/TransmitterPacketBuilder.h"
#include "devices/zelt/TransmitterPacketParser.h"
#include "devices/zelt/UdpConnector.h"

#include "core/ThreadHandOff.h"
#include "core/Utils.h"
#include "devices/WireCodec.h"
#include "lib/valuecompare/ValueCompare.h"

#include "tests/support/ConnectorTestSupport.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <QUdpSocket>

#include <atomic>
#include <memory>

using namespace Orvo;
using namespace Orvo::Zelt::GatewayDevicePayload;
using namespace Orvo::Zelt::GatewayDevicePayload::Packet::Payload;
using Builder = Orvo::Zelt::GatewayPacketBuilder;
using Item = Orvo::Zelt::SimulatedGatewayDevice::Attributes::Item;
using TcpItem = Orvo::Zelt::TcpServerConnector::Attributes::Item;
using UdpItem = Orvo::UdpConnector::Attributes::Item;
using Response_t = SimulatedDeviceController::Response_t;

namespace {

// Upper limit in milliseconds for the waits below. They poll a condition and go on once it holds,
// so a passing run is not slowed by it; only a failing one takes the full ten seconds.
constexpr int kWaitMs = 10000;
// The settings name this interface and the helpers send to its address, so gateway and test meet
// on the same address. Slots that need it to exist start with CONNECTOR_TEST_REQUIRE_NETNS.
const QString kInterface = QStringLiteral("sv-veth1");

// Port 0 makes the system choose an unused port. The server closes when the function returns,
// which is what lets the gateway bind the number afterwards; nothing reserves it from then on, so
// use it soon.
quint16 FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::AnyIPv4, 0);
    return server.serverPort();
}

// Settings for one gateway in the form RequestAddDevice takes. maxConnections is 2 here although
// the device's own default is 1, so a slot with two clients works without asking for more.
QVariantMap GatewaySettings(const QString &sId, quint16 port, int maxConnections = 2)
{
    return {{QStringLiteral("deviceId"), sId},
            {QStringLiteral("port"), port},
            {QStringLiteral("maxConnections"), maxConnections},
            {QStringLiteral("networkInterface"), kInterface}};
}

// One parsed packet: command, transaction id and bare payload, with the framing already taken off
// by the parser.
struct Received
{
    ApplicationMode::CommandId_e command{};
    uint16_t transactionId = 0;
    QByteArray payload;
};

// An application-mode client of the simulated gateway's TCP server.
class Client
{
public:
    bool Connect(quint16 port)
    {
        // connectToHost only starts the connection, so the state has to be polled. Connected means
        // the TCP handshake is done; a reply is the proof that the gateway has taken the client
        // on.
        m_socket.connectToHost(Utils::GetLocalIpAddress(kInterface), port);
        return ConnectorTest::WaitFor([&]() { return m_socket.state() == QAbstractSocket::ConnectedState; }, kWaitMs);
    }
    void Send(const QByteArray &bytes)
    {
        // write only queues the bytes; flush hands them to the system at once. Slots that split a
        // packet over two calls depend on the first part leaving before the second is queued.
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Waits until count packets have come (kept in order).
    bool WaitForPackets(int count, int timeoutMs = kWaitMs)
    {
        return ConnectorTest::WaitFor(
            [&]() {
                Drain();
                return m_packets.size() >= count;
            },
            timeoutMs);
    }
    // Hands over the gathered packets and leaves the list empty, so the next WaitForPackets counts
    // from zero. It drains first, but runs no event loop: only bytes the socket already holds are
    // added.
    QList<Received> Take()
    {
        Drain();
        return std::exchange(m_packets, {});
    }
    QTcpSocket &Socket() { return m_socket; }

private:
    void Drain()
    {
        // TCP keeps no packet borders, so a read can end in the middle of a packet. New bytes
        // therefore go behind the rest of the last read, and parsing starts again from the front
        // of the buffer.
        m_buffer += m_socket.readAll();
        uint32_t position = 0;
        for (;;) {
            OperationMode_e mode = Application;
            Received packet;
            uint32_t next = 0;
            if (!Zelt::GatewayPacketParser::ParseNextApplicationModePacket(
                    m_buffer, position, mode, packet.command, packet.transactionId, packet.payload, next)) {
                // Nothing more can be parsed: drop what is used up and keep the tail for the next
                // read. The offset counts from the start of the buffer, so with two packets of 20
                // bytes and 6 bytes of a third, an offset of 40 leaves those 6.
                m_buffer.remove(0, qsizetype(next));
                return;
            }
            m_packets.append(packet);
            position = next;
        }
    }

    QTcpSocket m_socket;
    // Bytes read but not yet parsed into a packet; they carry over from one Drain to the next.
    QByteArray m_buffer;
    QList<Received> m_packets;
};

// The application's side of discovery: sends to the gateway's listener, hears the answers on 20343.
class Discovery
{
public:
    bool Listen()
    {
        // Sharing lets this socket bind the port while another one holds it in the same way. Call
        // Listen before the first Send: a datagram that arrives at an unbound port is lost and UDP
        // does not repeat it.
        return m_socket.bind(QHostAddress::AnyIPv4, UdpConstants_t::wDiscoveryReplyPort,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    }
    void Send(const QByteArray &datagram)
    {
        // A fresh socket for each datagram, on a port the system picks and gone on return. An
        // answer can therefore only be heard on the fixed reply port that Listen bound.
        QUdpSocket sender;
        sender.writeDatagram(datagram, Utils::GetLocalIpAddress(kInterface), UdpConstants_t::wDiscoveryPort);
    }
    // The next "CR" with that transaction id.
    bool WaitForReply(uint16_t transactionId, BroadcastConfigReply_t &reply, quint16 &senderPort)
    {
        // Reads pending datagrams until the wanted reply turns up. Those read on the way are
        // consumed, so replies must be awaited in the order of their queries; what lies behind the
        // match stays queued for the next call.
        return ConnectorTest::WaitFor(
            [&]() {
                while (m_socket.hasPendingDatagrams()) {
                    const QNetworkDatagram datagram = m_socket.receiveDatagram();
                    Broadcast::CommandId_e command{};
                    uint16_t id = 0;
                    QByteArray payload;
                    if (!Zelt::GatewayPacketParser::ParseBroadcastPacket(datagram.data(), command, id, payload))
                        continue;
                    // Noted before the command and id are checked, so that a slot can later prove
                    // that some id was not answered. Datagrams that do not parse as broadcast
                    // packets leave no trace.
                    m_answered.append(id);
                    if (command == Broadcast::BroadcastConfigReply && id == transactionId
                        && BroadcastConfigReply_t::FromByteArray(payload, reply)) {
                        // The source port of the datagram, which the discovery slot compares with
                        // the gateway's TCP port.
                        senderPort = quint16(datagram.senderPort());
                        return true;
                    }
                }
                return false;
            },
            kWaitMs);
    }

    // The transaction ids of every answer heard so far.
    const QList<uint16_t> &Answered() const { return m_answered; }

private:
    QUdpSocket m_socket;
    QList<uint16_t> m_answered;
};

// A simulated gateway controller with gateways added and answered for.
struct Stage
{
    // Declared before the spies because members are built in order and destroyed in reverse: the
    // spies need a living controller to attach to, and go before it does.
    Zelt::SimulatedGatewayController controller;
    QSignalSpy responses{&controller, &SimulatedDeviceController::OperationCompleted};
    QSignalSpy payloads{&controller, &SimulatedDeviceController::DevicePayloadAvailable};

    // Adds one device and waits for the controller's answer. True means that the answer was the
    // expected one, so with ResponseFailed it is true when the device was refused. A timeout or
    // another code gives false.
    bool Add(const QVariantMap &settings,
             SimulatedDeviceController::ResponseCode_e expected = SimulatedDeviceController::ResponseOk)
    {
        // The count is taken before the request, so an answer that comes during the call is seen
        // too. Only the last response is read, so no other request may be under way at the same
        // time.
        const qsizetype before = responses.size();
        controller.RequestAddDevice(settings);
        if (!ConnectorTest::WaitFor([&]() { return responses.size() > before; }, kWaitMs))
            return false;
        return responses.last().at(0).value<Response_t>().first == expected;
    }
};

// Wraps a transmitter frame into the load packet an application sends. The default transaction id
// serves slots that do not look at it.
QByteArray LoadMessage(const QByteArray &frame, uint16_t transactionId = 9)
{
    return Builder::BuildTransmitterLoadMessagePacket(frame, transactionId, 30);
}

// A payload as if sent by a transmitter; the default id 4660 is 0x1234 in decimal, the number the
// frames in this suite carry. The type can be changed by the caller before sending.
DevicePayload::Ptr_t TransmitterFrame(const QByteArray &frame, const QString &sTransmitterId = QStringLiteral("4660"))
{
    auto pPayload = QSharedPointer<Zelt::DevicePayload>::create();
    pPayload->type = Zelt::DevicePayload::Unicast;
    pPayload->sourceId = sTransmitterId;
    pPayload->data = frame;
    return pPayload;
}

// Notes the thread on which it is destroyed.
class DeathProbe : public QObject
{
public:
    DeathProbe(QObject *pParent, std::atomic<QThread *> &pDiedOn) : QObject(pParent), m_pDiedOn(pDiedOn) {}
    ~DeathProbe() override { m_pDiedOn.store(QThread::currentThread()); }

private:
    std::atomic<QThread *> &m_pDiedOn;
};

} // namespace

// Qt Test calls each private slot as one test. The class has no fields: a slot builds its own
// controllers, clients and ports and so depends on no other slot. The QVERIFY and QCOMPARE macros
// leave the slot on failure, and the local objects are then cleaned up by their destructors.
class TestSimulatedGateway : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controllerMakesDevicesOnlyWithAnId()
    {
        Zelt::SimulatedGatewayController controller;
        QCOMPARE(controller.GetFamily(), QStringLiteral("zeltSimulatedGateway"));
        // Three ways to have no id: the key is missing, the text is empty, the value is null.
        // CreateDevice is called directly here, so the result is the returned pointer and not a
        // response signal.
        QVERIFY(!controller.CreateDevice({}));
        QVERIFY(!controller.CreateDevice({{QStringLiteral("deviceId"), QString()}}));
        QVERIFY(!controller.CreateDevice({{QStringLiteral("deviceId"), QVariant()}}));
        QVERIFY(controller.CreateDevice({{QStringLiteral("deviceId"), "7001"}}));
    }

    void defaultsOfTheDeviceAndItsConnectors()
    {
        // Made on the stack and never initialised: all values checked here come from the
        // constructor and its settings, which is why this slot has no network guard.
        Zelt::SimulatedGatewayDevice device(QStringLiteral("7001"), {{QStringLiteral("deviceId"), "7001"}});
        QCOMPARE(device.GetFamily(), QStringLiteral("zeltSimulatedGateway"));
        QCOMPARE(device.GetOperationMode(), Application);
        const Connector::Ptr_t pTcp = device.GetConnector();
        QCOMPARE(pTcp->GetProtocol(), QStringLiteral("tcpServer"));
        const QList<QPair<QString, QVariant>> tcp{{TcpItem::sIp, QStringLiteral("192.168.0.2")},
                                                  {TcpItem::sPort, 3022},
                                                  {TcpItem::sMaxConnections, 1},
                                                  {TcpItem::sMacAddress, QStringLiteral("aa:bb:cc:dd:ee:ff")},
                                                  {TcpItem::sSubnetMask, QStringLiteral("255.255.255.0")},
                                                  {TcpItem::sGatewayAddress, QStringLiteral("192.168.0.1")}};
        // The key is the failure message, since the line number alone would not tell which
        // attribute of the loop differed.
        for (const auto &[key, value] : tcp)
            QVERIFY2(Utils::IsSameValue(pTcp->GetValue(key), value), qPrintable(key));
        // The Ethernet values and the serial number are not independent defaults: the former
        // repeat the TCP connector's values above, the latter is the device id.
        const QList<QPair<QString, QVariant>> values{
            {Item::sProductId, 99},
            {Item::sModelName, QStringLiteral("ZELT SimGateway")},
            {Item::sHardwareVersion, 99},
            {Item::sFirmwareVersion, QStringLiteral("25344")}, // a text in the gateway schema
            {Item::sName, QStringLiteral("HG-SIM")},
            {Item::sRfChannel, 14},
            {Item::sRfPower, 255},
            {Item::sVisibleTxrExpireTime, 45},
            {Item::sHasTerminalMode, false},
            {Item::sSerialNumber, QStringLiteral("7001")},
            {Item::sConnectorProtocol, QStringLiteral("tcpServer")},
            {Item::sEthIpAddress, QStringLiteral("192.168.0.2")},
            {Item::sEthSubnetMask, QStringLiteral("255.255.255.0")},
            {Item::sEthGatewayIp, QStringLiteral("192.168.0.1")},
            {Item::sEthMacAddress, QStringLiteral("aa:bb:cc:dd:ee:ff")}};
        for (const auto &[key, value] : values)
            QVERIFY2(Utils::IsSameValue(device.GetValue(key), value), qPrintable(key));
        // The attributes carry the connector's id, which ties the two together.
        QCOMPARE(device.GetAttributes()->GetId(), pTcp->GetId());

        // Settings replace the TCP server's values; the interface gives its address to both sides.
        Zelt::SimulatedGatewayDevice configured(QStringLiteral("7002"),
                                                GatewaySettings(QStringLiteral("7002"), 4100, 3));
        const QString sAddress = Utils::GetLocalIpAddress(kInterface).toString();
        QVERIFY(Utils::IsSameValue(configured.GetConnector()->GetValue(TcpItem::sPort), 4100));
        QVERIFY(Utils::IsSameValue(configured.GetConnector()->GetValue(TcpItem::sMaxConnections), 3));
        QVERIFY(Utils::IsSameValue(configured.GetConnector()->GetValue(TcpItem::sIp), sAddress));
        QVERIFY(Utils::IsSameValue(configured.GetValue(Item::sEthIpAddress), sAddress));
        Zelt::SimulatedGatewayDevice nowhere(QStringLiteral("7003"),
                                             {{QStringLiteral("networkInterface"), QStringLiteral("no-such-if0")}});
        QVERIFY(Utils::IsSameValue(nowhere.GetConnector()->GetValue(TcpItem::sIp), QString()));
    }

    void failedInitialisationMakesNoDevice()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        // The TCP port is taken.
        QTcpServer taken;
        // Holds the very address and port the gateway will ask for. The server has to stay in
        // scope until the add has failed, as its destructor would free the port.
        QVERIFY(taken.listen(Utils::GetLocalIpAddress(kInterface), 0));
        Stage stage;
        ConnectorTest::LogCapture log;
        // The add counts as passed when it is refused. After it neither the device nor its thread
        // may be left behind in the controller.
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("7001"), taken.serverPort()),
                          SimulatedDeviceController::ResponseFailed));
        QVERIFY(!stage.controller.HasDevice(QStringLiteral("7001")));
        QVERIFY(!stage.controller.GetDeviceThread(QStringLiteral("7001")));
        // An empty id never gets as far as a device; the device refuses it itself too.
        QVERIFY(stage.Add({{QStringLiteral("deviceId"), QString()}}, SimulatedDeviceController::ResponseFailed));
        // Built without the controller, which would stop an empty id earlier; this is the only way
        // to reach the check inside Init and its log message.
        Zelt::SimulatedGatewayDevice unnamed(QString(), {});
        QVERIFY(!unnamed.Init());
        QVERIFY(log.Contains({QStringLiteral("Failed to initialize ZELT Simulated Gateway - Empty device id"),
                              QStringLiteral("zeltSimulatedGateway")}));
    }

    void answersDiscoveryAndNetworkSettings()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        Discovery discovery;
        // The reply port must be bound before the first query goes out.
        QVERIFY(discovery.Listen());
        Stage stage;
        const quint16 port = FreePort();
        // 70000 is above 65535, so the id shows whether a reply carries the serial number in 32
        // bits or in 16.
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("70000"), port)));
        const QString sAddress = Utils::GetLocalIpAddress(kInterface).toString();

        discovery.Send(Builder::BuildBroadcastConfigQueryPacket(0x1234));
        BroadcastConfigReply_t reply;
        quint16 senderPort = 0;
        // The query's transaction id comes back in the reply and is the only thing that pairs the
        // two; each exchange in this slot uses an id of its own.
        QVERIFY(discovery.WaitForReply(0x1234, reply, senderPort));
        // Sent from the TCP server's port: that is where the application looks for the gateway.
        QCOMPARE(senderPort, port);
        // The addresses travel as 32-bit numbers; going through QHostAddress makes the comparison,
        // and a failure message, readable.
        QCOMPARE(QHostAddress(reply.ipAddress).toString(), sAddress);
        QCOMPARE(QHostAddress(reply.subnetMask).toString(), QStringLiteral("255.255.255.0"));
        QCOMPARE(QHostAddress(reply.gatewayAddress).toString(), QStringLiteral("192.168.0.1"));
        QCOMPARE(QHostAddress(reply.dnsAddress).toString(), QStringLiteral("0.0.0.0"));
        QCOMPARE(reply.macAddress, QStringLiteral("aa:bb:cc:dd:ee:ff"));
        QCOMPARE(reply.name, QStringLiteral("HG-SIM"));
        QCOMPARE(reply.productId, uint16_t(99));
        QCOMPARE(reply.modelName, QStringLiteral("ZELT SimGateway"));
        // The full 32-bit serial number here; the metrics reply cuts it to 16 bits.
        QCOMPARE(reply.serialNumber, uint32_t(70000));
        // Six raw bytes compared as one array. 0x63 is 99, and it stands in the first and fourth
        // byte with zeros elsewhere.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply.versionBytes), 6),
                 QByteArray::fromHex("630000630000"));

        // A "CS" naming another gateway's MAC address is applied all the same.
        const BroadcastConfigSet_t configSet(
            QStringLiteral("01:02:03:04:05:06"), QHostAddress("10.1.2.3").toIPv4Address(),
            QHostAddress("255.255.0.0").toIPv4Address(), QHostAddress("10.1.0.1").toIPv4Address(),
            QHostAddress("10.1.0.53").toIPv4Address(), 1, QStringLiteral("RENAMED"));
        // The set is answered by a config reply under its own transaction id, already with the new
        // values. Each field sent differs from what the first reply held, so a field left
        // unapplied would be noticed.
        discovery.Send(Builder::BuildBroadcastConfigSetPacket(&configSet, 0x2222));
        QVERIFY(discovery.WaitForReply(0x2222, reply, senderPort));
        QCOMPARE(reply.macAddress, QStringLiteral("01:02:03:04:05:06"));
        QCOMPARE(QHostAddress(reply.ipAddress).toString(), QStringLiteral("10.1.2.3"));
        QCOMPARE(QHostAddress(reply.subnetMask).toString(), QStringLiteral("255.255.0.0"));
        QCOMPARE(QHostAddress(reply.gatewayAddress).toString(), QStringLiteral("10.1.0.1"));
        QCOMPARE(QHostAddress(reply.dnsAddress).toString(), QStringLiteral("10.1.0.53"));
        QCOMPARE(reply.useDhcp, uint8_t(1));
        QCOMPARE(reply.name, QStringLiteral("RENAMED"));
        // A separate query shows that the new name was stored and not merely echoed in the answer
        // to the set.
        discovery.Send(Builder::BuildBroadcastConfigQueryPacket(0x3333));
        QVERIFY(discovery.WaitForReply(0x3333, reply, senderPort));
        QCOMPARE(reply.name, QStringLiteral("RENAMED"));
        // The TCP server stays where it was.
        QCOMPARE(senderPort, port);
        Client client;
        QVERIFY(client.Connect(port));

        // A reboot and a datagram that is no packet get no answer.
        ConnectorTest::LogCapture log;
        discovery.Send(Builder::BuildBroadcastRebootPacket(0x4444));
        discovery.Send("not a packet");
        QVERIFY(ConnectorTest::WaitFor(
            [&]() { return log.Has(QStringLiteral("Failed to parse ZELT Simulated Gateway Broadcast packet")); },
            kWaitMs));
        // Waits for the log line of the unserved command, so the reboot has been dealt with before
        // the next query is sent.
        QVERIFY(ConnectorTest::WaitFor(
            [&]() {
                return log.Has(
                    QStringLiteral("Failed to parse ZELT Simulated Gateway Broadcast packet - unknown command"));
            },
            kWaitMs));
        discovery.Send(Builder::BuildBroadcastConfigQueryPacket(0x5555));
        QVERIFY(discovery.WaitForReply(0x5555, reply, senderPort));
        // The reply to 0x5555 was asked for last. An answer to the reboot would have been queued
        // ahead of it and noted by WaitForReply while it searched.
        QVERIFY(!discovery.Answered().contains(0x4444));
    }

    void servesTheApplicationMode()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        Stage stage;
        const quint16 port = FreePort();
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("70000"), port)));
        Client client;
        QVERIFY(client.Connect(port));

        client.Send(Builder::BuildConfigQueryPacket(7));
        QVERIFY(client.WaitForPackets(1));
        // Copied out, since the list Take returns is a temporary; a reference to its first element
        // would dangle after this line.
        Received packet = client.Take().first();
        QCOMPARE(packet.command, ApplicationMode::ConfigReply);
        QCOMPARE(packet.transactionId, uint16_t(7));
        Config_t config;
        QVERIFY(Config_t::FromByteArray(packet.payload, config));
        // Name, channel, power and expire time match the device's default attributes; the
        // remaining fields are checked as the fixed values this reply carries on a fresh gateway.
        QCOMPARE(config.name, QStringLiteral("HG-SIM"));
        QCOMPARE(config.rfChannel, uint8_t(14));
        QCOMPARE(config.rfPower, uint8_t(255));
        QCOMPARE(config.retryCount, uint8_t(0));
        QCOMPARE(config.retryInterval, uint16_t(0));
        QCOMPARE(config.ethernetDisconnectOnIdle, uint8_t(1));
        QCOMPARE(config.ethernetIdleDisconnectTime, uint16_t(30));
        QCOMPARE(config.visibleTransmitterExpireTime, uint16_t(45));
        QCOMPARE(config.backlightEnable, uint8_t(1));

        // A configuration set is answered with the new values.
        Config_t changed = config;
        changed.name = QStringLiteral("STAGE-L");
        changed.rfChannel = 3;
        changed.visibleTransmitterExpireTime = 60;
        client.Send(Builder::BuildConfigSetPacket(&changed, 8));
        QVERIFY(client.WaitForPackets(1));
        packet = client.Take().first();
        QCOMPARE(packet.command, ApplicationMode::ConfigReply);
        QCOMPARE(packet.transactionId, uint16_t(8));
        // Parsed over the old structure and compared with literals, so the values checked are
        // those the gateway sent back and not the ones in changed.
        QVERIFY(Config_t::FromByteArray(packet.payload, config));
        QCOMPARE(config.name, QStringLiteral("STAGE-L"));
        QCOMPARE(config.rfChannel, uint8_t(3));
        QCOMPARE(config.visibleTransmitterExpireTime, uint16_t(60));

        // Metrics: device id 70000 is serial number 4464 in 16 bits.
        client.Send(Builder::BuildMetricsQueryPacket(9));
        QVERIFY(client.WaitForPackets(1));
        packet = client.Take().first();
        QCOMPARE(packet.command, ApplicationMode::MetricsReply);
        QCOMPARE(packet.transactionId, uint16_t(9));
        Metrics_t metrics;
        QVERIFY(Metrics_t::FromByteArray(packet.payload, metrics));
        QCOMPARE(metrics.productId, uint8_t(99));
        QCOMPARE(metrics.hardwareVersion, uint8_t(99));
        // 0x6300 is 25344, the firmware version the attributes hold as text. The serial number
        // below is 70000 - 65536 = 4464.
        QCOMPARE(metrics.firmwareVersion, uint16_t(0x6300));
        QCOMPARE(metrics.serialNumber, uint16_t(4464));
    }

    void serialNumberOfAnIdThatIsNoNumber()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        Stage stage;
        const quint16 port = FreePort();
        // An id with letters is accepted: the add succeeds and the metrics are answered, with 0 in
        // place of a serial number.
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("gw-a"), port)));
        Client client;
        QVERIFY(client.Connect(port));
        client.Send(Builder::BuildMetricsQueryPacket(1));
        QVERIFY(client.WaitForPackets(1));
        Metrics_t metrics;
        QVERIFY(Metrics_t::FromByteArray(client.Take().first().payload, metrics));
        QCOMPARE(metrics.serialNumber, uint16_t(0));
    }

    void everyPacketOfAReadIsHandled()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        Stage stage;
        const quint16 port = FreePort();
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("7001"), port)));
        Client client;
        QVERIFY(client.Connect(port));

        // Two packets in one write, and a third split across two writes.
        const QByteArray third = Builder::BuildConfigQueryPacket(13);
        // The write holds two whole packets and the first 5 bytes of a third. The two must be
        // answered although the data ends inside a packet, and the 5 bytes must be kept for later.
        client.Send(Builder::BuildConfigQueryPacket(11) + Builder::BuildMetricsQueryPacket(12) + third.left(5));
        QVERIFY(client.WaitForPackets(2));
        // Gives the gateway time to read the fragment on its own. Without the pause both parts
        // could arrive in a single read and the split would not be tested.
        ConnectorTest::Spin(100);
        client.Send(third.mid(5));
        // Three in total, because the first two have not been taken yet.
        QVERIFY(client.WaitForPackets(3));
        const QList<Received> packets = client.Take();
        QCOMPARE(packets.size(), 3);
        QCOMPARE(packets.at(0).transactionId, uint16_t(11));
        QCOMPARE(packets.at(0).command, ApplicationMode::ConfigReply);
        QCOMPARE(packets.at(1).transactionId, uint16_t(12));
        QCOMPARE(packets.at(1).command, ApplicationMode::MetricsReply);
        QCOMPARE(packets.at(2).transactionId, uint16_t(13));

        // The message kill and the load of a broadcast come back to back: both are handled.
        const QByteArray frame = Zelt::TransmitterPacketBuilder::BuildPowerModeSetFramePacket(1, 1, 0x1234, 5, 0, true);
        client.Send(Builder::BuildTransmitterMessageKillPacket(MessageKill_t(0x1234), 20) + LoadMessage(frame, 21));
        // The kill raises no payload, so the one that is counted belongs to the load, which stands
        // behind it in the same write.
        QVERIFY(ConnectorTest::WaitFor([&]() { return stage.payloads.size() == 1; }, kWaitMs));
    }

    void packetsItDoesNotServe()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        Stage stage;
        const quint16 port = FreePort();
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("7001"), port)));
        Client client;
        QVERIFY(client.Connect(port));
        ConnectorTest::LogCapture log;

        // Terminal and bootloader mode hold no application-mode packet.
        client.Send(Builder::BuildReadRegisterPacket(TerminalMode::OperatingMode));
        QVERIFY(ConnectorTest::WaitFor(
            [&]() { return log.Has(QStringLiteral("Failed to parse ZELT Simulated Gateway Application mode packet")); },
            kWaitMs));
        // Both packets lead to the same message. Without clearing, the second wait would be met at
        // once by the line of the first.
        log.Clear();
        client.Send(Builder::BuildDummyPacket());
        QVERIFY(ConnectorTest::WaitFor(
            [&]() { return log.Has(QStringLiteral("Failed to parse ZELT Simulated Gateway Application mode packet")); },
            kWaitMs));

        // Commands it does not serve: a debug line each, no answer.
        log.Clear();
        client.Send(Builder::BuildTransmitterMessageKillPacket(MessageKill_t(0xFFFF), 1)
                    + Builder::BuildSetTerminalModePacket(2) + Builder::BuildSetBootloaderModePacket(3));
        const QString sUnknown =
            QStringLiteral("Failed to parse ZELT Simulated Gateway Application packet - unknown command");
        QVERIFY(ConnectorTest::WaitFor(
            [&]() {
                // One line for each of the three packets, told apart by the command number in
                // decimal. The order of the lines is not checked.
                return log.Contains({sUnknown, QStringLiteral("53")}) && log.Contains({sUnknown, QStringLiteral("78")})
                       && log.Contains({sUnknown, QStringLiteral("77")});
            },
            kWaitMs));
        // Still served afterwards, and nothing came before the answer.
        client.Send(Builder::BuildConfigQueryPacket(4));
        QVERIFY(client.WaitForPackets(1));
        const QList<Received> packets = client.Take();
        QCOMPARE(packets.size(), 1);
        QCOMPARE(packets.first().transactionId, uint16_t(4));
    }

    void loadsGoToTheTransmitterTheyName()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        Stage stage;
        const quint16 port = FreePort();
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("7001"), port)));
        Client client;
        QVERIFY(client.Connect(port));
        ConnectorTest::LogCapture log;

        QByteArray frame = Zelt::TransmitterPacketBuilder::BuildPowerModeSetFramePacket(1, 1, 0x1234, 5, 0, false);
        // Pins the type byte of a valid frame, so that the change to 4 below is known to alter it.
        QCOMPARE(uint8_t(frame.at(0)), uint8_t(2));
        // A frame type the radio does not carry.
        QByteArray wrongType = frame;
        wrongType[0] = 4;
        client.Send(LoadMessage(wrongType, 1));
        // A load too short to name a transmitter.
        client.Send(Builder::BuildApplicationModePacket(ApplicationMode::TransmitterLoadMessage,
                                                        reinterpret_cast<const uint8_t *>("\x01\x1e\x02\x00"), 4, 2));
        // The valid load goes last on the same connection. Once its payload has come, the two
        // before it have been handled, so their log lines can be checked without waiting, and a
        // count of one shows that neither was relayed.
        client.Send(LoadMessage(frame, 3));
        QVERIFY(ConnectorTest::WaitFor([&]() { return stage.payloads.size() == 1; }, kWaitMs));
        QVERIFY(log.Contains({QStringLiteral("Invalid ZELT Simulated Transmitter frame type"), QStringLiteral("4"),
                              QStringLiteral("7001")}));
        QVERIFY(log.Contains({QStringLiteral("Invalid ZELT Simulated Transmitter frame type"),
                              QStringLiteral("load of 4 bytes"), QStringLiteral("7001")}));

        const auto pRelay = stage.payloads.first().at(0).value<DevicePayload::Ptr_t>();
        QCOMPARE(pRelay->type, int(Zelt::DevicePayload::Relay));
        // The relay names the gateway as its source and the transmitter as target and sole
        // destination. Ids are decimal text: 0x1234 in the frame becomes "4660".
        QCOMPARE(pRelay->sourceId, QStringLiteral("7001"));
        QCOMPARE(pRelay->targetId, QStringLiteral("4660"));
        QCOMPARE(pRelay->destinationIds, QStringList{QStringLiteral("4660")});
        // The relayed data equals the load packet from byte 8 on. The relay's own length bounds
        // the comparison, so the front of the packet and what follows the data are left out.
        QCOMPARE(pRelay->data, Builder::BuildTransmitterLoadMessagePacket(frame, 3, 30).mid(8, pRelay->data.size()));
        QVERIFY(pRelay->settings.isEmpty());
        // A load is no request: nothing is answered.
        ConnectorTest::Spin(100);
        QVERIFY(client.Take().isEmpty());

        // A load for a group or for every transmitter goes to every transmitter of the radio, which
        // tells by its group mask whether it is meant.
        for (const uint16_t group : {uint16_t(0xFF02), uint16_t(0xFFFF)}) {
            // Emptied in each round, so that the count of one and the first entry belong to the
            // load sent in this round and not to an earlier one.
            stage.payloads.clear();
            const QByteArray groupFrame =
                Zelt::TransmitterPacketBuilder::BuildMuteModeSetFramePacket(1, 0, group, group, 0, true);
            client.Send(LoadMessage(groupFrame, 4));
            QVERIFY(ConnectorTest::WaitFor([&]() { return stage.payloads.size() == 1; }, kWaitMs));
            const auto pGroupRelay = stage.payloads.first().at(0).value<DevicePayload::Ptr_t>();
            QCOMPARE(pGroupRelay->targetId, QString::number(group));
            // An empty destination list stands for all transmitters, while the target still
            // carries the group number: 0xFF02 gives "65282" and 0xFFFF gives "65535".
            QVERIFY(pGroupRelay->destinationIds.isEmpty());
        }
    }

    void transmitterFramesReachEveryClient()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        Stage stage;
        const quint16 port = FreePort();
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("7001"), port, 2)));
        Client first;
        Client second;
        QVERIFY(first.Connect(port));
        QVERIFY(second.Connect(port));
        // Both accepted before the frames go out.
        // What the gateway writes reaches every client once, whoever asked.
        first.Send(Builder::BuildConfigQueryPacket(1));
        // Only the first client asked, yet both have to receive the reply. That also proves the
        // gateway has accepted both connections, which a connected socket alone does not.
        QVERIFY(first.WaitForPackets(1) && second.WaitForPackets(1));
        second.Send(Builder::BuildConfigQueryPacket(2));
        QVERIFY(first.WaitForPackets(2) && second.WaitForPackets(2));
        for (Client *pClient : {&first, &second}) {
            const QList<Received> replies = pClient->Take();
            QCOMPARE(replies.size(), 2);
            QCOMPARE(replies.at(0).transactionId, uint16_t(1));
            QCOMPARE(replies.at(1).transactionId, uint16_t(2));
        }

        Zelt::SimulatedTransmitterController transmitters;
        // The controller lives on the stack, so the shared pointer gets a deleter that does
        // nothing; the default one would delete an object that was never allocated with new. This
        // one call is enough for transmitter frames to flow to the gateways.
        stage.controller.ConnectDevicePayloadAvailable(
            QSharedPointer<Zelt::SimulatedTransmitterController>(&transmitters, [](QObject *) {}));
        // Attached before the transmitter is added, so no frame is missed: this list is the
        // reference for what the clients must receive.
        QSignalSpy sent(&transmitters, &SimulatedDeviceController::DevicePayloadAvailable);
        transmitters.RequestAddDevice(
            {{QStringLiteral("deviceId"), "4660"}, {QStringLiteral("sleepWakeInterval"), 500}});
        QVERIFY(ConnectorTest::WaitFor([&]() { return sent.size() >= 3; }, kWaitMs));
        // Stops the transmitter first. While it ran, sent could grow between the wait and the
        // comparisons, and the sizes below would not agree.
        transmitters.PrepareToQuit();
        QVERIFY(first.WaitForPackets(int(sent.size())) && second.WaitForPackets(int(sent.size())));

        const QList<Received> toFirst = first.Take();
        const QList<Received> toSecond = second.Take();
        QCOMPARE(toFirst.size(), sent.size());
        QCOMPARE(toSecond.size(), sent.size());
        for (int i = 0; i < toFirst.size(); ++i) {
            const Received &packet = toFirst.at(i);
            QCOMPARE(packet.command, ApplicationMode::TransmitterReplyMessage);
            // Marker, RSSI, the 98-byte frame, two zero bytes.
            QCOMPARE(packet.payload.size(), 102);
            // Both clients must get the same bytes under the same transaction id: a frame is
            // written once for all clients and not numbered for each.
            QCOMPARE(toSecond.at(i).payload, packet.payload);
            QCOMPARE(toSecond.at(i).transactionId, packet.transactionId);
            if (i > 0)
                QCOMPARE(uint16_t(packet.transactionId - toFirst.at(i - 1).transactionId), uint16_t(1));
            QString sGatewayId;
            int8_t rssi = 0;
            QByteArray frame;
            QVERIFY(Zelt::TransmitterPacketParser::ParseGatewayRelayPayload(QStringLiteral("7001"), packet.payload,
                                                                            sGatewayId, rssi, frame));
            // The signal strength is made up by the simulation, so only its range is fixed: -30 to
            // -10, both ends included.
            QVERIFY2(rssi >= -30 && rssi <= -10, qPrintable(QString::number(rssi)));
            // The frame has to pass through the gateway unchanged, compared with the payload the
            // transmitter's controller raised at the same position.
            QCOMPARE(frame, sent.at(i).at(0).value<DevicePayload::Ptr_t>()->data);
            Zelt::TransmitterDevicePayload::CommandId_e command{};
            uint16_t transactionId = 0;
            uint16_t linkId = 0;
            bool fSecured = false;
            QByteArray heartbeatPayload;
            QVERIFY(Zelt::TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, fSecured,
                                                                    heartbeatPayload));
            Zelt::TransmitterDevicePayload::Packet::Payload::Heartbeat_t heartbeat;
            QVERIFY(Zelt::TransmitterPacketParser::ParseHeartbeatPayload(heartbeatPayload, heartbeat));
            // 98 is the transmitter's product id; the gateway's own is 99, so the two cannot be
            // mixed up here.
            QCOMPARE(heartbeat.productId, uint8_t(98));
        }

        // Other payload types are not the gateway's.
        ConnectorTest::LogCapture log;
        auto pOther = TransmitterFrame(QByteArray("x"));
        // Of the payload only the type is changed. The gateway has to refuse it by type and log
        // the number of the type with its own id.
        pOther->type = Zelt::DevicePayload::Broadcast;
        stage.controller.RequestSendDevicePayload(pOther);
        QVERIFY(ConnectorTest::WaitFor(
            [&]() {
                return log.Contains({QStringLiteral("Cannot handle ZELT Simulated Gateway payload type"),
                                     QString::number(int(Zelt::DevicePayload::Broadcast)), QStringLiteral("7001")});
            },
            kWaitMs));
    }

    void heartbeatsReachEveryPairedGateway()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pGateways = QSharedPointer<Zelt::SimulatedGatewayController>::create();
        auto pTransmitters = QSharedPointer<Zelt::SimulatedTransmitterController>::create();
        QSignalSpy sent(pTransmitters.data(), &SimulatedDeviceController::DevicePayloadAvailable);
        // No gateway yet: a heartbeat goes nowhere.
        pGateways->ConnectDevicePayloadAvailable(pTransmitters);
        // Connected in both directions: heartbeats go to the gateways, relayed loads go to the
        // transmitters.
        pTransmitters->ConnectDevicePayloadAvailable(pGateways);
        pTransmitters->RequestAddDevice(
            {{QStringLiteral("deviceId"), "4660"}, {QStringLiteral("sleepWakeInterval"), 500}});
        // At least one heartbeat is raised before any gateway exists. Neither client can have it,
        // so the frames heard later start somewhere inside the sent list and not at its beginning.
        QVERIFY(ConnectorTest::WaitFor([&]() { return sent.size() >= 1; }, kWaitMs));

        QSignalSpy responses(pGateways.data(), &SimulatedDeviceController::OperationCompleted);
        const quint16 firstPort = FreePort();
        const quint16 secondPort = FreePort();
        pGateways->RequestAddDevice(GatewaySettings(QStringLiteral("7001"), firstPort));
        pGateways->RequestAddDevice(GatewaySettings(QStringLiteral("7002"), secondPort));
        // Both requests are sent without waiting in between, hence the count of two. Whether each
        // gateway works is shown by the clients connecting next.
        QVERIFY(ConnectorTest::WaitFor([&]() { return responses.size() == 2; }, kWaitMs));
        Client first;
        Client second;
        QVERIFY(first.Connect(firstPort) && second.Connect(secondPort));
        const qsizetype from = sent.size();
        QVERIFY(first.WaitForPackets(3) && second.WaitForPackets(3));
        const QList<Received> toFirst = first.Take();
        const QList<Received> toSecond = second.Take();
        QVERIFY(sent.size() > from);
        // Every frame each gateway passed on is one the transmitter sent, in order.
        QList<QByteArray> frames;
        // qAsConst keeps the loop from detaching the spy's list, that is from copying it.
        for (const QList<QVariant> &arguments : qAsConst(sent))
            frames.append(arguments.at(0).value<DevicePayload::Ptr_t>()->data);
        const auto framesOf = [](const QList<Received> &packets) {
            QList<QByteArray> heard;
            for (const Received &packet : packets)
                heard.append(packet.payload.mid(2, packet.payload.size() - 4));
            return heard;
        };
        const QList<QByteArray> heardFirst = framesOf(toFirst);
        const QList<QByteArray> heardSecond = framesOf(toSecond);
        QVERIFY(frames.indexOf(heardFirst.first()) >= 0);
        // Each client began to listen at its own moment, so its first frame is looked up in the
        // sent list. From there on the frames must match one by one: a gap, a repeat or a swap
        // would break the equality.
        QCOMPARE(frames.mid(frames.indexOf(heardFirst.first()), heardFirst.size()), heardFirst);
        QVERIFY(frames.indexOf(heardSecond.first()) >= 0);
        QCOMPARE(frames.mid(frames.indexOf(heardSecond.first()), heardSecond.size()), heardSecond);
        // A relay from a gateway reaches the transmitter it names and no other place.
        first.Send(LoadMessage(Zelt::TransmitterPacketBuilder::BuildPowerModeSetFramePacket(1, 1, 0x1234, 5, 0, true)));
        QSignalSpy relays(pGateways.data(), &SimulatedDeviceController::DevicePayloadAvailable);
        // wait counts only signals that arrive while it runs. The spy can still be made after the
        // send because this thread processes no events in between.
        QVERIFY(relays.wait(kWaitMs));
        // The transmitters stop first, so that no further heartbeats are raised while the gateways
        // close.
        pTransmitters->PrepareToQuit();
        pGateways->PrepareToQuit();
    }

    void devicesRunOnThreadsOfTheirOwn()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        Stage stage;
        const quint16 port = FreePort();
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("7001"), port)));
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("7002"), FreePort())));
        QThread *pThread = stage.controller.GetDeviceThread(QStringLiteral("7001"));
        QVERIFY(pThread);
        QVERIFY(pThread != QThread::currentThread());
        QVERIFY(pThread->isRunning());
        QVERIFY(stage.controller.GetDeviceThread(QStringLiteral("7002")) != pThread);

        // Watches the device without keeping it alive; it turns null when the last strong pointer
        // is gone.
        QWeakPointer<SimulatedDevice> pWeak;
        // Both are written on the device's thread and read here.
        std::atomic<QThread *> pDestroyedOn{nullptr};
        std::atomic<int> finishedCount{0};
        // Turns null when the thread object itself is deleted, which is later than the end of its
        // run.
        QPointer<QThread> pWatchedThread(pThread);
        {
            // The strong pointer lives only in this block. Held any longer, it would keep the
            // device alive after the removal, and dropping it here would destroy the device on the
            // test's thread instead of its own.
            const SimulatedDevice::Ptr_t pDevice = stage.controller.GetDevice(QStringLiteral("7001"));
            QVERIFY(pDevice);
            QCOMPARE(pDevice->thread(), pThread);
            QCOMPARE(pDevice->GetConnector()->thread(), pThread);
            pWeak = pDevice;
            // A child made on the device's thread notes where it dies (closing cuts the device's signals).
            SimulatedDevice *pRaw = pDevice.data();
            // Runs the code on the device's thread and returns when it is done, so the probe
            // exists before the removal. A blocking call to one's own thread would deadlock; the
            // check above that pThread is another thread rules that out.
            QMetaObject::invokeMethod(pRaw,
                                      Utils::HandOff([pRaw, &pDestroyedOn]() { new DeathProbe(pRaw, pDestroyedOn); }),
                                      Qt::BlockingQueuedConnection);
        }
        // Fetched while the controller still knows the device; it is needed further down, after
        // the controller has given it up.
        QThread *pSecondThread = stage.controller.GetDeviceThread(QStringLiteral("7002"));
        QVERIFY(pSecondThread);
        // A direct connection runs the counter on the thread that emits the signal, with no event
        // loop needed there. It has to be in place before the removal, or the one signal could be
        // missed.
        connect(
            pThread, &QThread::finished, pThread, [&finishedCount]() { ++finishedCount; }, Qt::DirectConnection);

        // Removed from the controller's thread: closed and destroyed on its own thread, which then ends.
        stage.controller.RequestRemoveDevice(QStringLiteral("7001"));
        QVERIFY(ConnectorTest::WaitFor([&]() { return pWeak.isNull(); }, kWaitMs));
        // The device goes first and its thread after it. Only when the thread object is gone is
        // the finish count final, and it must be exactly one.
        QVERIFY(ConnectorTest::WaitFor([&]() { return pWatchedThread.isNull(); }, kWaitMs));
        QCOMPARE(finishedCount.load(), 1);
        // Only compared: both threads are gone by now.
        QVERIFY(pDestroyedOn.load() == pThread);
        QCOMPARE(stage.responses.last().at(0).value<Response_t>().second,
                 QStringList{SimulatedDeviceController::sDeviceRemoved});
        QVERIFY(!stage.controller.GetDeviceThread(QStringLiteral("7001")));
        // Its TCP port is free again: a new gateway can take it.
        QVERIFY(stage.Add(GatewaySettings(QStringLiteral("7003"), port)));
        Client client;
        QVERIFY(client.Connect(port));
        client.Send(Builder::BuildMetricsQueryPacket(1));
        QVERIFY(client.WaitForPackets(1));

        // PrepareToQuit ends the others the same way; the controller's destructor waits for them.
        QPointer<QThread> pSecond(pSecondThread);
        stage.controller.PrepareToQuit();
        // The controller forgets its devices within the call, while their threads end afterwards;
        // that is why the ids are checked at once and the thread is waited for.
        QVERIFY(stage.controller.GetDeviceIds().isEmpty());
        QVERIFY(ConnectorTest::WaitFor([&]() { return pSecond.isNull(); }, kWaitMs));
    }
};

// Runs the slots under a QCoreApplication: sockets and queued calls get an event loop, but no
// display is needed. The moc output is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestSimulatedGateway)
#include "tst_simulated_gateway.moc"
