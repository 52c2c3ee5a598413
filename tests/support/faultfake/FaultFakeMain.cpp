// A test peer in a process of its own, for the tests that kill a device's peer at any moment: one of
// the fakes of tests/support (an ASCII-protocol receiver, an EM 3732 receiver, a scripted Zelt
// gateway hearing one transmitter) or a simulated Zelt gateway with its simulated transmitters. It
// prints "READY <address> <port>" once it can be reached and then serves until it is killed. It can
// also kill itself (SIGKILL, so that the kernel cuts its sockets as it would for a crashed or
// unplugged device) on the Nth request it receives or a given time after it is ready. It prints
// "ASKED" at the first request.
//
//     sonavik_test_fault_fake KIND ID [--die-after-requests N] [--die-after-ms MS]
//
// KIND: ad4d or ad4q (with a linked slot transmitter "<ID>T" in channel 1, slot 1), kv70, em3732
// (device id ID, on 10.213.0.2), zeltfake (serial number ID, hearing transmitter ID + 1) or zeltsim
// (simulated gateway ID on sv-veth1 with transmitters ID + 1 and ID + 2). Every receiver streams
// its samples or reports once it has been asked for its metering rate (the EM 3732 once asked for
// anything); the Zelt peers relay heartbeats once a client is connected.
//
// Test-only; it binds loop-back or the private test network's peer address.

#include "devices/simulation/SimulatedDeviceController.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/simulation/SimulatedGatewayController.h"
#include "devices/zelt/simulation/SimulatedTransmitterController.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/em373x/FakeEm3732.h"
#include "tests/support/zelt/FakeZeltGateway.h"
#include "tests/support/ZeltTransmitterTestData.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSharedPointer>
#include <QTcpServer>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

[[noreturn]] void Die()
{
    ::kill(::getpid(), SIGKILL);
    ::_exit(9);
}

void Ready(const QHostAddress &address, quint16 port)
{
    std::printf("READY %s %u\n", qPrintable(address.toString()), unsigned(port));
    std::fflush(stdout);
}

int g_nDieAfterRequests = 0;
int g_nRequests = 0;

void CountRequest()
{
    if (++g_nRequests == 1) {
        std::printf("ASKED\n");
        std::fflush(stdout);
    }
    if (g_nDieAfterRequests > 0 && g_nRequests >= g_nDieAfterRequests)
        Die();
}

quint16 FreePort(const QHostAddress &address)
{
    QTcpServer server;
    return server.listen(address, 0) ? server.serverPort() : 0;
}

