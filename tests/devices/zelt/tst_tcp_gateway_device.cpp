/*
 * Checks how a TCP gateway device is discovered, initialised, kept alive and commanded, by running
 * the real device class against a scriptable fake peer. Discovery tests turn a UDP reply into a
 * TCP connector. Initialisation tests hand such a connector to a gateway, call Init and compare
 * the queries the fake counted with the attributes the gateway ended up with. Keep-alive tests
 * open just the connector and force a mode, so the handshake adds no traffic of its own. Command
 * tests skip Init and listen on the broadcast port, which has to be bound before a command is
 * sent.
 */
#include "devices/UdpConnector.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"
#include "devices/zelt/TcpGatewayDevice.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/WireTestData.h"
#include "tests/support/zelt/FakeZeltGateway.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>
#include <QUdpSocket>

using namespace Orvo;
using namespace Orvo::Zelt::GatewayDevicePayload;
using namespace Orvo::Zelt::GatewayDevicePayload::Packet::Payload;
using TestSupport::FakeZeltGateway;
using TestSupport::MessageCatcher;
using Item = Zelt::GatewayDevice::Attributes::Item;
using ConnectorItem = Zelt::TcpSocketConnector::Attributes::Item;
using Mode = Zelt::GatewayDevice::OperationMode_e;

