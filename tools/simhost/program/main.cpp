// sonavik_simhost: simulated Zelt gateways and transmitters for the private test network.
//
// Reads its configuration from the command line or a JSON file (--help lists the options), refuses to
// start outside the private network namespace, prints "ready" on stdout once every device is up and
// runs until SIGINT or SIGTERM, on which it takes every device off the network and exits with 0.
// SIGUSR1 stops the transmitters (the gateways stay) and prints, for a measured run, one line
// "sent <transmitter id> <heartbeats sent> <last heartbeat counter>" per transmitter and "sent-end".
// Exit codes: 0 a clean stop (or --help), 1 a device failed to start, 2 an unusable configuration or
// a refused network.

#include "tools/simhost/HostConfig.h"
#include "tools/simhost/SimulationHost.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};

void OnSignal(int signalNumber)
{
    const char byte = char(signalNumber);
    // Nothing else is safe in a signal handler; the event loop reads the byte.
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
}

bool InstallSignalHandlers()
{
    if (::pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0
           && ::sigaction(SIGUSR1, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonavik_simhost"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    Orvo::SimHost::HostConfig config;
    bool fHelp = false;
    QString sError;
    if (!Orvo::SimHost::ReadCommandLine(QCoreApplication::arguments(), config, fHelp, sError)) {
        err << "sonavik_simhost: " << sError << Qt::endl;
        return 2;
    }
    if (fHelp) {
        out << sError << Qt::flush;
        return 0;
    }
    if (!InstallSignalHandlers()) {
        err << "sonavik_simhost: cannot install the signal handlers" << Qt::endl;
        return 2;
    }

    Orvo::SimHost::SimulationHost host(config);
    int exitCode = 0;
    QObject::connect(&host, &Orvo::SimHost::SimulationHost::Ready, [&host, &out]() {
        const Orvo::SimHost::HostConfig &running = host.GetConfig();
        out << "ready: " << running.gateways.size() << " gateways, " << running.GetTransmitterIds().size()
            << " transmitters on " << running.sNetworkInterface << Qt::endl;
    });
    QObject::connect(&host, &Orvo::SimHost::SimulationHost::Failed, [&err, &exitCode](const QString &sMessage) {
        err << "sonavik_simhost: " << sMessage << Qt::endl;
        exitCode = 1;
        QCoreApplication::exit(1);
    });
    QSocketNotifier signalNotifier(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, [&host, &out, &err]() {
        char byte = 0;
        bool fQuit = false;
        bool fReport = false;
        while (::read(s_signalPipe[0], &byte, 1) == 1) {
            fQuit = fQuit || byte != char(SIGUSR1);
            fReport = fReport || byte == char(SIGUSR1);
        }
        if (fReport) {
            host.StopTransmitters();
            const QHash<QString, quint64> sent = host.GetSentHeartbeats();
            const QHash<QString, uint> counters = host.GetLastHeartbeatCounters();
            for (const QString &sId : host.GetConfig().GetTransmitterIds())
                out << "sent " << sId << ' ' << sent.value(sId) << ' ' << counters.value(sId) << '\n';
            out << "sent-end" << Qt::endl;
        }
        if (fQuit) {
            err << "sonavik_simhost: stopping (" << host.GetSentHeartbeatTotal() << " heartbeats sent)" << Qt::endl;
            QCoreApplication::quit();
        }
    });

    if (!host.Start(sError)) {
        err << "sonavik_simhost: " << sError << Qt::endl;
        return 2;
    }
    const int loopCode = QCoreApplication::exec();
    host.Stop();
    return exitCode != 0 ? exitCode : loopCode;
}
