/*
 * Runs a TcpSocketConnector against a real QTcpServer on loop-back and checks both ends of the
 * connection. Around each test slot, init() opens the server on a free port and cleanup() takes
 * the connection down again; Connect() ties the two ends together, leaving the server side in
 * m_pPeer for the test to write to, close or abort. The paced tests add a ReadPacer and let the
 * event loop run, since data, ticks and losses arrive as signals there. A test must call Init() on
 * the connector before it waits for the server's pending connection.
 */
#include "devices/DummyConnector.h"
#include "devices/ReadPacer.h"
#include "devices/TcpSocketConnector.h"
#include "devices/UdpConnector.h"

#include "tests/support/ConnectorTestSupport.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QtConcurrent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace Orvo;
using Item = TcpSocketConnector::Attributes::Item;

namespace {

// The values must be in place before Init(), which connects with them. The id carries the port, so
// port 5 gives "tcp-5", and log checks can search for it through GetId(). The connector comes back
// unconnected.
QSharedPointer<TcpSocketConnector> MakeConnector(const QString &sIp, int port)
{
    auto pConnector = QSharedPointer<TcpSocketConnector>::create(QStringLiteral("tcp-") + QString::number(port));
    pConnector->SetValues({{Item::sIp, sIp}, {Item::sPort, port}});
    return pConnector;
}

// A loop-back port on which nobody listens.
quint16 ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // Read before close(), because a server that is not listening reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A peer that writes a short numbered text every 2 ms from the event loop, and notes what it wrote.
class StreamingPeer
{
public:
    // The slot keeps the peer pointer and a reference to the caller's array, so both must outlive
    // the timer's run. With the timer as context, the connection goes away together with this
    // object.
    StreamingPeer(QTcpSocket *pPeer, QByteArray &sent)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [pPeer, &sent, n = 0]() mutable {
            // Fixed-width numbers make a lost, doubled or swapped chunk visible in a plain
            // comparison: n = 7 gives "00007;", six bytes.
            const QByteArray chunk = QByteArray::number(n++).rightJustified(5, '0') + ';';
            pPeer->write(chunk);
            // Hands the bytes to the system at once, so that each timer shot can reach the
            // connector as data of its own.
            pPeer->flush();
            sent.append(chunk);
        });
        m_timer.start(2);
    }
    // After this the array of sent bytes is final, which a comparison with the received ones
    // needs. Bytes already written are still on their way.
    void Stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

class TestTcpSocketConnector : public QObject
{
    Q_OBJECT

private:
    QTcpServer m_server;
    // Server side of the current connection, null while there is none. Tests that replace it
    // delete the old socket first; cleanup() deletes the last one.
    QTcpSocket *m_pPeer = nullptr;

    // Connects a new connector to the loop-back server and takes the server side of it.
    QSharedPointer<TcpSocketConnector> Connect()
    {
        auto pConnector = MakeConnector(QStringLiteral("127.0.0.1"), m_server.serverPort());
        // Init() can succeed although this thread has not accepted anything yet: the system
        // completes the handshake for a listening socket. The accept therefore follows, and each
        // failure gives a null pointer that the caller has to check.
        if (!pConnector->Init())
            return {};
        if (!m_server.waitForNewConnection(2000))
            return {};
        m_pPeer = m_server.nextPendingConnection();
        return pConnector;
    }

private Q_SLOTS:
    void init()
    {
        // Outside the network namespace the server stays closed and the slot still passes, so
        // tests that need no network, such as defaultItems(), can run. The others carry their own
        // guard.
        if (!ConnectorTest::InNetworkNamespace())
            return;
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    }
    void cleanup()
    {
        // The socket is a child of the server that handed it out, and deleting it here takes it
        // off that parent. Tests that never connected leave null, for which delete does nothing.
        delete m_pPeer;
        m_pPeer = nullptr;
        m_server.close();
        // The timeout is static and would carry over into the next test; 0 selects the fixed bound
        // again.
        TcpSocketConnector::SetConnectTimeout(0);
    }