namespace {

// Makes SetOperationMode callable from a test, so keepAliveByMode can put the gateway in a mode
// that the fake could not lead it to through Init.
class TestableTcpGateway : public Zelt::TcpGatewayDevice
{
public:
    using Zelt::TcpGatewayDevice::TcpGatewayDevice;
    void ForceMode(Mode mode) { SetOperationMode(mode); }
};

// The connector the controller would make from the fake's discovery reply.
QSharedPointer<Zelt::TcpSocketConnector> ConnectorTo(const FakeZeltGateway &fake, const QString &sId = "1234")
{
    auto pConnector = QSharedPointer<Zelt::TcpSocketConnector>::create(sId);
    // The address and port are where the fake really listens; the other values are fixed, and
    // initInApplicationMode expects them back as gateway attributes. The default id 1234 differs
    // on purpose from the 4660 a gateway takes on during Init, so a test can tell which source an
    // id came from.
    pConnector->SetValues({{ConnectorItem::sIp, fake.GetTcpAddress().toString()},
                           {ConnectorItem::sPort, uint(fake.GetTcpPort())},
                           {ConnectorItem::sMacAddress, QStringLiteral("02:00:0a:d5:00:02")},
                           {ConnectorItem::sSubnetMask, QStringLiteral("255.255.255.0")},
                           {ConnectorItem::sGatewayAddress, QStringLiteral("10.213.0.254")},
                           {ConnectorItem::sFirmwareVersionMajor, 1},
                           {ConnectorItem::sFirmwareVersionMinor, 10},
                           {ConnectorItem::sFirmwareVersionRevision, 4}});
    return pConnector;
}

// What the UDP scanner reports for a datagram from port sourcePort.
Connector::Ptr_t ScannerConnector(quint16 sourcePort)
{
    auto pConnector = QSharedPointer<UdpConnector>::create(QStringLiteral("10.213.0.2::%1").arg(sourcePort));
    pConnector->SetValues({{UdpConnector::Attributes::Item::sDestinationIp, QStringLiteral("10.213.0.2")},
                           {UdpConnector::Attributes::Item::sDestinationPort, sourcePort}});
    return pConnector;
}

// Fills a reply whose values are distinct enough to spot a swapped field. The addresses are 32-bit
// integers as toIPv4Address returns them, and the version bytes stand for 1.11.7.
BroadcastConfigReply_t Reply(uint32_t serialNumber)
{
    BroadcastConfigReply_t reply;
    reply.macAddress = QStringLiteral("00:11:22:33:44:55");
    reply.ipAddress = QHostAddress(QStringLiteral("192.168.0.2")).toIPv4Address();
    reply.subnetMask = QHostAddress(QStringLiteral("255.255.255.0")).toIPv4Address();
    reply.gatewayAddress = QHostAddress(QStringLiteral("192.168.0.1")).toIPv4Address();
    reply.serialNumber = serialNumber;
    reply.versionBytes[0] = 1;
    reply.versionBytes[1] = 11;
    reply.versionBytes[2] = 7;
    return reply;
}

// Wraps raw bytes in a broadcast packet, which allows payload sizes that the typed builders would
// not produce. The size is cast to 16 bits, so a payload must stay below 65536 bytes.
QByteArray BroadcastPacket(uint16_t command, const QByteArray &payload)
{
    return Zelt::GatewayPacketBuilder::BuildBroadcastPacket(static_cast<Broadcast::CommandId_e>(command),
                                                            reinterpret_cast<const uint8_t *>(payload.constData()),
                                                            static_cast<uint16_t>(payload.size()), 5);
}

// Hears the broadcast commands on port 20342.
struct CommandListener
{
    // Has to be bound before the gateway sends, because a UDP datagram that arrives on a port
    // without a socket is lost, not queued.
    QUdpSocket socket;
    bool Bind()
    {
        // Sharing the address lets this socket coexist with others on the same port, which matters
        // because broadcasts are delivered to all sockets that share it.
        return socket.bind(QHostAddress(QHostAddress::AnyIPv4), Zelt::TcpGatewayDevice::GetUdpProbePort(),
                           QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    }
    // The datagrams heard within the time, with their senders.
    QList<QNetworkDatagram> Collect(int expected, int timeoutMs)
    {
        // Returns early once the expected number is in, or with whatever came when the time is up.
        // The result can hold fewer or more than expected, so callers must check it.
        QList<QNetworkDatagram> received;
        ConnectorTest::WaitFor(
            [&]() {
                while (socket.hasPendingDatagrams())
                    received.append(socket.receiveDatagram());
                // With expected at 0 this is never true, so the full timeout is spent listening.
                // Collect(0, 300) therefore listens for about 400 ms, counting the extra spin
                // below, before it can report silence.
                return expected > 0 && received.size() >= expected;
            },
            timeoutMs);
        // Keeps listening a little after the target is met, so that surplus datagrams land in this
        // result and not in that of the next Collect call.
        ConnectorTest::Spin(100);
        while (socket.hasPendingDatagrams())
            received.append(socket.receiveDatagram());
        return received;
    }
};

// Lists the distinct source addresses that sent the given command, which shows the interfaces it
// left through. Datagrams that do not parse or carry another command are skipped, and repeats from
// one address count once.
QStringList Senders(const QList<QNetworkDatagram> &datagrams, uint16_t command)
{
    QStringList senders;
    for (const QNetworkDatagram &datagram : datagrams) {
        Broadcast::CommandId_e commandId{};
        uint16_t transactionId = 0;
        QByteArray payload;
        if (Zelt::GatewayPacketParser::ParseBroadcastPacket(datagram.data(), commandId, transactionId, payload)
            && commandId == command) {
            // Going through the IPv4 value gives plain dotted text even if the socket reports the
            // sender as an IPv4-mapped IPv6 address such as ::ffff:10.213.0.1.
            const QString sender = QHostAddress(datagram.senderAddress().toIPv4Address()).toString();
            if (!senders.contains(sender))
                senders.append(sender);
        }
    }
    // Arrival order across interfaces is not fixed, so sorting lets callers compare with a
    // constant list.
    senders.sort();
    return senders;
}

} // namespace

// Each test that needs a peer builds its own fake and gateway, so the tests can run alone or in
// any order. The transaction counter is static and carries over between tests, which is why they
// compare with a value read just beforehand and not with a constant.
class TestTcpGatewayDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constants()
    {
        QCOMPARE(Zelt::TcpGatewayDevice::GetUdpProbePort(), 20342);
        QCOMPARE(Zelt::TcpGatewayDevice::GetUdpListenerPort(), 20343);
        QCOMPARE(Zelt::TcpGatewayDevice::GetUdpProbeIp(), QStringLiteral("255.255.255.255"));
        // Must be read before the probe is built, since building it takes the next id.
        const uint16_t before = Zelt::GatewayDevice::GetTransactionId();
        const QByteArray probe = Zelt::TcpGatewayDevice::GetUdpProbePacket();
        Broadcast::CommandId_e commandId{};
        uint16_t transactionId = 0;
        QByteArray payload;
        QVERIFY(Zelt::GatewayPacketParser::ParseBroadcastPacket(probe, commandId, transactionId, payload));
        QCOMPARE(commandId, Broadcast::BroadcastConfigQuery);
        // The cast makes the expected value wrap like the counter: after 65535 comes 0, while the
        // plain int sum would be 65536.
        QCOMPARE(transactionId, uint16_t(before + 1));
    }

    // ---- Discovery replies as connectors ----

