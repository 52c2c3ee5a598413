// The simulation host in this process and as the sonavik_simhost program: its devices come up on the
// interface it is given, the transmitters beat, a gateway goes off the network and comes back, and
// the program stops cleanly on SIGTERM.

#include "tools/simhost/SimulationHost.h"

#include "devices/zelt/simulation/SimulatedGatewayController.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/FreePorts.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>

using namespace Orvo::SimHost;

namespace {

// Runs a SimulationHost on the test network and watches it from outside through TCP connections
// and from inside through its signals and heartbeat counts. Starting and stopping take effect over
// time, so the tests wait for a condition, with this limit in milliseconds, instead of checking
// once. The long test takes one host through start, loss and return of a gateway, stop and second
// start, and each stage relies on the state the one before it left. The last test runs the program
// as a process of its own and ends it with a signal.
constexpr int kWaitMs = 20000;

// Tells whether something listens at the address. It blocks without running the event loop, which
// works even for a host in this same process, because the system completes a TCP connection before
// the listener accepts it.
bool Connects(const QHostAddress &address, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    return socket.waitForConnected(5000);
}

} // namespace

class TestSimulationHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesBeforeOpeningAnything()
    {
        // Needs no test network, since eth0 is refused inside it and outside it alike.
        SimulationHost host(HostConfig::Grid(QStringLiteral("eth0"), 1, 1));
        QString sError;
        QVERIFY(!host.Start(sError));
        QVERIFY2(sError.contains(QStringLiteral("refusing")), qPrintable(sError));
        QVERIFY(!host.IsRunning());
        QVERIFY(host.GetSentHeartbeats().isEmpty());
    }

    void runsGatewaysAndTransmitters()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const QHostAddress address(QStringLiteral("10.213.0.2"));
        // Given by its address: the host runs on sv-veth1.
        HostConfig config = HostConfig::Grid(address.toString(), 2, 3);
        // Two ports in a row are needed, because the second gateway gets firstPort + 1.
        const quint16 firstPort = TestSupport::FreeTcpPorts(address, 2);
        QVERIFY(firstPort != 0);
        // Replaces the gateways that Grid() made, now with the free ports: gateways 7001 and 7002,
        // transmitters 1001 to 1006.
        config.Generate(2, 3, 7001, 1001, firstPort);
        config.heartbeatIntervalMs = 600;
        SimulationHost host(config);
        QCOMPARE(host.GetConfig().sNetworkInterface, QStringLiteral("sv-veth1"));
        // Both spies exist before Start(), so a signal sent during the call is not lost.
        QSignalSpy ready(&host, &SimulationHost::Ready);
        QSignalSpy failed(&host, &SimulationHost::Failed);
        QString sError;
        QVERIFY2(host.Start(sError), qPrintable(sError));
        // Waiting for either signal ends the wait at once on a failure, and the next line can show
        // its reason.
        QVERIFY(ConnectorTest::WaitFor([&]() { return !ready.isEmpty() || !failed.isEmpty(); }, kWaitMs));
        // The message may be evaluated even when the check passes, and first() must not be called
        // on an empty list.
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
        QVERIFY(host.IsReady());
        QVERIFY(host.IsGatewayRunning(QStringLiteral("7002")));
        QVERIFY(Connects(address, firstPort));
        QVERIFY(Connects(address, firstPort + 1));
        // Only on the interface it was given.
        QVERIFY(!Connects(QHostAddress(QStringLiteral("10.213.0.1")), firstPort));

        // Every transmitter beats, each with a counter that rises by one a heartbeat.
        const QStringList ids = config.GetTransmitterIds();
        QVERIFY(ConnectorTest::WaitFor(
            [&]() {
                const QHash<QString, quint64> sent = host.GetSentHeartbeats();
                return std::all_of(ids.cbegin(), ids.cend(), [&](const QString &sId) { return sent.value(sId) >= 2; });
            },
            kWaitMs));
        QCOMPARE(host.GetSentHeartbeats().size(), 6);
        // Both snapshots are taken with no event loop between them, so no heartbeat can slip in
        // and spoil the comparison.
        const QHash<QString, uint> counters = host.GetLastHeartbeatCounters();
        const QHash<QString, quint64> sent = host.GetSentHeartbeats();
        for (const QString &sId : ids)
            QVERIFY(counters.value(sId) >= sent.value(sId));

        // One gateway off the network and back.
        QVERIFY(!host.StopGateway(QStringLiteral("9999")));
        QVERIFY(host.StopGateway(QStringLiteral("7001")));
        QVERIFY(ConnectorTest::WaitFor([&]() { return !host.IsGatewayRunning(QStringLiteral("7001")); }, kWaitMs));
        QVERIFY(ConnectorTest::WaitFor([&]() { return !Connects(address, firstPort); }, kWaitMs));
        QVERIFY(host.IsGatewayRunning(QStringLiteral("7002")));
        QVERIFY(host.StartGateway(QStringLiteral("7001")));
        QVERIFY(ConnectorTest::WaitFor([&]() { return host.IsGatewayRunning(QStringLiteral("7001")); }, kWaitMs));
        QVERIFY(Connects(address, firstPort));

        // Stopped: no heartbeat any more, nothing listens.
        host.Stop();
        QVERIFY(!host.IsRunning());
        const quint64 total = host.GetSentHeartbeatTotal();
        // 1500 ms covers two intervals of 600 ms, so a transmitter still beating would raise the
        // total.
        ConnectorTest::Spin(1500);
        QCOMPARE(host.GetSentHeartbeatTotal(), total);
        QVERIFY(ConnectorTest::WaitFor([&]() { return !Connects(address, firstPort + 1); }, kWaitMs));
        // A single gateway cannot be started while the host is stopped.
        QVERIFY(!host.StartGateway(QStringLiteral("7001")));

        // And it can start again.
        QVERIFY2(host.Start(sError), qPrintable(sError));
        // The spy still holds the signal of the first start, so the second one makes two.
        QVERIFY(ConnectorTest::WaitFor([&]() { return ready.size() == 2 || !failed.isEmpty(); }, kWaitMs));
        QVERIFY(failed.isEmpty());
        QVERIFY(Connects(address, firstPort + 1));
        host.Stop();
    }

    void programStopsOnSigterm()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        const quint16 port = TestSupport::FreeTcpPorts(QHostAddress(QStringLiteral("10.213.0.1")), 2);
        QVERIFY(port != 0);
        QProcess process;
        process.start(QStringLiteral(SONAVIK_SIMHOST_PATH),
                      {QStringLiteral("--interface"), QStringLiteral("sv-veth0"), QStringLiteral("--gateways"),
                       QStringLiteral("2"), QStringLiteral("--transmitters-per-gateway"), QStringLiteral("2"),
                       QStringLiteral("--port"), QString::number(port)});
        QVERIFY(process.waitForStarted(kWaitMs));
        QByteArray output;
        QVERIFY(ConnectorTest::WaitFor(
            [&]() {
                // Output can arrive in pieces, so it is collected until a whole line is there. A
                // program that ends early stops the wait too.
                output += process.readAllStandardOutput();
                return output.contains('\n') || process.state() == QProcess::NotRunning;
            },
            kWaitMs));
        // 2 gateways with 2 transmitters each make 4.
        QVERIFY2(output.startsWith("ready: 2 gateways, 4 transmitters on sv-veth0"),
                 qPrintable(output + process.readAllStandardError()));
        QVERIFY(Connects(QHostAddress(QStringLiteral("10.213.0.1")), port + 1));

        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(kWaitMs));
        // A process killed by the signal itself would count as crashed, so a normal exit with code
        // 0 shows that the program handled SIGTERM.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardError().contains("stopping"));
    }
};

QTEST_GUILESS_MAIN(TestSimulationHost)
#include "tst_simulation_host.moc"
