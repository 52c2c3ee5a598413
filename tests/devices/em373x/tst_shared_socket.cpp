#include "devices/em373x/UdpConnector.h"

#include "core/ThreadHandOff.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/WireTestData.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using namespace Orvo;
using ConnectorTest::WaitFor;
using TestSupport::ExpectLog;
using Item = Em373x::UdpConnector::Attributes::Item;

// Binds the receivers' fixed port 8138 (ctest RESOURCE_LOCK port_8138) inside the private test
// network, where 10.213.0.1 and 10.213.0.2 play the receivers' addresses.
namespace {

const QString kFirst = QStringLiteral("10.213.0.2");
const QString kSecond = QStringLiteral("10.213.0.1");

QSharedPointer<Em373x::UdpConnector> MakeConnector(const QString &sListenIp, bool fHasListener = true)
{
    auto pConnector = QSharedPointer<Em373x::UdpConnector>::create(sListenIp + QStringLiteral("::5353"));
    pConnector->SetValues({{Item::sHasListener, fHasListener}, {Item::sListenIp, sListenIp}});
    return pConnector;
}

// A receiver's socket on one address, sending to the shared port.
class Sender
{
public:
    explicit Sender(const QString &sAddress)
    {
        if (!m_socket.bind(QHostAddress(sAddress), 0))
            qWarning("sender bind failed: %s", qPrintable(m_socket.errorString()));
    }
    void Send(const QByteArray &data)
    {
        QCOMPARE(m_socket.writeDatagram(data, QHostAddress(kSecond), Em373x::UdpConnector::GetSharedSocketPort()),
                 data.size());
    }

private:
    QUdpSocket m_socket;
};

// Everything a connector hands out through Read, as its device takes it.
class Reader
{
public:
    explicit Reader(Em373x::UdpConnector &connector)
    {
        QObject::connect(&connector, &Connector::IncomingData, &m_context, [this, &connector]() {
            QByteArray data;
            while (connector.Read(data) && !data.isEmpty())
                received.append(data);
        });
    }
    QList<QByteArray> received;

private:
    QObject m_context;
};

} // namespace