    void defaultItems()
    {
        TcpSocketConnector connector(QStringLiteral("t"));
        QCOMPARE(connector.GetProtocol(), QStringLiteral("tcp"));
        QVERIFY(connector.GetAttributes()->IsProperty(Item::sIp));
        QVERIFY(connector.GetAttributes()->IsProperty(Item::sPort));
        QCOMPARE(connector.GetAttributes()->GetValueType(Item::sPort), AttributeItem::UnsignedInteger);
        QVERIFY(!connector.IsConnected());
        // Holds as long as no earlier test leaves a shortened timeout behind.
        QCOMPARE(TcpSocketConnector::GetConnectTimeout(), 3000);

        ConnectorTest::LogCapture log;
        QVERIFY(!connector.Write("x"));
        QByteArray buffer("keep");
        // An unconnected Read() fails and leaves the caller's array alone, unlike a connected one
        // with nothing to read, which succeeds and empties it (see connectReadWrite()).
        QVERIFY(!connector.Read(buffer));
        QCOMPARE(buffer, QByteArray("keep"));
        QVERIFY(log.Contains({QStringLiteral("[DBG] Failed to write to TCP Socket connector - t")}));
        QVERIFY(log.Contains({QStringLiteral("[WRN] Failed to read from TCP Socket connector - t")}));
    }

    // The converting constructor takes a connector of whatever kind; the refusal comes from
    // Init(). A foreign protocol and a missing protocol item are told apart by their log messages.
    void wrongProtocolIsRefused()
    {
        ConnectorTest::LogCapture log;
        auto pUdp = QSharedPointer<UdpConnector>::create(QStringLiteral("10.213.0.2::2021"));
        TcpSocketConnector fromUdp(pUdp.staticCast<Connector>());
        QVERIFY(!fromUdp.Init());
        QVERIFY(log.Contains({QStringLiteral("Invalid connector type"), QStringLiteral("10.213.0.2::2021")}));

        auto pBare = QSharedPointer<DummyConnector>::create(QStringLiteral("bare"));
        // Without this the connector would still name a protocol and take the first branch instead
        // of the "none provided" one.
        pBare->GetAttributes()->RemoveItem(ConnectorAttributes::Item::sProtocol);
        TcpSocketConnector fromBare(pBare.staticCast<Connector>());
        QVERIFY(!fromBare.Init());
        QVERIFY(log.Contains({QStringLiteral("No connector has been provided"), QStringLiteral("bare")}));
    }

    void connectReadWrite()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pConnector = Connect();
        QVERIFY(pConnector);
        QVERIFY(pConnector->IsConnected());
        QVERIFY(pConnector->GetAttributes()->thread() == thread());

        QVERIFY(pConnector->Write("hello"));
        // An empty write counts as a success and adds nothing to the stream: the peer must read
        // exactly "hello" below.
        QVERIFY(pConnector->Write(QByteArray()));
        QVERIFY(ConnectorTest::WaitFor([&]() { return m_pPeer->bytesAvailable() >= 5; }));
        QCOMPARE(m_pPeer->readAll(), QByteArray("hello"));

        QByteArray buffer("keep");
        QVERIFY(pConnector->Read(buffer));
        QVERIFY(buffer.isEmpty());

