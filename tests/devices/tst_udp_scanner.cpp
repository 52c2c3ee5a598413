/*
 * Drives a UdpScanner over real sockets between two fixed addresses and checks what it reports
 * through its ConnectorFound signal. Most tests bind the scanner to a free port, attach a signal
 * spy, send datagrams from a peer socket, then let the event loop turn until the spy has the
 * expected count. Scanner, spy and peer share one thread, so nothing is received while a test is
 * merely sending. The spy's raw arguments are unpacked into typed pairs before connector and
 * payload are compared.
 */
#include "devices/UdpConnector.h"
#include "devices/UdpScanner.h"
#include "tests/support/MessageCatcher.h"

#include <QFile>
#include <QNetworkInterface>
#include <QtTest>

using namespace Orvo;

// Runs only inside the private test network (scripts/test), where 10.213.0.1 and 10.213.0.2 are the
// two ends of a veth pair that no real interface can reach.
namespace {

const QHostAddress scannerSide(QStringLiteral("10.213.0.1"));
const QHostAddress peerSide(QStringLiteral("10.213.0.2"));

// One ConnectorFound emission in typed form: the connector and the payload that arrived with it.
struct Find_t
{
    Connector::Ptr_t pConnector;
    ExternalDevicePayload::Ptr_t pPayload;
};

// Unpacks the spy's recordings in emission order, so index 0 is the first datagram reported. It
// relies on the signal carrying the connector as argument 0 and the payload as argument 1.
QList<Find_t> Finds(const QSignalSpy &spy)
{
    QList<Find_t> finds;
    for (const QList<QVariant> &arguments : spy)
        finds.append(
            {arguments.at(0).value<Connector::Ptr_t>(), arguments.at(1).value<ExternalDevicePayload::Ptr_t>()});
    return finds;
}

} // namespace

// QtTest runs the private slots as tests, with initTestCase before the others. MakePeer stays
// outside the slots section so that it is not run as a test.
class TestUdpScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reportsSenderAsConnector();
    void twoDatagramsTwoConnectors();
    void prefixFiltersDatagrams();
    void probeGoesOutAfterOnePeriodAndReplyIsFound();
    void multicastGroupIsJoined();
    void rebindAndClose();
    void unboundScannerStillScans();
    void bindFailureIsWarned();
    void aBurstSentWhileTheThreadIsBusyIsTakenWhole();
    void aNotificationPastItsSliceStillReadsADatagram();

private:
    QUdpSocket *MakePeer(QObject *parent);
};

void TestUdpScanner::initTestCase()
{
    // A skip in initTestCase skips the whole class, so no test touches the fixed addresses outside
    // the prepared network.
    if (qgetenv("SONAVIK_IN_NETNS") != "1")
        QSKIP("Needs the private test network: run through scripts/netns-run");
    qRegisterMetaType<Connector::Ptr_t>("Connector::Ptr_t");
    qRegisterMetaType<ExternalDevicePayload::Ptr_t>("ExternalDevicePayload::Ptr_t");
}

// Port 0 lets the system choose a free port, which tests read back with localPort(). A failed bind
// only logs a warning and the socket is still returned. Tests delete the peer at their end; if a
// failed check returns early, the parent deletes it later.
QUdpSocket *TestUdpScanner::MakePeer(QObject *parent)
{
    auto *pPeer = new QUdpSocket(parent);
    if (!pPeer->bind(peerSide, 0))
        qWarning("peer bind failed: %s", qPrintable(pPeer->errorString()));
    return pPeer;
}

