/*
 * Runs the TCP server connector against real client sockets on the loopback address. The connector
 * listens on a port, accepts clients up to a set limit and gives each a socket id, which then
 * selects the client to read from or write to. The effects of a client's action show only after
 * some time, so tests wait for a condition or a signal before they check. Tests that open a port
 * start with CONNECTOR_TEST_REQUIRE_NETNS, then choose a port, open the connector and connect
 * clients in that order.
 */
#include "devices/TcpServerConnector.h"
#include "devices/UdpConnector.h"

#include "tests/support/ConnectorTestSupport.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Orvo;
using Item = TcpServerConnector::Attributes::Item;

namespace {

// Port 0 lets the system choose a free port. The temporary server gives it up on return, so the
// number is not reserved and callers listen on it soon afterwards.
quint16 FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Only sets the values; the caller still has to call Init or Open. The name "server" becomes the
// first part of each socket id.
QSharedPointer<TcpServerConnector> MakeServer(quint16 port, const QVariant &maxConnections)
{
    auto pConnector = QSharedPointer<TcpServerConnector>::create(QStringLiteral("server"));
    pConnector->SetValues(
        {{Item::sIp, QStringLiteral("127.0.0.1")}, {Item::sPort, port}, {Item::sMaxConnections, maxConnections}});
    return pConnector;
}

std::unique_ptr<QTcpSocket> ConnectClient(quint16 port)
{
    auto pClient = std::make_unique<QTcpSocket>();
    pClient->connectToHost(QHostAddress::LocalHost, port);
    // This succeeds as soon as the system completes the connection, which can be before the
    // connector has taken it. Callers must wait for the id list before they rely on the client
    // being known.
    if (!pClient->waitForConnected(2000))
        return {};
    return pClient;
}

// Whether the server side has closed this client's connection.
bool ClosedByServer(QTcpSocket &client, int timeoutMs = 2000)
{
    // Callers do not close the client themselves, so reaching the unconnected state means that the
    // other end did.
    return ConnectorTest::WaitFor([&]() { return client.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

} // namespace

class TestTcpServerConnector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultItemsAndPlainTransfers()
    {
        TcpServerConnector connector(QStringLiteral("srv"));
        QCOMPARE(connector.GetProtocol(), QStringLiteral("tcpServer"));
        for (const QString &key : {Item::sIp, Item::sPort, Item::sMaxConnections})
            QVERIFY2(connector.GetAttributes()->IsProperty(key), qPrintable(key));
        QVERIFY(!connector.IsConnected());
        QVERIFY(connector.GetSocketIdList().isEmpty());

        ConnectorTest::LogCapture log;
        // Without a socket id there is no way to choose a client, so these forms fail with a log
        // entry and leave the buffer as it was.
        QVERIFY(!connector.Write(QByteArray("x")));
        QByteArray buffer("keep");
        QVERIFY(!connector.Read(buffer));
        QCOMPARE(buffer, QByteArray("keep"));
        QVERIFY(log.Contains(
            {QStringLiteral("Failed to write to TCP Server connector - No TCP Socket id provided - srv")}));
        QVERIFY(log.Contains(
            {QStringLiteral("Failed to read from TCP Server connector - No TCP Socket id provided - srv")}));
    }

    void wrongProtocolIsRefused()
    {
        ConnectorTest::LogCapture log;
        auto pUdp = QSharedPointer<UdpConnector>::create(QStringLiteral("udp-source"));
        // Construction accepts any connector; the wrong type is noticed in Init, and the log names
        // the source.
        TcpServerConnector connector(pUdp.staticCast<Connector>());
        QVERIFY(!connector.Init());
        QVERIFY(log.Contains({QStringLiteral("Invalid connector type"), QStringLiteral("udp-source")}));
    }

    void listenFailureIsReported()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        // Keeps the port taken for the whole test, so the connector cannot listen on the same
        // address.
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
        auto pConnector = MakeServer(occupant.serverPort(), 2);
        ConnectorTest::LogCapture log;
        QVERIFY(!pConnector->Init());
        QVERIFY(!pConnector->IsConnected());
        QVERIFY(log.Contains(
            {QStringLiteral("127.0.0.1"), QString::number(occupant.serverPort()), QStringLiteral("server")}));
    }

    void readAndWriteBySocketId()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = FreePort();
        auto pConnector = MakeServer(port, 2);
        QVERIFY(pConnector->Open());
        QVERIFY(pConnector->IsConnected());
        // Opening a connector that is already open succeeds again, and the clients below still
        // reach it.
        QVERIFY(pConnector->Open());

        auto pClient = ConnectClient(port);
        QVERIFY(pClient);
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList().size() == 1; }));
        const QString id = QStringLiteral("server::127.0.0.1::%1::127.0.0.1::%2").arg(port).arg(pClient->localPort());
        QCOMPARE(pConnector->GetSocketIdList(), QStringList{id});

        QStringList order;
        QString signalledId;
        // Both handlers append to one list, which makes the order of the two signals visible.
        connect(pConnector.data(), &Connector::IncomingData, this, [&]() { order.append(QStringLiteral("data")); });
        connect(pConnector.data(), &TcpServerConnector::IncomingTcpData, this, [&](const QString &sId) {
            order.append(QStringLiteral("tcp"));
            signalledId = sId;
        });

        QByteArray buffer("keep");
        // For a known client with nothing to read, Read succeeds and empties the buffer; false is
        // kept for ids that match no client.
        QVERIFY(pConnector->Read(id, buffer));
        QVERIFY(buffer.isEmpty());

        const QByteArray request = QByteArray("request") + QByteArray(2000, 'q');
        pClient->write(request);
        pClient->flush();
        QByteArray received;
        // The 2007 bytes may arrive in several pieces, so chunks are gathered until all are there.
        QVERIFY(ConnectorTest::ReadAtLeast([&](QByteArray &chunk) { return pConnector->Read(id, chunk); },
                                           request.size(), received));
        QCOMPARE(received, request);
        QVERIFY(order.size() >= 2);
        // The general signal comes before the one with the id. Only the first pair is compared, as
        // the number of pairs depends on how the data was split.
        QCOMPARE(order.mid(0, 2), (QStringList{QStringLiteral("data"), QStringLiteral("tcp")}));
        QCOMPARE(signalledId, id);

        QVERIFY(pConnector->Write(id, "answer"));
        QVERIFY(ConnectorTest::WaitFor([&]() { return pClient->bytesAvailable() >= 6; }));
        QCOMPARE(pClient->readAll(), QByteArray("answer"));

        ConnectorTest::LogCapture log;
        QVERIFY(!pConnector->Write(QStringLiteral("server::10.0.0.1::1"), "x"));
        QVERIFY(!pConnector->Read(QStringLiteral("server::10.0.0.1::1"), buffer));
        // An unknown id fails silently, unlike a call without an id.
        QVERIFY(log.Messages().isEmpty());

        // A client that leaves is no longer listed.
        pClient->disconnectFromHost();
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList().isEmpty(); }));
    }

    void connectionsBeyondTheLimitAreClosed()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = FreePort();
        auto pConnector = MakeServer(port, 1);
        QVERIFY(pConnector->Init());

        auto pFirst = ConnectClient(port);
        QVERIFY(pFirst);
        // The first client must be listed before the second connects, so that it is certain which
        // one takes the only place.
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList().size() == 1; }));

        // The operating system accepts the second client; the connector closes it at once.
        auto pSecond = ConnectClient(port);
        QVERIFY(pSecond);
        QSignalSpy tcpData(pConnector.data(), &TcpServerConnector::IncomingTcpData);
        pSecond->write("ignored");
        QVERIFY(ClosedByServer(*pSecond));
        // Refusing the second client must neither disturb the first nor pass on the bytes that the
        // refused one sent.
        QCOMPARE(pConnector->GetSocketIdList().size(), 1);
        QCOMPARE(tcpData.count(), 0);
        QCOMPARE(pFirst->state(), QAbstractSocket::ConnectedState);

        // Once the first has gone, the next new client is listed.
        pFirst->disconnectFromHost();
        // The place has to be free before the third client connects, or that one could be refused
        // too.
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList().isEmpty(); }));
        auto pThird = ConnectClient(port);
        QVERIFY(pThird);
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList().size() == 1; }));
        pThird->write("heard");
        QVERIFY(tcpData.wait(2000));
        // Events keep running for a while to catch a late close of the accepted client.
        ConnectorTest::Spin(200);
        QCOMPARE(pThird->state(), QAbstractSocket::ConnectedState);
    }

    // A limit of 0 admits nobody rather than everybody. 256 is 0x100, whose low eight bits are 0,
    // so it must act like the first row and not like a large limit.
    void limitKeepsOnlyTheLowBits_data()
    {
        QTest::addColumn<uint>("maxConnections");
        QTest::newRow("0") << 0u;
        QTest::newRow("256") << 256u;
    }
    void limitKeepsOnlyTheLowBits()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        QFETCH(uint, maxConnections);
        const quint16 port = FreePort();
        auto pConnector = MakeServer(port, maxConnections);
        QVERIFY(pConnector->Init());
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        // Each connect still succeeds, because the system completes it before the connector closes
        // the client.
        for (int i = 0; i < 3; ++i) {
            clients.push_back(ConnectClient(port));
            QVERIFY(clients.back());
        }
        for (auto &pClient : clients)
            QVERIFY(ClosedByServer(*pClient));
        QVERIFY(pConnector->GetSocketIdList().isEmpty());
    }

    void clientsOnOneAddressHaveIdsOfTheirOwn()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = FreePort();
        auto pConnector = MakeServer(port, 2);
        QVERIFY(pConnector->Init());
        QStringList signalled;
        connect(pConnector.data(), &TcpServerConnector::IncomingTcpData, this,
                [&](const QString &sId) { signalled.append(sId); });
        auto pFirst = ConnectClient(port);
        QVERIFY(pFirst);
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList().size() == 1; }));
        // Connecting one after the other fixes the order of acceptance, so ids.at(0) belongs to
        // the first client and ids.at(1) to the second.
        auto pSecond = ConnectClient(port);
        QVERIFY(pSecond);
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList().size() == 2; }));

        // One id per connection, in the order of acceptance; each reaches its own client only.
        const QStringList ids = pConnector->GetSocketIdList();
        QVERIFY(ids.at(0) != ids.at(1));
        QCOMPARE(ids.at(1), QStringLiteral("server::127.0.0.1::%1::127.0.0.1::%2").arg(port).arg(pSecond->localPort()));
        // Written in reverse order, so that a mix-up of the two clients would show in what they
        // receive.
        QVERIFY(pConnector->Write(ids.at(1), "second"));
        QVERIFY(pConnector->Write(ids.at(0), "first"));
        QVERIFY(
            ConnectorTest::WaitFor([&]() { return pFirst->bytesAvailable() >= 5 && pSecond->bytesAvailable() >= 6; }));
        QCOMPARE(pFirst->readAll(), QByteArray("first"));
        QCOMPARE(pSecond->readAll(), QByteArray("second"));

        // Reading by id takes only that client's bytes.
        pSecond->write("from two");
        pSecond->flush();
        // Waiting for the signal makes sure the bytes are in when the other client is read and
        // found empty.
        QVERIFY(ConnectorTest::WaitFor([&]() { return signalled.contains(ids.at(1)); }));
        QByteArray fromFirst("keep");
        QVERIFY(pConnector->Read(ids.at(0), fromFirst));
        QVERIFY(fromFirst.isEmpty());
        QByteArray fromSecond;
        // 8 is the length of "from two".
        QVERIFY(ConnectorTest::ReadAtLeast([&](QByteArray &chunk) { return pConnector->Read(ids.at(1), chunk); }, 8,
                                           fromSecond));
        QCOMPARE(fromSecond, QByteArray("from two"));
        QVERIFY(!signalled.contains(ids.at(0)));

        // The first client leaves: the second keeps its id.
        pFirst->disconnectFromHost();
        // The second id moves to the front of the list but its text does not change, so an id can
        // be kept while other clients come and go.
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList() == QStringList{ids.at(1)}; }));
        // An id whose client has left is refused and never leads to another client.
        QVERIFY(!pConnector->Write(ids.at(0), "gone"));
        QVERIFY(pConnector->Write(ids.at(1), "still"));
        QVERIFY(ConnectorTest::WaitFor([&]() { return pSecond->bytesAvailable() >= 5; }));
        QCOMPARE(pSecond->readAll(), QByteArray("still"));
    }

    void closeThenOpenListensAgain()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = FreePort();
        auto pConnector = MakeServer(port, 3);
        QVERIFY(pConnector->Init());
        auto pFirst = ConnectClient(port);
        auto pSecond = ConnectClient(port);
        QVERIFY(pFirst && pSecond);
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList().size() == 2; }));

        pConnector->Close();
        QVERIFY(!pConnector->IsConnected());
        // The list is empty as soon as Close returns, even though the clients notice the closing
        // only later.
        QVERIFY(pConnector->GetSocketIdList().isEmpty());
        QVERIFY(ClosedByServer(*pFirst));
        QVERIFY(ClosedByServer(*pSecond));

        // Close keeps the configured values, so the same port can be opened again without setting
        // them anew.
        QVERIFY(pConnector->Open());
        QVERIFY(pConnector->GetSocketIdList().isEmpty());
        auto pThird = ConnectClient(port);
        QVERIFY(pThird);
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList().size() == 1; }));
    }

    void destroyingWithClientsIsClean()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = FreePort();
        auto pConnector = MakeServer(port, 2);
        QVERIFY(pConnector->Init());
        auto pClient = ConnectClient(port);
        QVERIFY(pClient);
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetSocketIdList().size() == 1; }));
        // Drops the only strong reference, so the destructor runs while a client is connected,
        // without a Close before it. The client must still see its connection end.
        pConnector.reset();
        QVERIFY(ClosedByServer(*pClient));
    }
};

QTEST_GUILESS_MAIN(TestTcpServerConnector)
#include "tst_tcp_server_connector.moc"