        QSignalSpy incoming(pConnector.data(), &Connector::IncomingData);
        // 5 + 3000 + 1 = 3006 bytes. The closing zero byte shows that the data is taken by length
        // and not as a terminated string.
        const QByteArray reply = QByteArray("reply") + QByteArray(3000, 'r') + QByteArray(1, '\0');
        m_pPeer->write(reply);
        m_pPeer->flush();
        QByteArray received;
        QVERIFY(ConnectorTest::ReadAtLeast([&](QByteArray &chunk) { return pConnector->Read(chunk); }, reply.size(),
                                           received));
        QCOMPARE(received, reply);
        // How many signals come depends on how TCP splits the stream, so just the lower limit is
        // fixed.
        QVERIFY(incoming.count() >= 1);
    }

    void openWhileConnectedKeepsTheSocket()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pConnector = Connect();
        QVERIFY(pConnector);
        QVERIFY(pConnector->Open());
        // A second connection would show up as a new pending one; the full 200 ms have to pass
        // without it.
        QVERIFY(!m_server.waitForNewConnection(200));
        QCOMPARE(m_pPeer->state(), QAbstractSocket::ConnectedState);
    }

    void closeReportsDisconnectedOnce()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pConnector = Connect();
        QVERIFY(pConnector);
        QSignalSpy spy(pConnector.data(), &Connector::Disconnected);
        pConnector->Close();
        // Checked without running the event loop in between: Close() raises the signal before it
        // returns.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!pConnector->IsConnected());
        pConnector->Close();
        // Gives queued socket events the chance to raise a second report before the count is
        // checked again.
        ConnectorTest::Spin(100);
        QCOMPARE(spy.count(), 1);

        // Open connects again, with the signals connected once.
        QVERIFY(pConnector->Open());
        QVERIFY(m_server.waitForNewConnection(2000));
        delete m_pPeer;
        m_pPeer = m_server.nextPendingConnection();
        QSignalSpy incoming(pConnector.data(), &Connector::IncomingData);
        m_pPeer->write("x");
        QVERIFY(incoming.wait(2000));
        ConnectorTest::Spin(100);
        // One byte cannot be split over two arrivals, so a count of 2 would mean that reopening
        // had connected the socket's signals twice.
        QCOMPARE(incoming.count(), 1);
        pConnector->Close();
        // The spy has watched since before the first Close(): one report from then and one from
        // this close.
        QCOMPARE(spy.count(), 2);
    }

    void closeWhenUnconnectedRaisesNothing()
    {
        TcpSocketConnector connector(QStringLiteral("idle"));
        QSignalSpy spy(&connector, &Connector::Disconnected);
        connector.Close();
        QCOMPARE(spy.count(), 0);
    }

    void peerLossReportedOnce_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("peer closes") << false;
        QTest::newRow("peer resets") << true;
    }
    void peerLossReportedOnce()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        QFETCH(bool, abort);
        auto pConnector = Connect();
        QVERIFY(pConnector);
        QSignalSpy spy(pConnector.data(), &Connector::Disconnected);
        if (abort)
            m_pPeer->abort();
        else
            m_pPeer->disconnectFromHost();
        QVERIFY(ConnectorTest::WaitFor([&]() { return spy.count() >= 1; }));
        // The wait above ends at the first report; this pause lets a duplicate show itself, for
        // instance from an error and a disconnect both being passed on.
        ConnectorTest::Spin(200);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!pConnector->IsConnected());
        // The loss has been reported already, so closing afterwards must stay silent.
        pConnector->Close();
        QCOMPARE(spy.count(), 1);
    }

    void refusedConnectionFailsAndRetries()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = ClosedPort();
        auto pConnector = MakeConnector(QStringLiteral("127.0.0.1"), port);
        ConnectorTest::LogCapture log;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!pConnector->Init());
        // Less than the 3000 ms connect bound, so the failure has to come from the refusal itself
        // and not from running into the timeout.
        QVERIFY(timer.elapsed() < 2000);
        QVERIFY(log.Contains({QStringLiteral("Failed to initialize TCP Socket connector"), pConnector->GetId()}));
        QVERIFY(!pConnector->IsConnected());

        QTcpServer late;
        QVERIFY(late.listen(QHostAddress::LocalHost, port));
        // The same connector object tries again after its failed Init(); no new one and no new
        // values are needed. The system completes the handshake, so the test server does not have
        // to accept.
        QVERIFY(pConnector->Open());
        QVERIFY(pConnector->IsConnected());
    }

    void unreachableHostIsBounded_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("port");
        QTest::newRow("fixed bound, small port") << 0 << 5;
        QTest::newRow("fixed bound, large port") << 0 << 60000;
        QTest::newRow("shortened") << 300 << 60000;
    }
    void unreachableHostIsBounded()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        QFETCH(int, timeoutMs);
        QFETCH(int, port);
        TcpSocketConnector::SetConnectTimeout(timeoutMs);
        // Read back instead of taken from the row, because a row value of 0 is not itself a bound.
        const int bound = TcpSocketConnector::GetConnectTimeout();

        // Nobody answers for this address on the test network.
        auto pConnector = MakeConnector(QStringLiteral("10.213.0.77"), port);
        ConnectorTest::LogCapture log;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!pConnector->Init());
        const qint64 elapsed = timer.elapsed();
        // The 750 ms are slack for scheduling: with the default bound of 3000 ms the attempt may
        // take up to 3750 ms.
        QVERIFY2(elapsed <= bound + 750, qPrintable(QString::number(elapsed)));
        QVERIFY(log.Contains({QStringLiteral("Failed to initialize TCP Socket connector")}));
        QVERIFY(!pConnector->IsConnected());
    }

    // As a device controller does: build and connect on a pool thread, then hand the connector to
    // the controller's thread, where its signals must arrive; a paced one reads on the tick there
    // (none on the pool thread, which is not the tick's).
    void initOnAWorkerThenMoveHere_data()
    {
        QTest::addColumn<bool>("paced");
        QTest::newRow("as usual") << false;
        QTest::newRow("paced") << true;
    }
    void initOnAWorkerThenMoveHere()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        QFETCH(bool, paced);
        // Made here, so that the tick belongs to the thread the connector is moved to. For the
        // unpaced row it is null, and setting a null tick leaves the connector reading as usual.
        const auto pTick = paced ? std::make_shared<ReadPacer>() : std::shared_ptr<ReadPacer>();
        QThread *pHere = QThread::currentThread();
        // Read on this thread, where the server lives; the pool thread gets a copy.
        const quint16 port = m_server.serverPort();
        QFuture<QSharedPointer<TcpSocketConnector>> future = QtConcurrent::run([pHere, port, pTick]() {
            auto pConnector = QSharedPointer<TcpSocketConnector>::create(QStringLiteral("worker"));
            pConnector->SetValues({{Item::sIp, QStringLiteral("127.0.0.1")}, {Item::sPort, port}});
            pConnector->SetPacedReading(pTick);
            if (!pConnector->Init())
                return QSharedPointer<TcpSocketConnector>();
            // Qt lets an object be pushed to another thread from its current one, not pulled, so
            // the move is the last thing the pool thread does with the connector.
            pConnector->MoveToThread(pHere);
            return pConnector;
        });
        QVERIFY(ConnectorTest::WaitFor([&]() { return future.isFinished(); }));
        auto pConnector = future.result();
        QVERIFY(pConnector);
        QCOMPARE(pConnector->thread(), pHere);
        QCOMPARE(pConnector->GetAttributes()->thread(), pHere);
        QCOMPARE(pConnector->IsPacedReading(), paced);
        // The server may have taken the connection in while events ran during the wait above.
        // Waiting for a new one would then time out, so pending ones are asked for first.
        QVERIFY(m_server.hasPendingConnections() || m_server.waitForNewConnection(2000));
        m_pPeer = m_server.nextPendingConnection();

        QSignalSpy incoming(pConnector.data(), &Connector::IncomingData);
        // Set as soon as one signal arrives while the connector is registered with the tick. In
        // the unpaced row there is no tick, so it stays false and must equal the row's value.
        bool fOnTick = false;
        connect(pConnector.data(), &Connector::IncomingData, this,
                [&]() { fOnTick = fOnTick || (pTick && pTick->GetConnectorCount() == 1); });
        m_pPeer->write("moved");
        QVERIFY(incoming.wait(2000));
        QByteArray data;
        QVERIFY(ConnectorTest::ReadAtLeast([&](QByteArray &chunk) { return pConnector->Read(chunk); }, 5, data));
        QCOMPARE(data, QByteArray("moved"));
        QCOMPARE(fOnTick, paced);
        QSignalSpy lost(pConnector.data(), &Connector::Disconnected);
        m_pPeer->abort();
        QVERIFY(lost.wait(2000));
        QCOMPARE(lost.count(), 1);
        if (pTick)
            QVERIFY(ConnectorTest::WaitFor([&]() { return !pTick->IsTicking(); }));
    }

    // Paced reading: whatever the peer sends arrives whole and in order, over several ticks, in one
    // burst, with a reply to a write, or just before the peer closes; a loss comes after the bytes.
    void pacedReadingLosesNothing_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<bool>("peerCloses");
        QTest::addColumn<bool>("reply");
        // The reader reads every time into the same array, as a gateway does.
        QTest::addColumn<bool>("keptArray");
        QList<QByteArray> small;
        for (int n = 0; n < 40; ++n)
            small.append(QByteArray::number(n).rightJustified(4, '0') + ';');
        QList<QByteArray> stream;
        for (int n = 0; n < 300; ++n)
            stream.append(QByteArray::number(n).rightJustified(5, '0') + QByteArray(n % 97, 's') + ';');
        QTest::newRow("split across ticks") << small << 4 << false << false << false;
        QTest::newRow("burst larger than a slice")
            << QList<QByteArray>{QByteArray(3 * 1024 * 1024, 'b') + "end"} << 0 << false << false << false;
        QTest::newRow("lost while paused") << small << 1 << true << false << false;
        QTest::newRow("one byte, then the peer closes") << QList<QByteArray>{"z"} << 0 << true << false << false;
        QTest::newRow("reply to a command") << QList<QByteArray>{"pong"} << 0 << false << true << false;
        QTest::newRow("a stream over many ticks into one array") << stream << 1 << false << false << true;
        QTest::newRow("a burst into one array, then the peer closes")
            << QList<QByteArray>{QByteArray(2 * 1024 * 1024 + 7, 'k') + "end"} << 0 << true << false << true;
    }
    void pacedReadingLosesNothing()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, pauseMs);
        QFETCH(bool, peerCloses);
        QFETCH(bool, reply);
        QFETCH(bool, keptArray);
        const auto pTick = std::make_shared<ReadPacer>();
        auto pConnector = MakeConnector(QStringLiteral("127.0.0.1"), m_server.serverPort());
        // Set before Init(), so that the connection is paced from its first byte.
        pConnector->SetPacedReading(pTick);
        QVERIFY(pConnector->IsPacedReading());
        QVERIFY(pConnector->Init());
        QVERIFY(m_server.waitForNewConnection(2000));
        m_pPeer = m_server.nextPendingConnection();

        QByteArray received;
        QByteArray receivedAtLoss;
        QByteArray kept;
        int nLosses = 0;
        connect(pConnector.data(), &Connector::IncomingData, this, [&]() {
            QByteArray chunk;
            // With the kept array, Read() must replace the old content instead of adding to it, or
            // earlier bytes would show up twice in the total. One read is made per signal, so
            // whatever a read leaves behind has to be signalled again.
            QByteArray &into = keptArray ? kept : chunk;
            QVERIFY(pConnector->Read(into));
            received.append(into);
        });
        connect(pConnector.data(), &Connector::Disconnected, this, [&]() {
            // A snapshot at the moment of the loss: comparing it with all that was sent shows that
            // no byte came after the report.
            receivedAtLoss = received;
            ++nLosses;
        });

        // The connector writes first here, so the chunk below arrives as the answer to a command.
        if (reply) {
            QVERIFY(pConnector->Write("ping"));
            QVERIFY(ConnectorTest::WaitFor([&]() { return m_pPeer->bytesAvailable() >= 4; }));
            QCOMPARE(m_pPeer->readAll(), QByteArray("ping"));
        }
        QByteArray sent;
        for (const QByteArray &chunk : chunks) {
            m_pPeer->write(chunk);
            m_pPeer->flush();
            sent.append(chunk);
            // Without a pause the event loop does not run between chunks.
            if (pauseMs > 0)
                ConnectorTest::Spin(pauseMs);
        }
        if (peerCloses) {
            m_pPeer->disconnectFromHost();
            QVERIFY(ConnectorTest::WaitFor([&]() { return nLosses >= 1; }));
            ConnectorTest::Spin(3 * ReadPacer::sDefaultTickMs);
            QCOMPARE(nLosses, 1);
            QCOMPARE(receivedAtLoss, sent);
        } else {
            // Waiting for at least the expected size lets surplus bytes end the wait too; the
            // exact comparison below then catches them.
            QVERIFY(ConnectorTest::WaitFor([&]() { return received.size() >= sent.size(); }));
        }
        QCOMPARE(received, sent);

        // Quiet again, the socket hears the next bytes by itself.
        if (!peerCloses) {
            // Three ticks without data let the connector go quiet, so that the next bytes have to
            // wake it from that state.
            ConnectorTest::Spin(3 * ReadPacer::sDefaultTickMs);
            m_pPeer->write("again");
            m_pPeer->flush();
            QVERIFY(ConnectorTest::WaitFor([&]() { return received.size() >= sent.size() + 5; }));
            QCOMPARE(received, sent + "again");
        }
        // Closes while the locals that the slots refer to still exist. The connector was declared
        // before them and would otherwise be destroyed after them.
        pConnector->Close();
    }

    // The tick and a paced connector go in either order while the stream flows: the connector whose
    // tick is gone hands out what it held back and reads every later byte as usual; the tick whose
    // connector is gone stops.
    void tickAndConnectorGoInEitherOrder_data()
    {
        QTest::addColumn<bool>("tickGoesFirst");
        QTest::newRow("the tick goes first") << true;
        QTest::newRow("the connector goes first") << false;
    }
    void tickAndConnectorGoInEitherOrder()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        QFETCH(bool, tickGoesFirst);
        // Qt only warns when timers or socket notifiers are handled on the wrong thread; this
        // turns such a warning into a failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Timers|QObject::|QSocketNotifier")));
        auto pTick = std::make_shared<ReadPacer>();
        auto pConnector = MakeConnector(QStringLiteral("127.0.0.1"), m_server.serverPort());
        pConnector->SetPacedReading(pTick);
        QVERIFY(pConnector->Init());
        QVERIFY(m_server.waitForNewConnection(2000));
        m_pPeer = m_server.nextPendingConnection();
        QByteArray received;
        connect(pConnector.data(), &Connector::IncomingData, this, [&]() {
            QByteArray chunk;
            QVERIFY(pConnector->Read(chunk));
            received.append(chunk);
        });
        QByteArray sent;
        StreamingPeer feed(m_pPeer, sent);

        // Both conditions matter: the connector is on the tick and data has flowed, so the
        // teardown below hits a running stream.
        QVERIFY(ConnectorTest::WaitFor([&]() { return pTick->GetConnectorCount() == 1 && !received.isEmpty(); }));
        if (tickGoesFirst) {
            pTick.reset();
            // The test held the tick's one counted reference here, so the connector must not keep
            // the tick alive and has to notice that it is gone.
            QVERIFY(!pConnector->IsPacedReading());
            // The feed goes on during this pause, so part of the stream is written after the tick
            // has gone.
            ConnectorTest::Spin(3 * ReadPacer::sDefaultTickMs);
            feed.Stop();
            QVERIFY(ConnectorTest::WaitFor([&]() { return received.size() >= sent.size(); }));
            QCOMPARE(received, sent);
            pConnector.reset();
        } else {
            feed.Stop();
            pConnector.reset();
            // Checked at once, with no event loop in between: the connector takes itself off the
            // tick as it is destroyed.
            QCOMPARE(pTick->GetConnectorCount(), 0);
            QVERIFY(!pTick->IsTicking());
            ConnectorTest::Spin(3 * ReadPacer::sDefaultTickMs);
            pTick.reset();
        }
    }

    // The tick's thread ends while a connector is on the tick: the tick stops on that thread as it
    // ends, the connector is off it, and whatever goes afterwards, at the thread's end or later on
    // another thread, goes without a timer warning.
    void tickOnAThreadThatEnds_data()
    {
        QTest::addColumn<bool>("tickGoesFirst");
        QTest::addColumn<bool>("tickOutlivesTheThread");
        QTest::newRow("tick, then connector, at the thread's end") << true << false;
        QTest::newRow("connector, then tick, at the thread's end") << false << false;
        QTest::newRow("connector at the thread's end, tick later elsewhere") << false << true;
    }
    void tickOnAThreadThatEnds()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        QFETCH(bool, tickGoesFirst);
        QFETCH(bool, tickOutlivesTheThread);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Timers|QObject::|QSocketNotifier")));

        // What the owner saw as it went, at the worker's end, on the worker.
        struct Ending
        {
            // Starts at a value that no count can have, so a handler that never ran fails the
            // check.
            int nOnTickAtFinish = -1;
            bool fOwnerGone = false;
            bool fTickIdle = false;
            bool fStillPaced = false;
        };
        // The tick's owner, made on the worker and deleted there as the worker ends, after the
        // worker's finished signal.
        struct Owner : public QObject
        {
            Owner(Ending &ending, bool fTickFirst) : ending(ending), fTickFirst(fTickFirst) {}
            ~Owner() override
            {
                // Noted before the pointers are released. By now the tick must have stopped and
                // let its connector go on its own, because nothing here tells it to.
                ending.fTickIdle = !pTick->IsTicking() && pTick->GetConnectorCount() == 0;
                ending.fStillPaced = pConnector->IsPacedReading();
                if (fTickFirst)
                    pTick.reset();
                pConnector.reset();
                // Does nothing if the tick went first. In the row where the tick outlives the
                // thread, it drops just this reference and pKeptTick holds the object.
                pTick.reset();
                ending.fOwnerGone = true;
            }
            Ending &ending;
            const bool fTickFirst;
            std::shared_ptr<ReadPacer> pTick;
            QSharedPointer<TcpSocketConnector> pConnector;
        };

        QThread worker;
        // Lives on the worker so that the call below is delivered there.
        QObject onWorker;
        onWorker.moveToThread(&worker);
        worker.start();
        // Declared after the thread and its object, so it runs before their destructors, even if a
        // check returns early; a QThread must not be destroyed while it runs.
        const auto stopWorker = qScopeGuard([&]() {
            worker.quit();
            worker.wait();
        });
        Ending ending;
        std::shared_ptr<ReadPacer> pKeptTick;
        bool fInit = false;
        const quint16 port = m_server.serverPort();
        QMetaObject::invokeMethod(
            &onWorker,
            [&]() {
                // Has no parent and belongs to the worker, since it is created there. The
                // deleteLater connected below is what frees it.
                auto *pOwner = new Owner(ending, tickGoesFirst);
                // Connected before the tick is made: runs as the worker ends, before the tick's own end.
                connect(
                    &worker, &QThread::finished, pOwner,
                    [pOwner]() { pOwner->ending.nOnTickAtFinish = pOwner->pTick->GetConnectorCount(); },
                    Qt::DirectConnection);
                // As a thread finishes, Qt still carries out the deferred deletions of its
                // objects, so the destructor runs on the worker although its event loop has ended.
                connect(&worker, &QThread::finished, pOwner, &QObject::deleteLater);
                pOwner->pTick = std::make_shared<ReadPacer>();
                if (tickOutlivesTheThread)
                    pKeptTick = pOwner->pTick;
                pOwner->pConnector = MakeConnector(QStringLiteral("127.0.0.1"), port);
                pOwner->pConnector->SetPacedReading(pOwner->pTick);
                // Plain pointers, so that the slot owns nothing and the resets in ~Owner() decide
                // which object goes first.
                TcpSocketConnector *pConnector = pOwner->pConnector.data();
                ReadPacer *pTick = pOwner->pTick.get();
                // The worker ends inside a tick that brought new bytes (a held byte alone comes as one
                // byte), so the connector is still on the tick as the worker ends.
                connect(pConnector, &Connector::IncomingData, pOwner, [pConnector, pTick]() {
                    QByteArray chunk;
                    if (pConnector->Read(chunk) && chunk.size() > 1 && pTick->GetConnectorCount() == 1)
                        QThread::currentThread()->quit();
                });
                // The test thread is blocked until this returns, so the server cannot accept
                // meanwhile; the system's handshake is enough, and the accept follows below.
                fInit = pConnector->Init();
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(fInit);
        QVERIFY(m_server.waitForNewConnection(2000));
        m_pPeer = m_server.nextPendingConnection();
        QByteArray sent;
        StreamingPeer feed(m_pPeer, sent);
        // Has to run events instead of blocking in wait(): the feed's timer fires on this thread,
        // and without its bytes the worker would never quit.
        QVERIFY(ConnectorTest::WaitFor([&]() { return worker.isFinished(); }));
        feed.Stop();
        QVERIFY(worker.wait(5000));

        // Together with fTickIdle this shows the order: the connector was on the tick when the
        // thread finished, and off it by the time the owner was deleted.
        QCOMPARE(ending.nOnTickAtFinish, 1);
        QVERIFY(ending.fOwnerGone);
        QVERIFY(ending.fTickIdle);
        // Off the running tick, yet still tied to it, because the tick object existed when the
        // owner looked.
        QVERIFY(ending.fStillPaced);
        if (tickOutlivesTheThread) {
            // Its thread is over: the tick goes from this one.
            QVERIFY(!pKeptTick->IsTicking());
            QCOMPARE(pKeptTick->GetConnectorCount(), 0);
            pKeptTick.reset();
        }
    }

    void conversionFromConnectedWarns()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        auto pConnector = Connect();
        QVERIFY(pConnector);
        ConnectorTest::LogCapture log;
        // Takes over the id and the values but not the socket, so the copy starts unconnected and
        // the busy source is worth a warning.
        TcpSocketConnector copy(pConnector.staticCast<Connector>());
        QVERIFY(log.Contains(
            {QStringLiteral("Creating a Device with a Connector that is already in use"), pConnector->GetId()}));
        QCOMPARE(copy.GetId(), pConnector->GetId());
        QCOMPARE(copy.GetValue(Item::sPort), pConnector->GetValue(Item::sPort));
        QVERIFY(!copy.IsConnected());
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTcpSocketConnector)
#include "tst_tcp_socket_connector.moc"