    void connectorFromReply_data()
    {
        QTest::addColumn<Connector::Ptr_t>("scanned");
        QTest::addColumn<QByteArray>("datagram");
        // An empty id marks a row in which no connector may be built; the port is then not looked
        // at.
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("port");
        const QByteArray reply = Zelt::GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(Reply(1234), 3);
        // A reply sent from the probe port 20342 says nothing about the TCP port, so the connector
        // gets 2021. In the next row the source port 3022 is taken over as the TCP port.
        QTest::newRow("reply from 20342") << ScannerConnector(20342) << reply << QStringLiteral("1234") << 2021;
        QTest::newRow("reply from 3022") << ScannerConnector(3022) << reply << QStringLiteral("1234") << 3022;
        // 70000 does not fit in 16 bits; a serial number cut to that width would show up as 4464.
        QTest::newRow("32-bit serial number")
            << ScannerConnector(3022) << Zelt::GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(Reply(70000), 3)
            << QStringLiteral("70000") << 3022;
        // The packet itself is valid, but a query names no gateway. Other stations that search the
        // same network send these, and they must not turn into connectors.
        QTest::newRow("another station's query")
            << ScannerConnector(20343) << Zelt::GatewayPacketBuilder::BuildBroadcastConfigQueryPacket(4) << QString()
            << 0;
        // A single byte after an otherwise good packet is enough to have it rejected.
        QTest::newRow("trailing bytes") << ScannerConnector(3022) << reply + "x" << QString() << 0;
        // The packet around the record is well formed, so it passes the packet parser and is
        // refused by the payload size check. With 82 bytes it lacks one of the 83 needed.
        QTest::newRow("reply record one byte short")
            << ScannerConnector(3022) << BroadcastPacket(Broadcast::BroadcastConfigReply, QByteArray(82, '\x01'))
            << QString() << 0;
        // The reply is good, but the source port is read from a UDP connector, so a connector of
        // another type has to give null.
        QTest::newRow("not from the UDP scanner")
            << Connector::Ptr_t(new Zelt::TcpSocketConnector(QStringLiteral("x"))) << reply << QString() << 0;
    }
    void connectorFromReply()
    {
        QFETCH(Connector::Ptr_t, scanned);
        QFETCH(QByteArray, datagram);
        QFETCH(QString, id);
        QFETCH(int, port);
        MessageCatcher log;
        const auto pConnector = Zelt::TcpGatewayDevice::BuildTcpConnectorFromScanner(
            scanned, ExternalDevicePayload::Ptr_t::create(datagram));
        if (id.isEmpty()) {
            QVERIFY(!pConnector);
            // Matches on the row name, so renaming the "one byte short" row without keeping the
            // word "short" would silently drop this log check.
            if (QByteArray(QTest::currentDataTag()).contains("short"))
                QVERIFY(log.Contains({QStringLiteral("Invalid ZELT Gateway broadcast config reply payload size")}));
            return;
        }
        QVERIFY(pConnector);
        QCOMPARE(pConnector->GetId(), id);
        QCOMPARE(pConnector->GetProtocol(), QStringLiteral("tcp"));
        // Address and netmask settings are expected from the payload, whereas the port comes from
        // the datagram's source as the rows describe.
        QCOMPARE(pConnector->GetValue(ConnectorItem::sPort).toInt(), port);
        QCOMPARE(pConnector->GetValue(ConnectorItem::sIp).toString(), QStringLiteral("192.168.0.2"));
        QCOMPARE(pConnector->GetValue(ConnectorItem::sSubnetMask).toString(), QStringLiteral("255.255.255.0"));
        QCOMPARE(pConnector->GetValue(ConnectorItem::sGatewayAddress).toString(), QStringLiteral("192.168.0.1"));
        QCOMPARE(pConnector->GetValue(ConnectorItem::sMacAddress).toString(), QStringLiteral("00:11:22:33:44:55"));
        QCOMPARE(pConnector->GetValue(ConnectorItem::sFirmwareVersionMajor).toUInt(), 1u);
        QCOMPARE(pConnector->GetValue(ConnectorItem::sFirmwareVersionMinor).toUInt(), 11u);
        QCOMPARE(pConnector->GetValue(ConnectorItem::sFirmwareVersionRevision).toUInt(), 7u);
    }

    // ---- Initialisation against the fake gateway ----