void TestUdpScanner::reportsSenderAsConnector()
{
    UdpScanner scanner;
    // Periodic scanning is stopped so that it plays no part here; the listener is still expected
    // to receive.
    scanner.Stop();
    scanner.SetListener(0);
    const quint16 nPort = scanner.GetBoundPort();
    QVERIFY(nPort != 0);
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);

    QUdpSocket *pPeer = MakePeer(this);
    // The tagged JSON at the front is expected back as settings, and only the three bytes after
    // the closing tag as payload.
    const QByteArray datagram = QByteArray("<Orvo>{\"model\":\"GW\"}</Orvo>") + QByteArray("\x01\x02\x03", 3);
    QCOMPARE(pPeer->writeDatagram(datagram, scannerSide, nPort), datagram.size());
    QTRY_COMPARE(found.count(), 1);

    const Find_t find = Finds(found).first();
    const QString sExpectedId = peerSide.toString() + "::" + QString::number(pPeer->localPort());
    QCOMPARE(find.pConnector->GetId(), sExpectedId);
    QCOMPARE(find.pConnector->GetProtocol(), QStringLiteral("udp"));
    QVERIFY(find.pConnector.dynamicCast<UdpConnector>());
    QCOMPARE(find.pConnector->GetValue(QStringLiteral("destinationIp")).toString(), peerSide.toString());
    QCOMPARE(find.pConnector->GetValue(QStringLiteral("destinationPort")).toUInt(), uint(pPeer->localPort()));
    QCOMPARE(find.pPayload->GetSettings(), (QVariantMap{{"model", "GW"}}));
    QCOMPARE(find.pPayload->GetPayload(), QByteArray("\x01\x02\x03", 3));
    delete pPeer;
}

void TestUdpScanner::twoDatagramsTwoConnectors()
{
    UdpScanner scanner;
    scanner.Stop();
    scanner.SetListener(0);
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QUdpSocket *pPeer = MakePeer(this);
    pPeer->writeDatagram("one", scannerSide, scanner.GetBoundPort());
    pPeer->writeDatagram("two", scannerSide, scanner.GetBoundPort());
    QTRY_COMPARE(found.count(), 2);
    const QList<Find_t> finds = Finds(found);
    // Two datagrams from one sender give distinct connector objects with equal ids, so the scanner
    // itself does not merge repeats.
    QVERIFY(finds.at(0).pConnector != finds.at(1).pConnector);
    QCOMPARE(finds.at(0).pConnector->GetId(), finds.at(1).pConnector->GetId());
    QCOMPARE(finds.at(0).pPayload->GetPayload(), QByteArray("one"));
    QCOMPARE(finds.at(1).pPayload->GetPayload(), QByteArray("two"));
    delete pPeer;
}

void TestUdpScanner::prefixFiltersDatagrams()
{
    UdpScanner scanner;
    scanner.Stop();
    scanner.SetListener(0, QByteArray("ZR"));
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QUdpSocket *pPeer = MakePeer(this);
    pPeer->writeDatagram("XXnot for us", scannerSide, scanner.GetBoundPort());
    // Shorter than the two-byte prefix, so this covers a datagram that ends before the comparison
    // could complete.
    pPeer->writeDatagram("Z", scannerSide, scanner.GetBoundPort());
    pPeer->writeDatagram("ZRreply", scannerSide, scanner.GetBoundPort());
    QTRY_COMPARE(found.count(), 1);
    // The count check above returns as soon as one report exists; the extra wait gives a wrongly
    // accepted datagram time to show up. The accepted payload keeps its prefix.
    QTest::qWait(50);
    QCOMPARE(found.count(), 1);
    QCOMPARE(Finds(found).first().pPayload->GetPayload(), QByteArray("ZRreply"));
    delete pPeer;
}

void TestUdpScanner::probeGoesOutAfterOnePeriodAndReplyIsFound()
{
    QUdpSocket *pPeer = MakePeer(this);
    UdpScanner scanner;
    scanner.SetListener(0);
    scanner.SetProbePacket(peerSide.toString(), pPeer->localPort(), QByteArray("probe?"));
    // The 150 ms wait below falls well inside this 400 ms period, so a probe seen by then would
    // have left too early.
    scanner.SetPeriod(400);
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);

    // Nothing goes out before the first full period.
    QTest::qWait(150);
    QVERIFY(!pPeer->hasPendingDatagrams());

    QTRY_VERIFY_WITH_TIMEOUT(pPeer->hasPendingDatagrams(), 5000);
    scanner.Stop();
    const QNetworkDatagram probe = pPeer->receiveDatagram();
    QCOMPARE(probe.data(), QByteArray("probe?"));
    // The probe must leave from the listening socket itself, because makeReply() addresses the
    // answer to the probe's sender port.
    QCOMPARE(probe.senderPort(), int(scanner.GetBoundPort()));

    // The answer to the probe comes back to the scanner's socket and is reported.
    pPeer->writeDatagram(probe.makeReply(QByteArray("here")));
    QTRY_VERIFY(!found.isEmpty());
    const Find_t find = Finds(found).last();
    QCOMPARE(find.pConnector->GetId(), peerSide.toString() + "::" + QString::number(pPeer->localPort()));
    QCOMPARE(find.pPayload->GetPayload(), QByteArray("here"));
    delete pPeer;
}