int Fail(const char *szWhat)
{
    std::fprintf(stderr, "sonavik_test_fault_fake: %s\n", szWhat);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return Fail("usage: KIND ID [--die-after-requests N] [--die-after-ms MS]");
    const QString sKind = arguments.at(1);
    const QString sId = arguments.at(2);
    int nDieAfterMs = -1;
    for (int n = 3; n + 1 < arguments.size(); n += 2) {
        if (arguments.at(n) == QLatin1String("--die-after-requests"))
            g_nDieAfterRequests = arguments.at(n + 1).toInt();
        else if (arguments.at(n) == QLatin1String("--die-after-ms"))
            nDieAfterMs = arguments.at(n + 1).toInt();
        else
            return Fail("unknown option");
    }
    const auto armTimer = [nDieAfterMs]() {
        if (nDieAfterMs >= 0)
            QTimer::singleShot(nDieAfterMs, Qt::PreciseTimer, []() { Die(); });
    };

    // The peers live as long as the process; the kernel closes their sockets when it dies.
    if (sKind == QLatin1String("ad4d") || sKind == QLatin1String("ad4q") || sKind == QLatin1String("kv70")) {
        const TestSupport::FakeReceiverProfile profile =
            sKind == QLatin1String("ad4d")   ? TestSupport::FakeProfiles::Ad4d()
            : sKind == QLatin1String("ad4q") ? TestSupport::FakeProfiles::Ad4q(false)
                                             : TestSupport::FakeProfiles::Kv70();
        auto *pFake = new TestSupport::FakeAsciiReceiver(profile, &application);
        if (sKind != QLatin1String("kv70"))
            pFake->LinkTransmitter(QStringLiteral("1"), QStringLiteral("1"), sId + QStringLiteral("T"),
                                   QStringLiteral("AD2"), true);
        QObject::connect(pFake, &TestSupport::FakeAsciiReceiver::CommandReceived, pFake,
                         [pFake](const QString &sCommand) {
                             if (sCommand.contains(QLatin1String("METER_RATE")))
                                 pFake->StartSampling(40);
                             CountRequest();
                         });
        if (!pFake->Listen())
            return Fail("cannot listen");
        Ready(pFake->Address(), pFake->Port());
    } else if (sKind == QLatin1String("em3732")) {
        TestSupport::FakeEm3732::Identity_t identity;
        identity.sDeviceId = sId;
        auto *pFake = new TestSupport::FakeEm3732(identity, &application);
        auto *pStream = new QTimer(&application);
        QObject::connect(pStream, &QTimer::timeout, pFake, [pFake]() {
            pFake->SendStreamReport(1);
            pFake->SendStreamReport(2);
        });
        QObject::connect(pFake, &TestSupport::FakeEm3732::RequestReceived, pFake, [pStream](quint32) {
            if (!pStream->isActive())
                pStream->start(50);
            CountRequest();
        });
        if (!pFake->Start())
            return Fail("cannot start");
        Ready(pFake->Address(), pFake->Port());
    } else if (sKind == QLatin1String("zeltfake")) {
        const uint16_t serialNumber = uint16_t(sId.toUInt());
        auto *pFake = new TestSupport::FakeZeltGateway(&application);
        pFake->SetSerialNumber(serialNumber);
        pFake->SetFirmwareVersion(1, 10, 4);
        QObject::connect(pFake, &TestSupport::FakeZeltGateway::RequestReceived, pFake, []() { CountRequest(); });
        auto *pHeartbeats = new QTimer(&application);
        QObject::connect(pHeartbeats, &QTimer::timeout, pFake, [pFake, serialNumber]() {
            static uint16_t counter = 1;
            if (!pFake->HasTcpClient())
                return;
            const QByteArray frame =
                ZeltTest::HeartbeatFrame(ZeltTest::TypicalHeartbeat(3, counter++), uint16_t(serialNumber + 1));
            pFake->Send(Orvo::Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, 1, -50));
        });
        pHeartbeats->start(60);
        const quint16 port = pFake->ListenTcp();
        if (!port)
            return Fail("cannot listen");
        Ready(QHostAddress(QHostAddress::LocalHost), port);
    } else if (sKind == QLatin1String("zeltsim")) {
        const QString sInterface = QStringLiteral("sv-veth1");
        const QHostAddress address(QStringLiteral("10.213.0.2"));
        const quint16 port = FreePort(address);
        const auto pGateways = QSharedPointer<Orvo::Zelt::SimulatedGatewayController>::create();
        const auto pTransmitters = QSharedPointer<Orvo::Zelt::SimulatedTransmitterController>::create();
        pGateways->ConnectDevicePayloadAvailable(pTransmitters);
        pTransmitters->ConnectDevicePayloadAvailable(pGateways);
        int nPending = 3;
        QObject::connect(pGateways.data(), &Orvo::SimulatedDeviceController::OperationCompleted, &application,
                         [&](const Orvo::SimulatedDeviceController::Response_t &response) {
                             if (response.first != Orvo::SimulatedDeviceController::ResponseOk) {
                                 std::fprintf(stderr, "gateway: %s\n", qPrintable(response.second.join(' ')));
                                 ::_exit(3);
                             }
                             if (--nPending == 0)
                                 Ready(address, port);
                         });
        QObject::connect(pTransmitters.data(), &Orvo::SimulatedDeviceController::OperationCompleted, &application,
                         [&](const Orvo::SimulatedDeviceController::Response_t &) {
                             if (--nPending == 0)
                                 Ready(address, port);
                         });
        if (!port)
            return Fail("no free port");
        pGateways->RequestAddDevice({{QStringLiteral("deviceId"), sId},
                                     {QStringLiteral("port"), port},
                                     {QStringLiteral("maxConnections"), 2},
                                     {QStringLiteral("networkInterface"), sInterface}});
        for (uint n = 1; n <= 2; ++n)
            pTransmitters->RequestAddDevice({{QStringLiteral("deviceId"), QString::number(sId.toUInt() + n)},
                                             {QStringLiteral("sleepWakeInterval"), 500}});
        armTimer();
        const int nResult = application.exec();
        pTransmitters->PrepareToQuit();
        pGateways->PrepareToQuit();
        return nResult;
    } else {
        return Fail("unknown kind");
    }
    armTimer();
    return application.exec();
}