    void initInApplicationMode()
    {
        // Declared before the gateway so that it is destroyed after it, and the peer is still
        // there while the gateway shuts down.
        FakeZeltGateway fake;
        fake.SetFirmwareVersion(1, 10, 4);
        QVERIFY(fake.ListenTcp());
        TestableTcpGateway gateway(ConnectorTo(fake));
        // Until Init has read the configuration, the gateway goes by the connector's id. Init then
        // replaces it with the serial number from the configuration reply, 4660.
        QCOMPARE(gateway.GetId(), QStringLiteral("1234"));
        QVERIFY(!gateway.HasTerminalCapability());
        QVERIFY(gateway.Init());

        // Found at the first probe; the metrics query follows.
        QCOMPARE(fake.CountApplication(ApplicationMode::ConfigQuery), 1);
        QCOMPARE(fake.CountApplication(ApplicationMode::MetricsQuery), 1);
        // The application probe was answered, so the terminal probe must not be sent at all.
        QCOMPARE(fake.CountTerminal(TerminalMode::ReadRegister), 0);
        QCOMPARE(gateway.GetOperationMode(), Mode::Application);
        QCOMPARE(gateway.GetId(), QStringLiteral("4660"));
        QCOMPARE(gateway.GetValue(Item::sSerialNumber).toString(), QStringLiteral("4660"));
        // An Ethernet gateway never has a terminal mode, whatever its firmware.
        QCOMPARE(gateway.GetValue(Item::sHasTerminalMode).toBool(), false);
        QCOMPARE(gateway.GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10.4"));
        QCOMPARE(gateway.GetValue(Item::sBroadcastStopSupport).toBool(), true);
        QCOMPARE(gateway.GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("tcp"));
        // The network attributes come from the connector: this is the address the fake listens on,
        // and the three below are the constants set in ConnectorTo.
        QCOMPARE(gateway.GetValue(Item::sEthIpAddress).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(gateway.GetValue(Item::sEthSubnetMask).toString(), QStringLiteral("255.255.255.0"));
        QCOMPARE(gateway.GetValue(Item::sEthGatewayIp).toString(), QStringLiteral("10.213.0.254"));
        QCOMPARE(gateway.GetValue(Item::sEthMacAddress).toString(), QStringLiteral("02:00:0a:d5:00:02"));
        QCOMPARE(gateway.GetValue(Item::sRfChannel).toUInt(), 11u);
        // The connector keeps the discovery serial number as its id.
        QCOMPARE(gateway.GetConnectorId(), QStringLiteral("1234"));
        gateway.Close();
    }

    void broadcastStopFromConnectorAndMetrics_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<QVariant>("revision");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("text");
        // The first two rows sit on either side of the limit: 1.10.3 lacks broadcast stop and
        // 1.10.4 has it. In the third the revision is unknown, yet minor 11 is already above 10,
        // so it counts as supported and the text leaves the revision out.
        QTest::newRow("1.10.3") << 10 << QVariant(3) << false << QStringLiteral("1.10.3");
        QTest::newRow("1.10.4") << 10 << QVariant(4) << true << QStringLiteral("1.10.4");
        QTest::newRow("1.11 without revision") << 11 << QVariant() << true << QStringLiteral("1.11");
    }
    void broadcastStopFromConnectorAndMetrics()
    {
        QFETCH(int, minor);
        QFETCH(QVariant, revision);
        QFETCH(bool, supported);
        QFETCH(QString, text);
        FakeZeltGateway fake;
        // The fake reports revision 0 in all rows, so a text such as 1.10.4 proves that the
        // revision was taken from the connector.
        fake.SetFirmwareVersion(1, static_cast<uint8_t>(minor), 0);
        QVERIFY(fake.ListenTcp());
        const auto pConnector = ConnectorTo(fake);
        // Replaces the minor and revision given by ConnectorTo and keeps its major version 1. An
        // invalid QVariant stands for a scanner reply without a revision.
        pConnector->SetValues(
            {{ConnectorItem::sFirmwareVersionMinor, minor}, {ConnectorItem::sFirmwareVersionRevision, revision}});
        TestableTcpGateway gateway(pConnector);
        QVERIFY(gateway.Init());
        QCOMPARE(gateway.GetValue(Item::sFirmwareVersion).toString(), text);
        QCOMPARE(gateway.GetValue(Item::sBroadcastStopSupport).toBool(), supported);
        gateway.Close();
    }

    // Faults of the peer that a gateway must ride out.
    void initDespiteFaults_data()
    {
        // The number selects the case in the switch of initDespiteFaults, so rows and cases have
        // to be changed together.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("logged");
        QTest::newRow("late answers") << 0 << QString();
        QTest::newRow("every answer split in two writes") << 1 << QString();
        QTest::newRow("two packets in one write") << 2 << QString();
        QTest::newRow("noise first") << 3 << QString();
        QTest::newRow("corrupted packet first") << 4 << QString();
        QTest::newRow("unknown packet first")
            << 5 << QStringLiteral("Failed to parse Application mode packet - unknown command - 99");
        // The logged numbers are the received and the expected payload size: the text "short" has
        // 5 bytes where a configuration reply needs 43.
        QTest::newRow("short reply first") << 6 << QStringLiteral("Invalid ZELT Gateway config payload size - 5 - 43");
    }
    void initDespiteFaults()
    {
        QFETCH(int, fault);
        QFETCH(QString, logged);
        FakeZeltGateway fake;
        QVERIFY(fake.ListenTcp());
        switch (fault) {
        // 250 ms is slow but still within the wait for an answer; answersLaterThanTheWaitFail uses
        // 700 ms to go beyond it.
        case 0: fake.SetReplyDelay(250); break;
        case 1: fake.SetSplitReplies(true); break;
        // The first reply answers the configuration query, so a metrics reply arrives glued to it
        // before it was asked for. The receiver has to cut the stream at packet borders, not at
        // reads.
        case 2: fake.AppendToNextReply(fake.BuildMetricsReply(77)); break;
        // The bytes stand before the real reply in the same stream, so the parser has to skip them
        // and find the next packet start without losing the reply.
        case 3: fake.PrependToNextReply(TestSupport::Hex("55 AA 02 00 0A 07 33 44 01 FF")); break;
        case 4: fake.PrependToNextReply(FakeZeltGateway::Corrupt(fake.BuildMetricsReply(1))); break;
        case 5: fake.PrependToNextReply(FakeZeltGateway::BuildApplicationPacket(99, "xyz")); break;
        case 6:
            // The command is the awaited one but its payload is too small. It must not be taken as
            // the answer, and the genuine reply behind it must still be accepted.
            fake.PrependToNextReply(FakeZeltGateway::BuildApplicationPacket(ApplicationMode::ConfigReply, "short"));
            break;
        }
        MessageCatcher log(MessageCatcher::PassOn::AllButWarnings);
        TestableTcpGateway gateway(ConnectorTo(fake));
        QVERIFY(gateway.Init());
        QCOMPARE(gateway.GetId(), QStringLiteral("4660"));
        QCOMPARE(gateway.GetValue(Item::sName).toString(), QStringLiteral("Fake gateway"));
        if (!logged.isEmpty())
            QVERIFY2(log.Contains({logged}), qPrintable(log.Messages().join(QLatin1Char('\n'))));
        // The faults may be logged, but at a level below warning, since the gateway recovers from
        // each of them.
        QVERIFY(log.Warnings().isEmpty());
        gateway.Close();
    }

    void answersLaterThanTheWaitFail()
    {
        FakeZeltGateway fake;
        QVERIFY(fake.ListenTcp());
        // Longer than the wait for one answer, so a reply turns up after its own query was given
        // up.
        fake.SetReplyDelay(700);
        MessageCatcher log;
        TestableTcpGateway gateway(ConnectorTo(fake));
        QVERIFY(!gateway.Init());
        // The late configuration reply confirms a later attempt; the metrics reply always misses its wait.
        QVERIFY(fake.CountApplication(ApplicationMode::ConfigQuery) >= 2);
        QVERIFY(log.Contains(
            {QStringLiteral("Failed to read ZELT Gateway Application mode attributes"), QStringLiteral("1234")}));
        gateway.Close();
    }

    void silentPeerIsNoGateway()
    {
        FakeZeltGateway fake;
        QVERIFY(fake.ListenTcp());
        // The fake still accepts the connection, so Init gets past connecting and fails at
        // identifying the peer. nothingListening covers the case where connecting itself fails.
        fake.SetSilent(true);
        MessageCatcher log;
        TestableTcpGateway gateway(ConnectorTo(fake));
        QVERIFY(!gateway.Init());
        // Three application probes go unanswered before the gateway gives up on that mode.
        QCOMPARE(fake.CountApplication(ApplicationMode::ConfigQuery), 3);
        // The terminal probe goes out too, but an Ethernet gateway answers no terminal line.
        QCOMPARE(fake.CountTerminal(TerminalMode::ReadRegister, TerminalMode::OperatingMode), 3);
        QCOMPARE(gateway.GetOperationMode(), Mode::Undetermined);
        QVERIFY(
            log.Contains({QStringLiteral("Failed to confirm the device is a ZELT Gateway"), QStringLiteral("1234")}));
        gateway.Close();
    }

    void nothingListening()
    {
        auto pConnector = QSharedPointer<Zelt::TcpSocketConnector>::create(QStringLiteral("1234"));
        // Port 1 on loopback normally has no listener, so the connection is refused at once and no
        // probe is sent.
        pConnector->SetValues({{ConnectorItem::sIp, QStringLiteral("127.0.0.1")}, {ConnectorItem::sPort, 1}});
        MessageCatcher log(MessageCatcher::PassOn::AllButWarnings);
        TestableTcpGateway gateway(pConnector);
        QVERIFY(!gateway.Init());
        QVERIFY(!gateway.IsConnected());
        QCOMPARE(gateway.GetOperationMode(), Mode::Undetermined);
    }

    void linkLossDuringInit_data()
    {
        QTest::addColumn<int>("dropAfter");
        QTest::addColumn<bool>("initialized");
        // After one reply the gateway is identified but still lacks the metrics, so Init fails.
        // After two it has all it needs, and Init succeeds although the link drops right behind
        // the second reply.
        QTest::newRow("after the configuration reply") << 1 << false;
        QTest::newRow("after the metrics reply") << 2 << true;
    }
    void linkLossDuringInit()
    {
        QFETCH(int, dropAfter);
        QFETCH(bool, initialized);
        FakeZeltGateway fake;
        QVERIFY(fake.ListenTcp());
        fake.DropLinkAfterReply(dropAfter);
        MessageCatcher log(MessageCatcher::PassOn::AllButWarnings);
        TestableTcpGateway gateway(ConnectorTo(fake));
        // Must be set up before Init, because the link can drop while Init is still running and
        // the signal would then be missed.
        QSignalSpy disconnected(&gateway, &Device::Disconnected);
        QCOMPARE(gateway.Init(), initialized);
        // The loss may be noticed after Init has returned, so the event loop has to run until the
        // signal comes.
        QVERIFY(ConnectorTest::WaitFor([&]() { return !disconnected.isEmpty(); }));
        QVERIFY(!gateway.IsConnected());
        gateway.Close();

        // The same gateway connects again once the link is back.
        TestableTcpGateway again(ConnectorTo(fake));
        // Needs both replies to get through, so the drop armed on the fake must not strike a
        // second time.
        QVERIFY(again.Init());
        QCOMPARE(again.GetId(), QStringLiteral("4660"));
        again.Close();
    }

    // ---- Keep-alive ----

    void keepAliveByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("command");
        QTest::newRow("application: metrics query")
            << int(Mode::Application) << int(FakeZeltGateway::Kind::ApplicationPacket)
            << int(ApplicationMode::MetricsQuery);
        QTest::newRow("terminal: mode register read")
            << int(Mode::Terminal) << int(FakeZeltGateway::Kind::TerminalLine) << int(TerminalMode::ReadRegister);
        QTest::newRow("bootloader: poke") << int(Mode::Bootloader) << int(FakeZeltGateway::Kind::BootloaderPoke) << 0;
        // A kind of -1 means that no request may reach the fake. While the mode is unknown or
        // still being probed, there is no packet form the peer is known to understand.
        QTest::newRow("no mode: nothing") << int(Mode::Undetermined) << -1 << 0;
        QTest::newRow("probing: nothing") << int(Mode::ProbingApplication) << -1 << 0;
    }
    void keepAliveByMode()
    {
        QFETCH(int, mode);
        QFETCH(int, kind);
        QFETCH(int, command);
        FakeZeltGateway fake;
        fake.SetSilent(true);
        QVERIFY(fake.ListenTcp());
        TestableTcpGateway gateway(ConnectorTo(fake));
        // Opens the connector without calling the gateway's Init, whose probes would otherwise
        // show up among the recorded requests.
        QVERIFY(gateway.GetConnector()->Init());
        // The client side can be connected before the fake has accepted, so wait for the fake's
        // side before sending.
        QVERIFY(ConnectorTest::WaitFor([&]() { return fake.HasTcpClient(); }));
        gateway.ForceMode(static_cast<Mode>(mode));
        MessageCatcher log;
        const uint16_t before = Zelt::GatewayDevice::GetTransactionId();
        // This call is what sends the keep-alive, so the log and the transaction id have to be
        // captured before it. It returns true even in the modes where nothing is sent, since the
        // link is up.
        QVERIFY(gateway.IsConnected());
        if (kind < 0) {
            QVERIFY(log.Contains(
                {QStringLiteral("Failed to send keep alive packet to device in mode - %1 - 1234").arg(mode)}));
            // Gives a packet sent by mistake time to arrive; an empty list checked at once would
            // prove nothing.
            ConnectorTest::Spin(200);
            QVERIFY(fake.GetRequests().isEmpty());
        } else {
            QVERIFY(ConnectorTest::WaitFor([&]() { return fake.GetRequests().size() == 1; }));
            const FakeZeltGateway::Request request = fake.GetRequests().first();
            QCOMPARE(int(request.kind), kind);
            QCOMPARE(int(request.command), command);
            // The id is compared for application packets alone; the terminal and bootloader rows
            // check just the kind and command.
            if (mode == Mode::Application)
                QCOMPARE(request.transactionId, uint16_t(before + 1));
        }
        gateway.Close();
        QVERIFY(!gateway.IsConnected());
    }