void TestUdpScanner::multicastGroupIsJoined()
{
    const QHostAddress group(QStringLiteral("239.255.42.99"));
    UdpScanner scanner;
    scanner.Stop();
    // The type of the second argument matters: a QString names a multicast group here, while the
    // prefix tests pass a QByteArray.
    scanner.SetListener(0, group.toString());
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);

    QUdpSocket sender;
    QVERIFY(sender.bind(peerSide, 0));
    // The outgoing interface is named explicitly so that the routing table does not choose it;
    // loopback lets this same host receive the group datagram.
    sender.setMulticastInterface(QNetworkInterface::interfaceFromName(QStringLiteral("sv-veth0")));
    sender.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    sender.writeDatagram("hello group", group, scanner.GetBoundPort());
    QTRY_VERIFY(!found.isEmpty());
    QCOMPARE(Finds(found).first().pPayload->GetPayload(), QByteArray("hello group"));

    // A scan tries to join every interface again; those already in the group stay silent.
    QVERIFY(QMetaObject::invokeMethod(&scanner, "Scan"));
}

void TestUdpScanner::rebindAndClose()
{
    UdpScanner scanner;
    scanner.Stop();
    scanner.SetListener(0);
    const quint16 nFirstPort = scanner.GetBoundPort();
    scanner.SetListener(0, QByteArray("P"));
    const quint16 nSecondPort = scanner.GetBoundPort();
    QVERIFY(nSecondPort != 0);
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);

    QUdpSocket *pPeer = MakePeer(this);
    pPeer->writeDatagram("Pnew", scannerSide, nSecondPort);
    QTRY_COMPARE(found.count(), 1);
    // The system may hand out the same port twice, in which case a datagram to the old number
    // would rightly be reported. "Pold" carries the accepted prefix, so silence shows that the old
    // socket is gone, not that the filter dropped it.
    if (nFirstPort != nSecondPort) {
        pPeer->writeDatagram("Pold", scannerSide, nFirstPort);
        QTest::qWait(50);
        QCOMPARE(found.count(), 1);
    }

    QVERIFY(QMetaObject::invokeMethod(&scanner, "CloseSocket"));
    QCOMPARE(scanner.GetBoundPort(), 0);
    // Again starts with the prefix, so only the closed socket can keep it from being reported.
    pPeer->writeDatagram("Plate", scannerSide, nSecondPort);
    QTest::qWait(50);
    QCOMPARE(found.count(), 1);
    delete pPeer;
}

void TestUdpScanner::unboundScannerStillScans()
{
    QUdpSocket *pPeer = MakePeer(this);
    UdpScanner scanner;
    scanner.Stop();
    // SetListener is never called here, so the probe has to go out without a bound listener.
    scanner.SetProbePacket(peerSide.toString(), pPeer->localPort(), QByteArray("p"));
    QVERIFY(QMetaObject::invokeMethod(&scanner, "Scan"));
    QTRY_VERIFY(pPeer->hasPendingDatagrams());
    delete pPeer;
}

// Discovery would otherwise go silently dead: a scanner that cannot bind its listener says so.
void TestUdpScanner::bindFailureIsWarned()
{
    QUdpSocket holder;
    // DontShareAddress keeps the port exclusive, which makes the scanner's own bind to it fail for
    // as long as holder lives.
    QVERIFY(holder.bind(QHostAddress(QHostAddress::AnyIPv4), 0, QAbstractSocket::DontShareAddress));
    const quint16 nPort = holder.localPort();

    // Created before SetListener so that the warning raised there is captured.
    TestSupport::MessageCatcher log;
    UdpScanner scanner;
    scanner.Stop();
    scanner.SetListener(nPort);
    QCOMPARE(scanner.GetBoundPort(), 0);
    QCOMPARE(
        log.Count({QStringLiteral("[WRN] Failed to bind the listener socket of UDP scanner"), QString::number(nPort)}),
        1);
}

