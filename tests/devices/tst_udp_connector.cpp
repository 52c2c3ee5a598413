#include "devices/UdpConnector.h"

#include "devices/NetworkInterfaceList.h"

#include "tests/support/ConnectorTestSupport.h"

#include <QAbstractEventDispatcher>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>
#include <QUdpSocket>

using namespace Orvo;
using Item = UdpConnector::Attributes::Item;

namespace {

// Ports of this test program only, away from the ones the application uses.
constexpr quint16 kBasePort = 47310;

QSharedPointer<UdpConnector> MakeListener(const QString &sId, const QVariant &listenIp, const QVariant &listenPort,
                                          const QVariant &group = QVariant())
{
    auto pConnector = QSharedPointer<UdpConnector>::create(sId);
    AttributeItem::ItemViewList_t views{{Item::sHasListener, true}, {Item::sListenPort, listenPort}};
    if (listenIp.isValid())
        views.append({Item::sListenIp, listenIp});
    if (group.isValid())
        views.append({Item::sMulticastGroup, group});
    pConnector->SetValues(views);
    return pConnector;
}

bool SendTo(const QHostAddress &address, quint16 port, const QByteArray &data)
{
    QUdpSocket socket;
    return socket.writeDatagram(data, address, port) == data.size();
}

// Reads every datagram the connector signals, for as long as the wait lasts.
QList<QByteArray> Collect(UdpConnector &connector, int expected, int timeoutMs = 3000)
{
    QList<QByteArray> received;
    QMetaObject::Connection connection = QObject::connect(&connector, &Connector::IncomingData, [&]() {
        QByteArray data;
        if (connector.Read(data) && !data.isEmpty())
            received.append(data);
    });
    ConnectorTest::WaitFor([&]() { return received.size() >= expected; }, timeoutMs);
    // A little longer, to see anything beyond what was expected.
    ConnectorTest::Spin(100);
    QObject::disconnect(connection);
    return received;
}

QNetworkInterface Interface(const QString &name)
{
    return QNetworkInterface::interfaceFromName(name);
}

// A peer that hears a multicast group on both veth ends. Both ends live in this one namespace, so
// a unicast datagram sent out of one end to the other end's address is dropped as coming from a
// local source; the local copy of a multicast datagram shows which interface each send used.
const QString kWriteGroup = QStringLiteral("239.255.41.8");

bool BindGroupPeer(QUdpSocket &peer, quint16 port)
{
    if (!peer.bind(QHostAddress(QHostAddress::AnyIPv4), port, QAbstractSocket::ShareAddress))
        return false;
    return peer.joinMulticastGroup(QHostAddress(kWriteGroup), Interface(QStringLiteral("sv-veth0")))
           && peer.joinMulticastGroup(QHostAddress(kWriteGroup), Interface(QStringLiteral("sv-veth1")));
}

// The sender addresses of the "payload" datagrams the peer receives, sorted, once it has the
// expected number of them or the time is up.
QStringList PayloadSenders(QUdpSocket &peer, qsizetype nExpected, int nTimeoutMs)
{
    QStringList received;
    ConnectorTest::WaitFor(
        [&]() {
            while (peer.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = peer.receiveDatagram();
                if (datagram.data() == "payload")
                    received.append(datagram.senderAddress().toString());
            }
            return nExpected > 0 && received.size() >= nExpected;
        },
        nTimeoutMs);
    received.sort();
    return received;
}

// The "payload" datagrams the peer receives as sender address -> sender port, once it has the
// expected number of them or the time is up.
QMultiMap<QString, quint16> PayloadSourcePorts(QUdpSocket &peer, qsizetype nExpected, int nTimeoutMs)
{
    QMultiMap<QString, quint16> received;
    ConnectorTest::WaitFor(
        [&]() {
            while (peer.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = peer.receiveDatagram();
                if (datagram.data() == "payload")
                    received.insert(datagram.senderAddress().toString(), quint16(datagram.senderPort()));
            }
            return received.size() >= nExpected;
        },
        nTimeoutMs);
    return received;
}

// Whether the address and port are free: a socket that still holds them refuses a plain bind.
bool PortFree(const QString &address, quint16 port)
{
    QUdpSocket probe;
    return probe.bind(QHostAddress(address), port, QAbstractSocket::DontShareAddress);
}

// A writer to the test group, with the given sender port.
QSharedPointer<UdpConnector> MakeGroupWriter(quint16 port, quint16 senderPort)
{
    auto pConnector = QSharedPointer<UdpConnector>::create(QStringLiteral("writer"));
    pConnector->SetValues({{Item::sHasListener, true},
                           {Item::sListenIp, QStringLiteral("127.0.0.1")},
                           {Item::sListenPort, port + 100},
                           {Item::sSenderPort, senderPort},
                           {Item::sDestinationIp, kWriteGroup},
                           {Item::sDestinationPort, port}});
    return pConnector;
}

// A connector of a family that receives through one shared socket: the test plays that socket.
class DeliveredConnector : public UdpConnector
{
public:
    explicit DeliveredConnector(const QString &sId) : UdpConnector(sId, Reception::Delivered) {}
    explicit DeliveredConnector(const Connector::Ptr_t &pOther) : UdpConnector(pOther, Reception::Delivered) {}
    void Deliver(const QByteArray &data) { DeliverDatagram(data); }
};

QList<QByteArray> ReadAll(UdpConnector &connector)
{
    QList<QByteArray> all;
    QByteArray data;
    while (connector.Read(data) && !data.isEmpty())
        all.append(data);
    return all;
}

} // namespace