    // ---- Broadcast commands ----

    void commands()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        CommandListener listener;
        QVERIFY(listener.Bind());
        FakeZeltGateway fake;
        QVERIFY(fake.ListenTcp());
        TestableTcpGateway gateway(ConnectorTo(fake));
        // Init is not run here, so the attributes it would fill are set by hand. Mask, gateway and
        // MAC differ from those in ConnectorTo, which shows that commands fall back on the
        // gateway's attributes and not on the connector.
        gateway.GetAttributes()->SetValues({{Item::sEthIpAddress, QStringLiteral("10.213.0.20")},
                                            {Item::sEthSubnetMask, QStringLiteral("255.255.0.0")},
                                            {Item::sEthGatewayIp, QStringLiteral("10.213.0.1")},
                                            {Item::sEthMacAddress, QStringLiteral("02:00:0a:d5:00:14")},
                                            {Item::sName, QStringLiteral("Stage left")}});

        // A reboot goes out once on each of the two non-loopback interfaces.
        gateway.SendCommand({}, Item::sCmdReboot, QVariant());
        QList<QNetworkDatagram> heard = listener.Collect(2, 3000);
        QCOMPARE(Senders(heard, Broadcast::BroadcastReboot),
                 (QStringList{QStringLiteral("10.213.0.1"), QStringLiteral("10.213.0.2")}));

