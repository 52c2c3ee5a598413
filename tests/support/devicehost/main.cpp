// sonavik_test_device_host: a show's worth of simulated equipment of every family in one process,
// for the demo (scripts/demo), the screenshots (scripts/screenshot) and manual runs: simulated Zelt
// gateways with their transmitters, Rezize AD4D and AD4Q receivers with a linked slot transmitter,
// Kv70 and EM 3732 receivers, announced and metering as the devices do. These are the peers of the
// whole-core tests (WholeCoreFixture), run without an application store.
//
//     sonavik_test_device_host [--gateways N] [--transmitters-per-gateway M] [--ad4d N] [--ad4q N]
//                              [--kv70 N] [--em3732 N]
//
// It prints "ready" once every device is up and serves until SIGINT or SIGTERM. Exit code 2: an
// unusable option, 1: a device could not start (also outside the private test network, which it
// refuses).
#include "tests/support/wholecore/WholeCoreFixture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated equipment of every family for the private test network"));
    parser.addHelpOption();
    const QCommandLineOption gateways(QStringLiteral("gateways"), QStringLiteral("Zelt gateways"), QStringLiteral("N"),
                                      QStringLiteral("2"));
    const QCommandLineOption transmitters(QStringLiteral("transmitters-per-gateway"),
                                          QStringLiteral("Zelt transmitters each gateway hears"), QStringLiteral("M"),
                                          QStringLiteral("6"));
    const QCommandLineOption ad4d(QStringLiteral("ad4d"), QStringLiteral("Rezize AD4D receivers"), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption ad4q(QStringLiteral("ad4q"), QStringLiteral("Rezize AD4Q receivers"), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption kv70(QStringLiteral("kv70"), QStringLiteral("Kv70 receivers"), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption em(QStringLiteral("em3732"), QStringLiteral("EM 3732 receivers"), QStringLiteral("N"),
                                QStringLiteral("2"));
    parser.addOptions({gateways, transmitters, ad4d, ad4q, kv70, em});
    parser.process(application);

    const auto count = [&parser](const QCommandLineOption &option, int nMax, int &nValue) {
        bool fNumber = false;
        nValue = parser.value(option).toInt(&fNumber);
        return fNumber && nValue >= 0 && nValue <= nMax;
    };
    TestSupport::WholeCoreConfig_t config;
    if (!count(gateways, 8, config.zelt.nGateways) || !count(transmitters, 200, config.zelt.nTransmittersPerGateway)
        || !count(ad4d, 8, config.nAd4d) || !count(ad4q, 8, config.nAd4q) || !count(kv70, 8, config.nKv70)
        || !count(em, 8, config.nEm3732)) {
        std::fprintf(stderr, "sonavik_test_device_host: counts are whole numbers (at most 8 devices of a kind, 200 "
                             "transmitters per gateway)\n");
        return 2;
    }

    if (::pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 2;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    QSocketNotifier notifier(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &application, []() { QCoreApplication::exit(0); });

    TestSupport::WholeCoreFixture devices(config);
    QString sError;
    if (!devices.StartDevices(sError)) {
        std::fprintf(stderr, "sonavik_test_device_host: %s\n", qPrintable(sError));
        return 1;
    }
    std::printf("ready: %d gateways with %d transmitters each, %d AD4D, %d AD4Q, %d Kv70, %d EM 3732\n",
                config.zelt.nGateways, config.zelt.nTransmittersPerGateway, config.nAd4d, config.nAd4q, config.nKv70,
                config.nEm3732);
    std::fflush(stdout);
    const int nExit = QCoreApplication::exec();
    devices.StopDevices();
    return nExit;
}