class TestUdpConnector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultItems()
    {
        UdpConnector connector(QStringLiteral("udp-1"));
        QCOMPARE(connector.GetProtocol(), QStringLiteral("udp"));
        const QStringList keys{Item::sSenderIp,      Item::sSenderPort,      Item::sSenderNetworkInterface,
                               Item::sDestinationIp, Item::sDestinationPort, Item::sHasListener,
                               Item::sListenIp,      Item::sListenPort,      Item::sMulticastGroup};
        for (const QString &key : keys) {
            QVERIFY2(connector.GetAttributes()->IsProperty(key), qPrintable(key));
            QVERIFY(connector.GetValue(key).isNull());
        }
        QCOMPARE(connector.GetAttributes()->GetValueType(Item::sHasListener), AttributeItem::Boolean);
        QCOMPARE(connector.GetAttributes()->GetValueType(Item::sListenPort), AttributeItem::UnsignedInteger);
    }

    void conversionCopiesValuesNotState()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pSource = MakeListener(QStringLiteral("10.213.0.2::2021"), QStringLiteral("127.0.0.1"), kBasePort);
        QVERIFY(pSource->Init());
        QVERIFY(pSource->IsConnected());

        UdpConnector copy(pSource.staticCast<Connector>());
        QCOMPARE(copy.GetId(), QStringLiteral("10.213.0.2::2021"));
        QCOMPARE(copy.GetValue(Item::sListenPort).toUInt(), uint(kBasePort));
        QVERIFY(!copy.IsConnected());
    }

    void withoutListener_data()
    {
        QTest::addColumn<QVariant>("hasListener");
        QTest::newRow("absent") << QVariant();
        QTest::newRow("false") << QVariant(false);
    }
    void withoutListener()
    {
        QFETCH(QVariant, hasListener);
        UdpConnector connector(QStringLiteral("udp"));
        if (hasListener.isValid())
            connector.SetValues({{Item::sHasListener, hasListener}});
        connector.SetValues({{Item::sDestinationIp, QStringLiteral("127.0.0.1")}, {Item::sDestinationPort, kBasePort}});
        QVERIFY(connector.Init());
        QVERIFY(connector.Open());
        QVERIFY(!connector.IsConnected());
        QVERIFY(!connector.Write(QByteArrayLiteral("x")));
        QByteArray buffer("keep");
        QVERIFY(!connector.Read(buffer));
        QCOMPARE(buffer, QByteArray("keep"));
    }

    void deliveredConnectorNeverBinds()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = kBasePort + 10;
        auto pSource = MakeListener(QStringLiteral("10.213.0.2::7000"), QStringLiteral("127.0.0.1"), port);
        DeliveredConnector connector(pSource.staticCast<Connector>());
        QCOMPARE(connector.GetReception(), UdpConnector::Reception::Delivered);
        QCOMPARE(connector.GetValue(Item::sListenPort).toUInt(), uint(port));
        QVERIFY(!connector.IsConnected());
        QVERIFY(connector.Open());
        QVERIFY(connector.IsConnected());
        QVERIFY(connector.SetListener());
        // "hasListener" and the listen port are not consulted: the port is still free for a socket
        // that will not share it.
        QUdpSocket exclusive;
        QVERIFY(exclusive.bind(QHostAddress(QStringLiteral("127.0.0.1")), port, QAbstractSocket::DontShareAddress));
        // Nothing arrives that was not delivered.
        QVERIFY(SendTo(QHostAddress::LocalHost, port, "not for the connector"));
        QVERIFY(Collect(connector, 1, 300).isEmpty());
    }

    void deliveredDatagramsAreReadInOrder()
    {
        DeliveredConnector connector(QStringLiteral("fed"));
        QVERIFY(connector.Open());
        QSignalSpy incoming(&connector, &Connector::IncomingData);
        connector.Deliver("one");
        connector.Deliver("two");
        QCOMPARE(incoming.count(), 2);
        QByteArray data;
        QVERIFY(connector.Read(data));
        QCOMPARE(data, QByteArray("one"));
        // What is still queued is signalled again.
        QTRY_COMPARE(incoming.count(), 3);
        QVERIFY(connector.Read(data));
        QCOMPARE(data, QByteArray("two"));
        QVERIFY(connector.Read(data));
        QVERIFY(data.isEmpty());
    }

    void deliveredDatagramsNeedAnOpenConnector()
    {
        DeliveredConnector connector(QStringLiteral("fed"));
        ConnectorTest::LogCapture log;
        connector.Deliver("early");
        QVERIFY(log.Contains({QStringLiteral("Datagram for a closed UDP connector dropped"), QStringLiteral("fed")}));
        QVERIFY(connector.Open());
        connector.Deliver("queued");
        connector.Close();
        QVERIFY(!connector.IsConnected());
        QByteArray data("keep");
        QVERIFY(!connector.Read(data));
        QVERIFY(connector.Open());
        QVERIFY(ReadAll(connector).isEmpty());
    }

    void deliveredQueueKeepsTheNewest()
    {
        DeliveredConnector connector(QStringLiteral("fed"));
        QVERIFY(connector.Open());
        ConnectorTest::LogCapture log;
        const int total = int(UdpConnector::nMaxQueuedDatagrams) + 2;
        for (int i = 0; i < total; ++i)
            connector.Deliver(QByteArray::number(i));
        // The first drop of an overflow is logged, and what it lost once the reader has caught up.
        QCOMPARE(
            log.Count({QStringLiteral("UDP connector queue full, oldest datagram dropped"), QStringLiteral("fed")}), 1);
        QCOMPARE(connector.GetDroppedDatagramCount(), quint64(2));
        const QList<QByteArray> all = ReadAll(connector);
        QCOMPARE(all.size(), int(UdpConnector::nMaxQueuedDatagrams));
        QCOMPARE(all.first(), QByteArray("2"));
        QCOMPARE(all.last(), QByteArray::number(total - 1));
        QCOMPARE(log.Count({QStringLiteral("UDP connector caught up after its queue overflowed"),
                            QStringLiteral("2 datagrams dropped"), QStringLiteral("fed")}),
                 1);
    }

    // The listener's datagrams go through the same bound: a reader that does not keep up loses the
    // oldest, counted and logged, and hears the newest.
    void listenerQueueKeepsTheNewest()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = kBasePort + 12;
        auto pConnector = MakeListener(QStringLiteral("slow"), QStringLiteral("127.0.0.1"), port);
        QVERIFY(pConnector->Init());
        ConnectorTest::LogCapture log;
        QSignalSpy incoming(pConnector.data(), &Connector::IncomingData);

        // Nobody reads while they come; sent in small groups so that the socket buffer never fills.
        QUdpSocket sender;
        const int total = int(UdpConnector::nMaxQueuedDatagrams) + 44;
        for (int i = 0; i < total; ++i) {
            sender.writeDatagram(QByteArray::number(i), QHostAddress::LocalHost, port);
            if (i % 8 == 7)
                QVERIFY(ConnectorTest::WaitFor([&]() { return incoming.count() > i / 8; }));
        }
        QVERIFY(ConnectorTest::WaitFor([&]() { return pConnector->GetDroppedDatagramCount() == 44; }));
        QCOMPARE(
            log.Count({QStringLiteral("UDP connector queue full, oldest datagram dropped"), QStringLiteral("slow")}),
            1);
        const QList<QByteArray> all = ReadAll(*pConnector);
        QCOMPARE(all.size(), int(UdpConnector::nMaxQueuedDatagrams));
        QCOMPARE(all.first(), QByteArray("44"));
        QCOMPARE(all.last(), QByteArray::number(total - 1));
        QVERIFY(log.Contains({QStringLiteral("UDP connector caught up after its queue overflowed"),
                              QStringLiteral("44 datagrams dropped")}));
    }

    void emptyListenIpBindsAnyAddressAndLowPortBits()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pConnector = MakeListener(QStringLiteral("any"), QVariant(), 70000);
        QVERIFY(pConnector->Init());
        QVERIFY(pConnector->IsConnected());

        // 70000 keeps its low 16 bits: 4464; the any-address takes loop-back and veth traffic.
        QVERIFY(SendTo(QHostAddress::LocalHost, 4464, "lo"));
        QVERIFY(SendTo(QHostAddress(QStringLiteral("10.213.0.2")), 4464, "veth"));
        const QList<QByteArray> received = Collect(*pConnector, 2);
        QCOMPARE(received.size(), 2);
        QVERIFY(received.contains("lo"));
        QVERIFY(received.contains("veth"));
        pConnector->Close();
        QVERIFY(!pConnector->IsConnected());
    }

    void listenIpLimitsTheListener()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pConnector = MakeListener(QStringLiteral("lo"), QStringLiteral("127.0.0.1"), kBasePort + 1);
        QVERIFY(pConnector->Init());
        QVERIFY(SendTo(QHostAddress(QStringLiteral("10.213.0.2")), kBasePort + 1, "veth"));
        QVERIFY(SendTo(QHostAddress::LocalHost, kBasePort + 1, "lo"));
        const QList<QByteArray> received = Collect(*pConnector, 1);
        QCOMPARE(received, QList<QByteArray>{"lo"});
    }

    void listenInterfaceLimitsTheListener()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pConnector = MakeListener(QStringLiteral("veth1"), QVariant(), kBasePort + 13);
        pConnector->SetValues({{Item::sListenNetworkInterface, QStringLiteral("sv-veth1")}});
        QVERIFY(pConnector->Init());
        // The interface's own address counts as the interface's, the loop-back's and the other veth's
        // do not. Both veth ends live in this namespace, so a broadcast is heard through the copy that
        // its sending interface loops back: the one sent from sv-veth1's address counts, the one from
        // sv-veth0's does not.
        QVERIFY(SendTo(QHostAddress::LocalHost, kBasePort + 13, "lo"));
        QVERIFY(SendTo(QHostAddress(QStringLiteral("10.213.0.1")), kBasePort + 13, "veth0"));
        QVERIFY(SendTo(QHostAddress(QStringLiteral("10.213.0.2")), kBasePort + 13, "veth1"));
        for (const char *pAddress : {"10.213.0.1", "10.213.0.2"}) {
            QUdpSocket sender;
            QVERIFY(sender.bind(QHostAddress(QString::fromLatin1(pAddress)), 0));
            const QByteArray data = QByteArray("broadcast from ") + pAddress;
            QCOMPARE(sender.writeDatagram(data, QHostAddress::Broadcast, kBasePort + 13), data.size());
        }
        QList<QByteArray> received = Collect(*pConnector, 2);
        std::sort(received.begin(), received.end());
        QCOMPARE(received, QList<QByteArray>({"broadcast from 10.213.0.2", "veth1"}));
    }

    void listenInterfaceFailureIsReported()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        ConnectorTest::LogCapture log;
        auto pConnector = MakeListener(QStringLiteral("nowhere"), QVariant(), kBasePort + 14);
        pConnector->SetValues({{Item::sListenNetworkInterface, QStringLiteral("sv-nosuch")}});
        QVERIFY(!pConnector->Init());
        QVERIFY(!pConnector->IsConnected());
        QVERIFY(log.Contains({QStringLiteral("Failed to hold listener socket of UDP connector to its interface"),
                              QStringLiteral("sv-nosuch"), QStringLiteral("nowhere")}));
    }

    void bindFailureIsReported()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        ConnectorTest::LogCapture log;
        auto pConnector = MakeListener(QStringLiteral("bad"), QStringLiteral("10.213.0.99"), kBasePort + 2);
        QVERIFY(!pConnector->Init());
        QVERIFY(!pConnector->IsConnected());
        QVERIFY(log.Contains({QStringLiteral("Failed to bound listener socket of UDP connector"),
                              QStringLiteral("10.213.0.99"), QString::number(kBasePort + 2), QStringLiteral("bad")}));
    }

    void everyPendingDatagramIsRead()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pConnector = MakeListener(QStringLiteral("many"), QStringLiteral("127.0.0.1"), kBasePort + 3);
        QVERIFY(pConnector->Init());

        // Sent in one go, so that they are all pending at the first notification.
        QUdpSocket sender;
        const QList<QByteArray> sent{"first", QByteArray(1200, 'b'), "", "third", QByteArray(1, '\0')};
        for (const QByteArray &datagram : sent)
            QCOMPARE(sender.writeDatagram(datagram, QHostAddress::LocalHost, kBasePort + 3), qint64(datagram.size()));

        QList<QByteArray> received;
        int reads = 0;
        connect(pConnector.data(), &Connector::IncomingData, this, [&]() {
            QByteArray data("stale");
            QVERIFY(pConnector->Read(data));
            ++reads;
            received.append(data);
        });
        ConnectorTest::WaitFor([&]() { return received.size() >= sent.size(); });
        ConnectorTest::Spin(100);
        // The empty datagram reads as an empty buffer, like "nothing pending"; all others are intact.
        QList<QByteArray> nonEmpty;
        for (const QByteArray &data : qAsConst(received)) {
            if (!data.isEmpty())
                nonEmpty.append(data);
        }
        QCOMPARE(nonEmpty, (QList<QByteArray>{"first", QByteArray(1200, 'b'), "third", QByteArray(1, '\0')}));
        QVERIFY(reads >= sent.size());
    }

    // A burst fills the socket faster than the reader takes it; the connector must keep hearing
    // afterwards, whatever part of the burst the queues dropped.
    void datagramsAfterABurstArrive_data()
    {
        QTest::addColumn<int>("burst");
        QTest::newRow("2") << 2;
        QTest::newRow("10") << 10;
        QTest::newRow("10000") << 10000;
    }
    void datagramsAfterABurstArrive()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        QFETCH(int, burst);
        const quint16 port = kBasePort + 11;
        auto pConnector = MakeListener(QStringLiteral("burst"), QStringLiteral("127.0.0.1"), port);
        QVERIFY(pConnector->Init());

        // One read per signal, as the devices read.
        QList<QByteArray> received;
        connect(pConnector.data(), &Connector::IncomingData, this, [&]() {
            QByteArray data;
            if (pConnector->Read(data) && !data.isEmpty())
                received.append(data);
        });

        QUdpSocket sender;
        for (int i = 0; i < burst; ++i)
            sender.writeDatagram(QByteArray("burst ") + QByteArray::number(i), QHostAddress::LocalHost, port);
        // Until the burst has settled: nothing more for a while.
        qsizetype settled = -1;
        ConnectorTest::WaitFor(
            [&]() {
                if (received.size() == settled)
                    return true;
                settled = received.size();
                ConnectorTest::Spin(200);
                return false;
            },
            20000);
        QVERIFY(received.size() > 0);

        const QList<QByteArray> after{"after 1", "after 2", "after 3"};
        for (const QByteArray &datagram : after) {
            QCOMPARE(sender.writeDatagram(datagram, QHostAddress::LocalHost, port), qint64(datagram.size()));
            // One at a time, so that none of them can be lost to a full socket buffer.
            QVERIFY2(ConnectorTest::WaitFor([&]() { return received.contains(datagram); }), datagram.constData());
        }
        QVERIFY(pConnector->IsConnected());
    }

    void readWithNothingPendingIsEmpty()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pConnector = MakeListener(QStringLiteral("idle"), QStringLiteral("127.0.0.1"), kBasePort + 4);
        QVERIFY(pConnector->Init());
        QByteArray buffer("keep");
        QVERIFY(pConnector->Read(buffer));
        QVERIFY(buffer.isEmpty());
    }

    void rebindSignalsOnce()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pConnector = MakeListener(QStringLiteral("rebind"), QStringLiteral("127.0.0.1"), kBasePort + 5);
        QVERIFY(pConnector->Open());
        QVERIFY(pConnector->Open()); // bound already: no rebind
        QVERIFY(pConnector->SetListener());
        QSignalSpy spy(pConnector.data(), &Connector::IncomingData);
        QVERIFY(SendTo(QHostAddress::LocalHost, kBasePort + 5, "one"));
        QVERIFY(spy.wait(2000));
        ConnectorTest::Spin(100);
        QCOMPARE(spy.count(), 1);

        QByteArray data;
        QVERIFY(pConnector->Read(data));
        QCOMPARE(data, QByteArray("one"));

        pConnector->Close();
        QVERIFY(!pConnector->IsConnected());
        QVERIFY(pConnector->Open());
        spy.clear();
        QVERIFY(SendTo(QHostAddress::LocalHost, kBasePort + 5, "two"));
        QVERIFY(spy.wait(2000));
        ConnectorTest::Spin(100);
        QCOMPARE(spy.count(), 1);
    }

    void invalidGroupKeepsListenerBound()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        ConnectorTest::LogCapture log;
        auto pConnector = MakeListener(QStringLiteral("nogroup"), QStringLiteral("127.0.0.1"), kBasePort + 6,
                                       QStringLiteral("nonsense"));
        QVERIFY(!pConnector->Init());
        QVERIFY(log.Contains({QStringLiteral("Invalid multicast group"), QStringLiteral("nonsense")}));
        QVERIFY(pConnector->IsConnected());
        QSignalSpy spy(pConnector.data(), &Connector::IncomingData);
        QVERIFY(SendTo(QHostAddress::LocalHost, kBasePort + 6, "still"));
        QVERIFY(spy.wait(2000));
    }

    void multicastJoinAndReceive()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const QString group = QStringLiteral("239.255.41.7");
        const quint16 port = kBasePort + 7;
        auto pConnector = MakeListener(QStringLiteral("mc"), QVariant(), port, group);
        ConnectorTest::LogCapture log;
        QVERIFY(pConnector->Init());
        QVERIFY(!log.Contains({QStringLiteral("Failed to join UDP connector into multicast group")}));

        // A datagram to the group, sent out of each veth end, reaches the joined listener.
        for (const QString &name : {QStringLiteral("sv-veth0"), QStringLiteral("sv-veth1")}) {
            QUdpSocket sender;
            QVERIFY(sender.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
            sender.setMulticastInterface(Interface(name));
            const QByteArray payload = name.toLatin1();
            QCOMPARE(sender.writeDatagram(payload, QHostAddress(group), port), qint64(payload.size()));
            const QList<QByteArray> received = Collect(*pConnector, 1);
            QVERIFY2(received.contains(payload), qPrintable(name));
        }

        // Leaving the group on Close: the datagram no longer arrives once bound again without it.
        pConnector->Close();
        pConnector->SetValues({{Item::sMulticastGroup, QString()}});
        QVERIFY(pConnector->Open());
        QUdpSocket sender;
        QVERIFY(sender.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
        sender.setMulticastInterface(Interface(QStringLiteral("sv-veth0")));
        sender.writeDatagram("late", QHostAddress(group), port);
        QVERIFY(!Collect(*pConnector, 1, 500).contains("late"));
    }

    void writeResult_data()
    {
        QTest::addColumn<QString>("senderInterface");
        QTest::addColumn<QString>("senderIp");
        QTest::addColumn<bool>("result");
        // The source addresses of the copies that arrive, sorted: one copy per interface used.
        QTest::addColumn<QStringList>("senders");
        QTest::newRow("every interface") << QString() << QString() << true
                                         << QStringList{QStringLiteral("10.213.0.1"), QStringLiteral("10.213.0.2")};
        QTest::newRow("one interface") << QStringLiteral("sv-veth1") << QString() << true
                                       << QStringList{QStringLiteral("10.213.0.2")};
        QTest::newRow("no such interface") << QStringLiteral("nowhere0") << QString() << false << QStringList();
        QTest::newRow("sender address not local")
            << QString() << QStringLiteral("10.213.0.99") << false << QStringList();
    }
    void writeResult()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        QFETCH(QString, senderInterface);
        QFETCH(QString, senderIp);
        QFETCH(bool, result);
        QFETCH(QStringList, senders);

        const quint16 port = kBasePort + 9;
        QUdpSocket peer;
        QVERIFY(BindGroupPeer(peer, port));

        UdpConnector connector(QStringLiteral("writer"));
        connector.SetValues({{Item::sHasListener, true},
                             {Item::sListenIp, QStringLiteral("127.0.0.1")},
                             {Item::sListenPort, port + 100},
                             {Item::sSenderNetworkInterface, senderInterface},
                             {Item::sSenderIp, senderIp},
                             {Item::sDestinationIp, kWriteGroup},
                             {Item::sDestinationPort, port}});
        QVERIFY(connector.Open());
        ConnectorTest::LogCapture log;
        QCOMPARE(connector.Write("payload"), result);
        if (!senderIp.isEmpty())
            QVERIFY(log.Contains({QStringLiteral("Failed to bound sender socket of UDP connector"), senderIp}));

        QCOMPARE(PayloadSenders(peer, senders.size(), senders.isEmpty() ? 300 : 2000), senders);
    }

    // The sender talks to equipment on the interface's own network: a proxy the application has set
    // for its other traffic is not used for it.
    void writeGoesPastTheApplicationProxy()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = kBasePort + 20;
        QUdpSocket peer;
        QVERIFY(BindGroupPeer(peer, port));

        UdpConnector connector(QStringLiteral("writer"));
        connector.SetValues({{Item::sHasListener, true},
                             {Item::sListenIp, QStringLiteral("127.0.0.1")},
                             {Item::sListenPort, port + 100},
                             {Item::sDestinationIp, kWriteGroup},
                             {Item::sDestinationPort, port}});
        QVERIFY(connector.Open());

        const QNetworkProxy previous = QNetworkProxy::applicationProxy();
        const auto restore = qScopeGuard([&previous]() { QNetworkProxy::setApplicationProxy(previous); });
        // Nothing listens there: a socket that went through it could not even bind.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), kBasePort + 21));
        ConnectorTest::LogCapture log;
        QVERIFY(connector.Write("payload"));
        QVERIFY(!log.Contains({QStringLiteral("Failed to bound sender socket of UDP connector")}));

        QCOMPARE(PayloadSenders(peer, 2, 2000),
                 (QStringList{QStringLiteral("10.213.0.1"), QStringLiteral("10.213.0.2")}));
    }

    // With an ephemeral sender port, each interface's socket is bound once and used for the next
    // writes too; Close lets it go.
    void ephemeralSendersAreKept()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = kBasePort + 30;
        QUdpSocket peer;
        QVERIFY(BindGroupPeer(peer, port));
        const auto pConnector = MakeGroupWriter(port, 0);
        QVERIFY(pConnector->Open());

        for (int n = 0; n < 3; ++n)
            QVERIFY(pConnector->Write("payload"));
        const QMultiMap<QString, quint16> ports = PayloadSourcePorts(peer, 6, 2000);
        QCOMPARE(ports.uniqueKeys(), (QStringList{QStringLiteral("10.213.0.1"), QStringLiteral("10.213.0.2")}));
        for (const QString &sender : ports.uniqueKeys()) {
            const QList<quint16> senderPorts = ports.values(sender);
            QCOMPARE(senderPorts.size(), 3);
            QVERIFY2(std::all_of(senderPorts.cbegin(), senderPorts.cend(),
                                 [&](quint16 p) { return p == senderPorts.first() && p != 0; }),
                     qPrintable(sender));
            QVERIFY(!PortFree(sender, senderPorts.first()));
        }

        pConnector->Close();
        for (const QString &sender : ports.uniqueKeys())
            QVERIFY2(PortFree(sender, ports.value(sender)), qPrintable(sender));

        // Sockets that no write used for a while go by themselves.
        QVERIFY(pConnector->Open());
        QVERIFY(pConnector->Write("payload"));
        const QMultiMap<QString, quint16> again = PayloadSourcePorts(peer, 2, 2000);
        QCOMPARE(again.size(), 2);
        for (auto it = again.cbegin(); it != again.cend(); ++it)
            QVERIFY(!PortFree(it.key(), it.value()));
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(again.keyValueBegin(), again.keyValueEnd(),
                                             [](const auto &entry) { return PortFree(entry.first, entry.second); }),
                                 UdpConnector::s_nKeptSenderIdleMs + 3000);
    }

    // A fixed sender port is held only while a datagram goes out, so that a listener on it hears the
    // replies.
    void fixedSenderPortIsReleased()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = kBasePort + 31;
        const quint16 senderPort = kBasePort + 32;
        QUdpSocket peer;
        QVERIFY(BindGroupPeer(peer, port));
        const auto pConnector = MakeGroupWriter(port, senderPort);
        QVERIFY(pConnector->Open());

        for (int n = 0; n < 2; ++n) {
            QVERIFY(pConnector->Write("payload"));
            QVERIFY(PortFree(QStringLiteral("10.213.0.1"), senderPort));
            QVERIFY(PortFree(QStringLiteral("10.213.0.2"), senderPort));
        }
        const QMultiMap<QString, quint16> ports = PayloadSourcePorts(peer, 4, 2000);
        QCOMPARE(ports.size(), 4);
        for (quint16 p : ports)
            QCOMPARE(p, senderPort);
    }

    // A write that fails drops the kept socket; the next write binds a new one and reaches every
    // interface again.
    void failedWriteRecovers()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = kBasePort + 33;
        QUdpSocket peer;
        QVERIFY(BindGroupPeer(peer, port));
        const auto pConnector = MakeGroupWriter(port, 0);
        QVERIFY(pConnector->Open());
        QVERIFY(pConnector->Write("payload"));
        const QMultiMap<QString, quint16> before = PayloadSourcePorts(peer, 2, 2000);
        QCOMPARE(before.size(), 2);

        {
            ConnectorTest::LogCapture log;
            // Larger than any UDP datagram: refused on every interface.
            QVERIFY(!pConnector->Write(QByteArray(70000, 'x')));
            QVERIFY(log.Contains({QStringLiteral("Incomplete write to UDP connector")}));
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(PortFree(it.key(), it.value()), qPrintable(it.key()));

        QVERIFY(pConnector->Write("payload"));
        const QMultiMap<QString, quint16> after = PayloadSourcePorts(peer, 2, 2000);
        QCOMPARE(after.uniqueKeys(), before.uniqueKeys());
    }

    // A connector that wrote on the thread that made it (kept sockets, idle timer running) and is
    // moved, as a device loaded on a pool thread is, then written through on its new thread before
    // that thread ran any event: once closed, neither it nor any child has a timer registered
    // (Qt's queued registration of a moved running timer used to come after the restart and stay
    // behind, to fire on the timer after its deletion).
    void movedWhileItsSendersAreKeptLeavesNoTimerBehind()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = kBasePort + 35;
        QUdpSocket peer;
        QVERIFY(BindGroupPeer(peer, port));
        QSharedPointer<UdpConnector> pConnector;
        bool fWritten = false;
        QThread *pHere = QThread::currentThread();
        QThreadPool pool;
        pool.start([&]() {
            pConnector = MakeGroupWriter(port, 0);
            fWritten = pConnector->Open() && pConnector->Write("payload");
            pConnector->moveToThread(pHere);
        });
        pool.waitForDone();
        QVERIFY(fWritten);
        QCOMPARE(pConnector->thread(), pHere);
        QVERIFY(pConnector->Write("payload"));
        QCOMPARE(PayloadSourcePorts(peer, 4, 2000).size(), 4);
        // What the move queued for this thread runs now.
        QCoreApplication::sendPostedEvents();

        pConnector->Close();
        QAbstractEventDispatcher *pDispatcher = QAbstractEventDispatcher::instance();
        QList<QObject *> objects = pConnector->findChildren<QObject *>();
        objects.prepend(pConnector.data());
        for (QObject *pObject : std::as_const(objects))
            QVERIFY2(pDispatcher->registeredTimers(pObject).isEmpty(), pObject->metaObject()->className());
    }

    // An interface that leaves the list takes its kept socket with it; one that comes back gets a
    // new one.
    void interfaceListChangeDropsSenders()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const auto restore = qScopeGuard([]() { NetworkInterfaceList::SetProvider({}); });
        bool fBoth = true;
        NetworkInterfaceList::SetProvider([&fBoth]() {
            NetworkInterfaceList::List_t list{Interface(QStringLiteral("sv-veth0"))};
            if (fBoth)
                list.append(Interface(QStringLiteral("sv-veth1")));
            return list;
        });
        const quint16 port = kBasePort + 34;
        QUdpSocket peer;
        QVERIFY(BindGroupPeer(peer, port));
        const auto pConnector = MakeGroupWriter(port, 0);
        QVERIFY(pConnector->Open());
        QVERIFY(pConnector->Write("payload"));
        const QMultiMap<QString, quint16> both = PayloadSourcePorts(peer, 2, 2000);
        QCOMPARE(both.uniqueKeys(), (QStringList{QStringLiteral("10.213.0.1"), QStringLiteral("10.213.0.2")}));

        fBoth = false;
        // Replacing the provider forgets the last listing.
        NetworkInterfaceList::SetProvider(
            []() { return NetworkInterfaceList::List_t{Interface(QStringLiteral("sv-veth0"))}; });
        QVERIFY(pConnector->Write("payload"));
        const QMultiMap<QString, quint16> one = PayloadSourcePorts(peer, 1, 2000);
        QCOMPARE(one.uniqueKeys(), QStringList{QStringLiteral("10.213.0.1")});
        QCOMPARE(one.value(QStringLiteral("10.213.0.1")), both.value(QStringLiteral("10.213.0.1")));
        QVERIFY(PortFree(QStringLiteral("10.213.0.2"), both.value(QStringLiteral("10.213.0.2"))));
        QVERIFY(!PortFree(QStringLiteral("10.213.0.1"), both.value(QStringLiteral("10.213.0.1"))));

        NetworkInterfaceList::SetProvider({});
        QVERIFY(pConnector->Write("payload"));
        QCOMPARE(PayloadSourcePorts(peer, 2, 2000).uniqueKeys(),
                 (QStringList{QStringLiteral("10.213.0.1"), QStringLiteral("10.213.0.2")}));
    }
};

QTEST_GUILESS_MAIN(TestUdpConnector)
#include "tst_udp_connector.moc"