class TestEm373xSharedSocket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!ConnectorTest::InNetworkNamespace())
            QSKIP("needs the private test network (scripts/netns-run)");
    }

    // Runs first: the shared socket is not bound yet in this process.
    void initBeforeTheSocketIsBound()
    {
        QVERIFY(!Em373x::UdpConnector::IsSharedSocketBound());
        QCOMPARE(Em373x::UdpConnector::GetSharedSocketPort(), quint16(0));
        const auto pConnector = MakeConnector(kFirst);
        ExpectLog(QtWarningMsg,
                  QStringLiteral("Failed to initialize EM373x UDP connector: shared UDP socket is not bound yet"));
        QVERIFY(!pConnector->Init());
        QVERIFY(!pConnector->IsConnected());
        QVERIFY(!pConnector->Write(QByteArrayLiteral("x")));
        QVERIFY(Em373x::UdpConnector::GetRegisteredConnectors(kFirst).isEmpty());
    }

    void bindOnceOnly()
    {
        Em373x::UdpConnector::InitSharedSocket(thread(), 8138);
        QVERIFY(Em373x::UdpConnector::IsSharedSocketBound());
        QCOMPARE(Em373x::UdpConnector::GetSharedSocketPort(), quint16(8138));

        TestSupport::MessageCatcher catcher;
        Em373x::UdpConnector::InitSharedSocket(thread(), 8138);
        Em373x::UdpConnector::InitSharedSocket(thread(), 8139);
        QCOMPARE(catcher.Warnings().size(), 2);
        QVERIFY(catcher.Warnings().at(0).endsWith(QStringLiteral("Shared EM373x UDP Socket is already bound\"")));
        QVERIFY(catcher.Warnings().at(1).contains(
            QStringLiteral("Shared EM373x UDP Socket is already bound to a different port - 8138 - 8139")));
        QCOMPARE(Em373x::UdpConnector::GetSharedSocketPort(), quint16(8138));
    }

    void connectedOnceTheSocketIsBound()
    {
        // Registered or not, with or without "hasListener".
        QVERIFY(MakeConnector(kFirst)->IsConnected());
        QVERIFY(MakeConnector(kFirst, false)->IsConnected());
        const auto pQuiet = MakeConnector(kFirst, false);
        QVERIFY(pQuiet->Init());
        QVERIFY(Em373x::UdpConnector::GetRegisteredConnectors(kFirst).isEmpty());
    }

    void conversionKeepsTheReceiverItems()
    {
        const auto pSource = MakeConnector(kFirst);
        pSource->SetValues({{Item::sDeviceId, QStringLiteral("a0b1c2")}, {Item::sDestinationPort, 40000}});
        TestSupport::MessageCatcher catcher;
        Em373x::UdpConnector copy(pSource.staticCast<Connector>());
        QCOMPARE(copy.GetId(), pSource->GetId());
        QCOMPARE(copy.GetValue(Item::sDeviceId).toString(), QStringLiteral("a0b1c2"));
        QCOMPARE(copy.GetValue(Item::sDestinationPort).toUInt(), 40000u);
        QVERIFY(copy.GetAttributes()->IsProperty(Item::sMacAddress));
        QCOMPARE(catcher.Count(), 0);
        QVERIFY(Em373x::UdpConnector::GetRegisteredConnectors(kFirst).isEmpty());
    }

    void registeringTwiceLeavesOneEntry()
    {
        const auto pConnector = MakeConnector(kFirst);
        QVERIFY(pConnector->Init());
        pConnector->RegisterOntoMap();
        QCOMPARE(Em373x::UdpConnector::GetRegisteredConnectors(kFirst),
                 QList<Em373x::UdpConnector *>{pConnector.data()});
        pConnector->Close();
        QVERIFY(Em373x::UdpConnector::GetRegisteredConnectors(kFirst).isEmpty());
    }

    void datagramsReachTheConnectorsOfTheirSender()
    {
        const auto pFirstA = MakeConnector(kFirst);
        const auto pFirstB = MakeConnector(kFirst);
        const auto pSecond = MakeConnector(kSecond);
        for (const auto &pConnector : {pFirstA, pFirstB, pSecond})
            QVERIFY(pConnector->Init());
        QSignalSpy firstA(pFirstA.data(), &Em373x::UdpConnector::IncomingSharedData);
        QSignalSpy firstB(pFirstB.data(), &Em373x::UdpConnector::IncomingSharedData);
        QSignalSpy second(pSecond.data(), &Em373x::UdpConnector::IncomingSharedData);
        Reader readerA(*pFirstA);
        Reader readerSecond(*pSecond);

        Sender fromFirst(kFirst);
        Sender fromSecond(kSecond);
        Sender fromNobody(QStringLiteral("127.0.0.1"));
        fromNobody.Send("unknown sender");
        fromFirst.Send("to the first");
        fromSecond.Send("to the second");
        fromFirst.Send("to the first again");

        QVERIFY(WaitFor([&]() { return firstA.count() == 2 && firstB.count() == 2 && second.count() == 1; }));
        ConnectorTest::Spin(100);
        QCOMPARE(firstA.count(), 2);
        QCOMPARE(firstB.count(), 2);
        QCOMPARE(second.count(), 1);
        QCOMPARE(firstA.at(0).at(0).toByteArray(), QByteArray("to the first"));
        QCOMPARE(firstB.at(1).at(0).toByteArray(), QByteArray("to the first again"));
        QCOMPARE(second.at(0).at(0).toByteArray(), QByteArray("to the second"));
        QCOMPARE(readerA.received, (QList<QByteArray>{"to the first", "to the first again"}));
        QCOMPARE(readerSecond.received, QList<QByteArray>{"to the second"});
    }

    // More receivers than the socket keeps sender texts for, sending in turn: every datagram still
    // reaches the connectors of its own sender only.
    void datagramsOfManySendersInTurnReachTheirConnectors()
    {
        constexpr int nSenders = 40;
        QList<QSharedPointer<Em373x::UdpConnector>> connectors;
        std::vector<std::unique_ptr<Reader>> readers;
        std::vector<std::unique_ptr<Sender>> senders;
        for (int n = 0; n < nSenders; ++n) {
            const QString sAddress = QStringLiteral("127.0.0.%1").arg(10 + n);
            connectors.append(MakeConnector(sAddress));
            QVERIFY(connectors.last()->Init());
            readers.push_back(std::make_unique<Reader>(*connectors.last()));
            senders.push_back(std::make_unique<Sender>(sAddress));
        }
        for (const char *round : {"a", "b", "c"}) {
            for (int n = 0; n < nSenders; ++n)
                senders.at(n)->Send(QByteArray::number(n) + round);
        }
        QVERIFY(WaitFor([&]() {
            return std::all_of(readers.cbegin(), readers.cend(),
                               [](const std::unique_ptr<Reader> &pReader) { return pReader->received.size() >= 3; });
        }));
        ConnectorTest::Spin(100);
        for (int n = 0; n < nSenders; ++n) {
            const QByteArray number = QByteArray::number(n);
            QCOMPARE(readers.at(n)->received, (QList<QByteArray>{number + "a", number + "b", number + "c"}));
        }
    }

    void everyPendingDatagramIsRead()
    {
        const auto pConnector = MakeConnector(kFirst);
        QVERIFY(pConnector->Init());
        Reader reader(*pConnector);
        Sender sender(kFirst);
        // All of them wait in the socket before the event loop runs again.
        constexpr int nDatagrams = 150;
        for (int i = 0; i < nDatagrams; ++i)
            sender.Send(QByteArray::number(i));
        QVERIFY(WaitFor([&]() { return reader.received.size() >= nDatagrams; }));
        for (int i = 0; i < nDatagrams; ++i)
            QCOMPARE(reader.received.at(i), QByteArray::number(i));
        // The socket still hears what comes after the burst.
        sender.Send("after");
        QVERIFY(WaitFor([&]() { return reader.received.size() == nDatagrams + 1; }));
    }

    // A burst larger than one notification's reading, up to far more than the socket's buffer holds:
    // whatever the queues and the system dropped, the socket keeps hearing afterwards.
    void theSocketHearsAfterABurst_data()
    {
        QTest::addColumn<int>("burst");
        QTest::newRow("257") << 257;
        QTest::newRow("600") << 600;
        QTest::newRow("10000") << 10000;
    }
    void theSocketHearsAfterABurst()
    {
        QFETCH(int, burst);
        const auto pConnector = MakeConnector(kFirst);
        QVERIFY(pConnector->Init());
        // One read per signal, as the device reads.
        QList<QByteArray> received;
        connect(pConnector.data(), &Connector::IncomingData, this, [&]() {
            QByteArray data;
            if (pConnector->Read(data) && !data.isEmpty())
                received.append(data);
        });
        Sender sender(kFirst);
        // Whether the socket goes deaf depends on how the reading falls between Qt's notifications:
        // a few bursts in a row.
        for (int nRound = 0; nRound < 4; ++nRound) {
            received.clear();
            // From another thread, so that datagrams arrive while the socket is being read.
            std::unique_ptr<QThread> pBurst(QThread::create([burst]() {
                Sender burstSender(kFirst);
                for (int i = 0; i < burst; ++i)
                    burstSender.Send(QByteArray("burst ") + QByteArray::number(i));
            }));
            pBurst->start();
            while (!pBurst->wait(QDeadlineTimer(5)))
                QCoreApplication::processEvents();
            // Until the burst has settled: nothing more for a while.
            qsizetype settled = -1;
            WaitFor(
                [&]() {
                    if (received.size() == settled)
                        return true;
                    settled = received.size();
                    ConnectorTest::Spin(200);
                    return false;
                },
                20000);
            QVERIFY(!received.isEmpty());
            // What the connector's queue dropped is counted, never more than was sent.
            QVERIFY(quint64(received.size()) + pConnector->GetDroppedDatagramCount() <= quint64(burst) * (nRound + 1));

            for (const QByteArray &datagram : {QByteArray("after 1"), QByteArray("after 2"), QByteArray("after 3")}) {
                sender.Send(datagram);
                // One at a time, so that none of them can be lost to a full socket buffer.
                QVERIFY2(WaitFor([&]() { return received.contains(datagram); }), datagram.constData());
            }
        }
    }

    void nothingAfterClose()
    {
        const auto pConnector = MakeConnector(kFirst);
        QVERIFY(pConnector->Init());
        QSignalSpy shared(pConnector.data(), &Em373x::UdpConnector::IncomingSharedData);
        QSignalSpy incoming(pConnector.data(), &Connector::IncomingData);
        Sender sender(kFirst);
        sender.Send("before");
        QVERIFY(WaitFor([&]() { return shared.count() == 1; }));
        pConnector->Close();
        pConnector->Close();
        QVERIFY(Em373x::UdpConnector::GetRegisteredConnectors(kFirst).isEmpty());
        sender.Send("after");
        ConnectorTest::Spin(200);
        QCOMPARE(shared.count(), 1);
        QCOMPARE(incoming.count(), 1);
        QVERIFY(pConnector->IsConnected());
    }

    void aDestroyedConnectorLeavesTheMap()
    {
        auto pConnector = MakeConnector(kFirst);
        QVERIFY(pConnector->Init());
        pConnector.reset();
        QVERIFY(Em373x::UdpConnector::GetRegisteredConnectors(kFirst).isEmpty());
        Sender(kFirst).Send("nobody listens");
        ConnectorTest::Spin(100);
    }

    // A delivery queued to a connector on another thread is dropped when the connector closes first.
    void queuedDeliveryAfterCloseIsDropped()
    {
        QThread worker;
        worker.start();
        auto pConnector = MakeConnector(kFirst);
        QVERIFY(pConnector->Init());
        std::atomic<int> nIncoming{0};
        QObject::connect(
            pConnector.data(), &Connector::IncomingData, pConnector.data(), [&]() { ++nIncoming; },
            Qt::DirectConnection);
        pConnector->MoveToThread(&worker);
        // The worker is held up while the datagram is queued to it; the connector closes before it
        // is let go.
        QSemaphore held;
        QSemaphore release;
        QMetaObject::invokeMethod(pConnector.data(), Utils::HandOff([&]() {
                                      held.release();
                                      release.acquire();
                                  }),
                                  Qt::QueuedConnection);
        QVERIFY(held.tryAcquire(1, 5000));
        QSignalSpy shared(pConnector.data(), &Em373x::UdpConnector::IncomingSharedData);
        Sender(kFirst).Send("late");
        QVERIFY(WaitFor([&]() { return shared.count() == 1; }));
        pConnector->UnregisterFromMap();
        release.release();
        QMetaObject::invokeMethod(pConnector.data(), Utils::HandOff([&]() {
                                      pConnector->MoveToThread(QCoreApplication::instance()->thread());
                                  }),
                                  Qt::BlockingQueuedConnection);
        QCOMPARE(nIncoming.load(), 0);
        worker.quit();
        worker.wait();
    }

    // Connectors come and go on other threads while datagrams stream in; none reaches a gone one.
    void connectorsComeAndGoWhileDatagramsArrive()
    {
        std::atomic<bool> fStop{false};
        std::atomic<int> nCycles{0};
        std::unique_ptr<QThread> pChurn(QThread::create([&]() {
            while (!fStop) {
                auto pConnector = MakeConnector(kFirst);
                pConnector->Init();
                QCoreApplication::processEvents();
                pConnector.reset();
                ++nCycles;
            }
        }));
        pChurn->start();
        // On a loaded machine the churn thread may be slow to start: let it cycle before the stream.
        QVERIFY(WaitFor([&]() { return nCycles > 0; }));
        const auto pSteady = MakeConnector(kFirst);
        QVERIFY(pSteady->Init());
        Reader reader(*pSteady);
        Sender sender(kFirst);
        constexpr int nDatagrams = 400;
        for (int i = 0; i < nDatagrams; ++i) {
            sender.Send(QByteArray::number(i));
            if (i % 50 == 49)
                QVERIFY(WaitFor([&]() { return reader.received.size() == i + 1; }));
        }
        fStop = true;
        pChurn->wait();
        QCOMPARE(reader.received.size(), nDatagrams);
        QCOMPARE(Em373x::UdpConnector::GetRegisteredConnectors(kFirst), QList<Em373x::UdpConnector *>{pSteady.data()});
    }
};

QTEST_GUILESS_MAIN(TestEm373xSharedSocket)
#include "tst_shared_socket.moc"