// A thousand announcements sent in one burst while the scanner's thread cannot read (here it is busy
// sending them), and one more right behind them: each is reported, the last one last.
void TestUdpScanner::aBurstSentWhileTheThreadIsBusyIsTakenWhole()
{
    // Linux limits a requested receive buffer to this value. Below the scanner's request the burst
    // might not fit, and the test would measure the system instead. If the file cannot be opened,
    // the test runs anyway.
    QFile rmemMax(QStringLiteral("/proc/sys/net/core/rmem_max"));
    if (rmemMax.open(QIODevice::ReadOnly)
        && rmemMax.readAll().trimmed().toLongLong() < UdpScanner::s_nReceiveBufferBytes)
        QSKIP("This system caps socket receive buffers below what the scanner asks for (net.core.rmem_max)");

    UdpScanner scanner;
    scanner.Stop();
    scanner.SetListener(0);
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QUdpSocket *pPeer = MakePeer(this);
    constexpr int nBurst = 1000;
    int nSent = 0;
    // No event loop turns inside this loop, so all the datagrams must wait in the scanner's
    // receive buffer.
    for (int i = 0; i < nBurst; ++i) {
        const QByteArray datagram = QStringLiteral("<Orvo>{\"name\":\"rack-3\"}</Orvo>(cid=mute-%1)\n(acn-fctn=AD4D)\n"
                                                   "(csl-esta.dmp=d:ESTA.EPI19)")
                                        .arg(i)
                                        .toLatin1();
        if (pPeer->writeDatagram(datagram, scannerSide, scanner.GetBoundPort()) == datagram.size())
            ++nSent;
    }
    // Confirms that every send succeeded, so a shortfall in the count below means loss on the
    // receiving side.
    QCOMPARE(nSent, nBurst);
    QCOMPARE(pPeer->writeDatagram("behind the burst", scannerSide, scanner.GetBoundPort()), qint64(16));
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), nBurst + 1, 10000);
    const QList<Find_t> finds = Finds(found);
    QCOMPARE(finds.first().pPayload->GetPayload(),
             QByteArray("(cid=mute-0)\n(acn-fctn=AD4D)\n(csl-esta.dmp=d:ESTA.EPI19)"));
    QCOMPARE(finds.last().pPayload->GetPayload(), QByteArray("behind the burst"));
    delete pPeer;
}

void TestUdpScanner::aNotificationPastItsSliceStillReadsADatagram()
{
    // A thread held up past the slice before it reads (a loaded machine): every notification must
    // still take a datagram, or Qt never notifies for the socket again and discovery goes deaf.
    UdpScanner scanner;
    scanner.Stop();
    scanner.SetListener(0);
    // A negative slice counts as used up from the start, which reproduces the delay without a
    // loaded machine.
    scanner.SetReadSlice(-1);
    QSignalSpy found(&scanner, &Scanner::ConnectorFound);
    QUdpSocket *pPeer = MakePeer(this);
    QStringList sent;
    // Later rounds show that notifications keep coming after a drained burst; the expected totals
    // are 20, 40 and 60.
    for (int nRound = 0; nRound < 3; ++nRound) {
        for (int i = 0; i < 20; ++i) {
            sent.append(QStringLiteral("round %1 datagram %2").arg(nRound).arg(i));
            QVERIFY(pPeer->writeDatagram(sent.last().toLatin1(), scannerSide, scanner.GetBoundPort()) > 0);
        }
        // The round is read whole before the next one is sent: the socket is heard after a burst.
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), sent.size(), 5000);
    }
    QStringList heard;
    for (const Find_t &find : Finds(found))
        heard.append(QString::fromLatin1(find.pPayload->GetPayload()));
    // Comparing whole lists catches loss, duplicates and reordering at once.
    QCOMPARE(heard, sent);
    delete pPeer;
}

// Supplies a main() with a QCoreApplication, enough for socket events without a display. The moc
// include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUdpScanner)
#include "tst_udp_scanner.moc"