        // New settings: the ones missing are the gateway's own.
        gateway.SendCommand({}, Item::sCmdNetworkSettings,
                            QVariantMap{{Orvo::GatewayDevice::CommandPayload::NetworkSettings::sIpAddress,
                                         QStringLiteral("10.213.0.50")}});
        heard = listener.Collect(2, 3000);
        QCOMPARE(Senders(heard, Broadcast::BroadcastConfigSet).size(), 2);
        Broadcast::CommandId_e commandId{};
        uint16_t transactionId = 0;
        QByteArray payload;
        QVERIFY(
            Zelt::GatewayPacketParser::ParseBroadcastPacket(heard.first().data(), commandId, transactionId, payload));
        BroadcastConfigSet_t configSet;
        QVERIFY(BroadcastConfigSet_t::FromByteArray(payload, configSet));
        // Only the address was in the command. The requested .50 replaces the gateway's own .20,
        // while mask, gateway address, MAC and name are filled in from the attributes set above.
        QCOMPARE(QHostAddress(configSet.ipAddress).toString(), QStringLiteral("10.213.0.50"));
        QCOMPARE(QHostAddress(configSet.subnetMask).toString(), QStringLiteral("255.255.0.0"));
        QCOMPARE(QHostAddress(configSet.gatewayAddress).toString(), QStringLiteral("10.213.0.1"));
        QCOMPARE(configSet.macAddress, QStringLiteral("02:00:0a:d5:00:14"));
        QCOMPARE(configSet.name, QStringLiteral("Stage left"));
        // DNS and DHCP have no attribute to fall back on in this test, so they go out as 0.
        QCOMPARE(configSet.dnsAddress, 0u);
        QCOMPARE(configSet.useDhcp, uint8_t(0));

        // A command from another thread goes out through the one socket on the socket's own thread.
        MessageCatcher log(MessageCatcher::PassOn::Everything);
        std::unique_ptr<QThread> pThread(
            QThread::create([&gateway]() { gateway.SendCommand({}, Item::sCmdReboot, QVariant()); }));
        pThread->start();
        // This blocks the test thread without running its event loop. SendCommand must therefore
        // hand the work over and return: if it waited for this thread, both would stand still
        // until the 5 seconds ran out. The datagrams leave once Collect runs the event loop.
        QVERIFY(pThread->wait(5000));
        heard = listener.Collect(2, 3000);
        QCOMPARE(Senders(heard, Broadcast::BroadcastReboot),
                 (QStringList{QStringLiteral("10.213.0.1"), QStringLiteral("10.213.0.2")}));
        // Qt warns when a socket is used from a thread other than its own, so an empty list shows
        // that the hand-over worked.
        QVERIFY2(log.Warnings().isEmpty(), qPrintable(log.Warnings().join(QLatin1Char('\n'))));
    }

    void refusedCommandsSendNothing_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("logged");
        const QString sIp = Orvo::GatewayDevice::CommandPayload::NetworkSettings::sIpAddress;
        const QString sMask = Orvo::GatewayDevice::CommandPayload::NetworkSettings::sSubnetMask;
        const QString sGateway = Orvo::GatewayDevice::CommandPayload::NetworkSettings::sGatewayIp;
        // The last octet may not exceed 255, so 300 makes the address invalid, and the message
        // names the setting, the value and the gateway id.
        QTest::newRow("address out of range")
            << false << Item::sCmdNetworkSettings << QVariant(QVariantMap{{sIp, QStringLiteral("10.0.0.300")}})
            << QStringLiteral("Invalid ZELT TCP Gateway network setting - ipAddress - 10.0.0.300 - 1234");
        // The address is good and the gateway address is missing too, yet the mask is the one
        // reported: settings are checked in the order address, mask, gateway, and the first bad
        // one ends the command.
        QTest::newRow("short address")
            << false << Item::sCmdNetworkSettings
            << QVariant(QVariantMap{{sIp, QStringLiteral("10.213.0.9")}, {sMask, QStringLiteral("255.255")}})
            << QStringLiteral("Invalid ZELT TCP Gateway network setting - subnetMask - 255.255 - 1234");
        // Without Init the gateway has no address of its own to fill the gap, so the logged value
        // between the dashes is empty.
        QTest::newRow("gateway's own address unknown")
            << false << Item::sCmdNetworkSettings
            << QVariant(QVariantMap{{sIp, QStringLiteral("10.213.0.9")}, {sMask, QStringLiteral("255.0.0.0")}})
            << QStringLiteral("Invalid ZELT TCP Gateway network setting - gatewayIp -  - 1234");
        // An int converts to an empty map, so the first setting looked up, the address, is already
        // missing.
        QTest::newRow("no map at all") << false << Item::sCmdNetworkSettings << QVariant(5)
                                       << QStringLiteral("Invalid ZELT TCP Gateway network setting - ipAddress");
        QTest::newRow("nested") << true << Item::sCmdReboot << QVariant()
                                << QStringLiteral("Cannot send ZELT TCP Gateway nested command attributes - 1234");
        // The key is a real attribute but not a command, and is refused in the same way as a key
        // that does not exist.
        QTest::newRow("not a command") << false << Item::sName << QVariant(QStringLiteral("x"))
                                       << QStringLiteral("Unknown ZELT TCP Gateway command - name");
        QTest::newRow("no such item") << false << QStringLiteral("cmdSelfDestruct") << QVariant()
                                      << QStringLiteral("Unknown ZELT TCP Gateway command - cmdSelfDestruct");
        Q_UNUSED(sGateway)
    }
    void refusedCommandsSendNothing()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        QFETCH(bool, nested);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, logged);
        CommandListener listener;
        QVERIFY(listener.Bind());
        FakeZeltGateway fake;
        QVERIFY(fake.ListenTcp());
        TestableTcpGateway gateway(ConnectorTo(fake));
        MessageCatcher log;
        // Commands belong to the top level of the attributes, so any non-empty path has to be
        // refused, even with a valid command such as the reboot.
        const AttributeItem::NestedItems_t path =
            nested ? AttributeItem::NestedItems_t{{QStringLiteral("list"), QStringLiteral("1")}}
                   : AttributeItem::NestedItems_t{};
        gateway.SendCommand(path, key, value);
        // The log is read right after the call without running the event loop, so the refusal has
        // to happen inside SendCommand itself.
        QVERIFY2(log.Contains({logged}), qPrintable(log.Messages().join(QLatin1Char('\n'))));
        // Also confirms that a bad setting stops the whole command, and that no partly filled
        // configuration goes out.
        QVERIFY(listener.Collect(0, 300).isEmpty());
    }
};

// Provides an event loop without a GUI, which the sockets need and which lets the tests run
// without a display. The moc file has to be included because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestTcpGatewayDevice)
#include "tst_tcp_gateway_device.moc"
