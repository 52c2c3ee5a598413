// sonavik_test_device_host: a show's worth of simulated equipment of every family in one process,
// for the demo (scripts/demo), the screenshots and the crew's-day runs (scripts/screenshot, whose
// step runner starts it) and manual runs: simulated Zelt gateways with their transmitters, Rezize
// AD4D and AD4Q receivers with a linked slot transmitter, Kv70 and EM 3732 receivers, announced and
// metering as the devices do. These are the peers of the whole-core tests (WholeCoreFixture), run
// without an application store.
//
//     sonavik_test_device_host [--gateways N] [--transmitters-per-gateway M] [--ad4d N] [--ad4q N]
//                              [--kv70 N] [--em3732 N] [--control]
//
// It prints "ready: ..." once every device is up and serves until SIGINT or SIGTERM. Exit code 2:
// an unusable option, 1: a device could not start (also outside the private test network, which it
// refuses).
//
// With --control it also reads control lines on its standard input and answers each with exactly
// one line on its standard output (its log goes to standard error), and it ends when its input
// closes. Ids are those the devices announce: Zelt transmitter and gateway ids ("1001", "7001"),
// the ASCII receivers' cids ("ad4d-1", "ad4q-2", "kv70-3"), EM 3732 ids as the program shows them
// ("EM373-D3E001") or as announced ("a0b1c2d3e001"). Every malformed line or unknown id is
// answered with "error <reason>"; values are given as the device holds them.
//   ready                                 "ready"
//   zelt ids                              the transmitter ids, space-separated
//   zelt gateways                         the gateway ids, space-separated
//   zelt value <txId> <key>               a top-level value of the transmitter ("name",
//                                         "audioMicGain", "groupMask"), its text
//   zelt gateway stop|start <gatewayId>   takes the gateway off the network / back: "ok"
//   zelt silent <txId> on|off             the transmitter's heartbeats stop (out of every gateway's
//                                         range) / go on: "ok"
//   ascii ids                             the receivers' cids
//   ascii value <cid> <channel> <item>    a channel item ("CHAN_NAME"), its text without braces,
//                                         trimmed ("Lead")
//   ascii raw <cid> <channel> <item>      the same as the receiver sends it ("{Lead}")
//   ascii device <cid> <item>             a device item ("DEVICE_ID"), without braces, trimmed
//   ascii count <cid> <text...>           how many commands received so far hold the text
//                                         ("ascii count ad4d-1 SET 1 CHAN_NAME")
//   ascii announce <cid> on|off           its heartbeats go on / stop: "ok"
//   ascii silent <cid> on|off             it stops announcing and closes and refuses every
//                                         connection (taken away) / announces and accepts again: "ok"
//   em ids                                the EM 3732 ids as the program shows them
//   em value <id> <channel> <key>         a value of channel 1 or 2 in wire form: frequency (kHz),
//                                         label, squelch and audioGain (the wire indexes),
//                                         audioMute, lockMode, antenna, meterRate
//   em reporting <id> on|off              its level reports go on / stop: "ok"
//   em silent <id> on|off                 it answers nothing and announces nothing / again: "ok"
//   ignore zelt|ascii|em <id> on|off      the device takes no setting and answers none (a Zelt
//                                         transmitter obeys no relayed frame, an ASCII receiver no
//                                         SET, an EM 3732 no configuration set): "ok"
//   delay zelt|ascii|em <id> <ms>         the device applies and answers each setting only MS
//                                         later (0: at once), so that it shows as pending: "ok"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/em373x/FakeEm3732.h"
#include "tests/support/wholecore/WholeCoreFixture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

using TestSupport::FakeAsciiReceiver;
using TestSupport::FakeEm3732;
using TestSupport::WholeCoreFixture;

int s_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
}

QString Error(const QString &sReason)
{
    return QStringLiteral("error ") + sReason;
}

// "on" or "off"; false for anything else.
bool Switch(const QString &sWord, bool &fOn)
{
    fOn = sWord == QLatin1String("on");
    return fOn || sWord == QLatin1String("off");
}

// A raw item text without its braces, trimmed.
QString Unbraced(const QString &sRaw)
{
    QString sText = sRaw.trimmed();
    if (sText.startsWith(QLatin1Char('{')) && sText.endsWith(QLatin1Char('}')))
        sText = sText.mid(1, sText.size() - 2);
    return sText.trimmed();
}

// The control of the devices: one answer per line (the header comment lists them).
class Control
{
public:
    explicit Control(WholeCoreFixture &devices) : m_devices(devices) {}

    QString Answer(const QString &sLine)
    {
        const QStringList words = sLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString sFamily = words.value(0);
        if (sFamily == QLatin1String("ready") && words.size() == 1)
            return QStringLiteral("ready");
        if (sFamily == QLatin1String("zelt"))
            return Zelt(words);
        if (sFamily == QLatin1String("ascii"))
            return Ascii(words);
        if (sFamily == QLatin1String("em"))
            return Em(words);
        if (sFamily == QLatin1String("ignore"))
            return Ignore(words);
        if (sFamily == QLatin1String("delay"))
            return Delay(words);
        return Error(QStringLiteral("unknown control line: ") + sLine);
    }

private:
    QString Zelt(const QStringList &words)
    {
        TestSupport::ZeltRadio &zelt = m_devices.Zelt();
        const QString sWhat = words.value(1);
        if (sWhat == QLatin1String("ids") && words.size() == 2)
            return zelt.TransmitterIds().join(QLatin1Char(' '));
        if (sWhat == QLatin1String("gateways") && words.size() == 2)
            return zelt.GatewayIds().join(QLatin1Char(' '));
        if (sWhat == QLatin1String("value") && words.size() == 4) {
            if (!zelt.HasTransmitter(words.at(2)))
                return Error(QStringLiteral("no Zelt transmitter ") + words.at(2));
            const QVariant value = zelt.TransmitterValue(words.at(2), words.at(3));
            if (!value.isValid())
                return Error(QStringLiteral("the transmitter %1 has no value %2").arg(words.at(2), words.at(3)));
            return value.toString();
        }
        bool fOn = false;
        if (sWhat == QLatin1String("silent") && words.size() == 4 && Switch(words.at(3), fOn)) {
            return zelt.SetTransmitterOutOfRange(words.at(2), fOn)
                       ? QStringLiteral("ok")
                       : Error(QStringLiteral("no Zelt transmitter ") + words.at(2));
        }
        if (sWhat == QLatin1String("gateway") && words.size() == 4) {
            const QString sAction = words.at(2);
            const QString sId = words.at(3);
            if (!zelt.GatewayIds().contains(sId))
                return Error(QStringLiteral("no Zelt gateway ") + sId);
            if (sAction == QLatin1String("stop"))
                return zelt.StopGateway(sId) ? QStringLiteral("ok") : Error(QStringLiteral("cannot stop ") + sId);
            if (sAction == QLatin1String("start"))
                return zelt.StartGateway(sId) ? QStringLiteral("ok") : Error(QStringLiteral("cannot start ") + sId);
        }
        return Error(QStringLiteral("zelt takes ids, gateways, value <txId> <key>, silent <txId> on|off, "
                                    "gateway stop|start <id>"));
    }

    QString Ascii(const QStringList &words)
    {
        const QString sWhat = words.value(1);
        if (sWhat == QLatin1String("ids") && words.size() == 2) {
            QStringList cids;
            for (const WholeCoreFixture::AsciiReceiver_t *pReceiver : m_devices.AsciiReceivers())
                cids.append(pReceiver->sCid);
            return cids.join(QLatin1Char(' '));
        }
        if (words.size() < 3)
            return Error(QStringLiteral("ascii takes ids, value, raw, device, count, announce"));
        WholeCoreFixture::AsciiReceiver_t *pReceiver = m_devices.AsciiReceiver(words.at(2));
        if (!pReceiver)
            return Error(QStringLiteral("no ASCII receiver ") + words.at(2));
        FakeAsciiReceiver *pFake = pReceiver->pFake.get();
        if ((sWhat == QLatin1String("value") || sWhat == QLatin1String("raw")) && words.size() == 5) {
            if (!pReceiver->channels.contains(words.at(3)))
                return Error(QStringLiteral("%1 has no channel %2").arg(pReceiver->sCid, words.at(3)));
            const QString sRaw = pFake->ChannelItem(words.at(3), words.at(4));
            if (sRaw.isNull())
                return Error(QStringLiteral("%1 holds no channel item %2").arg(pReceiver->sCid, words.at(4)));
            return sWhat == QLatin1String("raw") ? sRaw : Unbraced(sRaw);
        }
        if (sWhat == QLatin1String("device") && words.size() == 4) {
            const QString sRaw = pFake->DeviceItem(words.at(3));
            if (sRaw.isNull())
                return Error(QStringLiteral("%1 holds no device item %2").arg(pReceiver->sCid, words.at(3)));
            return Unbraced(sRaw);
        }
        if (sWhat == QLatin1String("count") && words.size() > 3) {
            const QString sText = words.mid(3).join(QLatin1Char(' '));
            int nCount = 0;
            for (const QString &sCommand : pFake->Commands())
                nCount += sCommand.contains(sText) ? 1 : 0;
            return QString::number(nCount);
        }
        bool fOn = false;
        if (sWhat == QLatin1String("announce") && words.size() == 4 && Switch(words.at(3), fOn)) {
            m_devices.SetAnnouncing(pReceiver->sCid, fOn);
            return QStringLiteral("ok");
        }
        if (sWhat == QLatin1String("silent") && words.size() == 4 && Switch(words.at(3), fOn)) {
            m_devices.SetAnnouncing(pReceiver->sCid, !fOn);
            pFake->SetRefusesConnections(fOn);
            return QStringLiteral("ok");
        }
        return Error(QStringLiteral("ascii takes ids, value|raw <cid> <channel> <item>, device <cid> <item>, "
                                    "count <cid> <text>, announce|silent <cid> on|off"));
    }

    QString Em(const QStringList &words)
    {
        const QString sWhat = words.value(1);
        if (sWhat == QLatin1String("ids") && words.size() == 2) {
            QStringList ids;
            for (const FakeEm3732 *pFake : m_devices.EmReceivers())
                ids.append(WholeCoreFixture::DisplayedEmId(pFake));
            return ids.join(QLatin1Char(' '));
        }
        if (words.size() < 3)
            return Error(QStringLiteral("em takes ids, value, reporting, silent"));
        FakeEm3732 *pFake = m_devices.EmReceiver(words.at(2));
        if (!pFake)
            return Error(QStringLiteral("no EM 3732 ") + words.at(2));
        if (sWhat == QLatin1String("value") && words.size() == 5) {
            const QString sChannel = words.at(3);
            if (sChannel != QLatin1String("1") && sChannel != QLatin1String("2"))
                return Error(QStringLiteral("an EM 3732 has the channels 1 and 2, not ") + sChannel);
            const FakeEm3732::Channel_t &channel = pFake->Channel(sChannel.toInt());
            const QString sKey = words.at(4);
            if (sKey == QLatin1String("frequency"))
                return QString::number(channel.frequency);
            if (sKey == QLatin1String("label"))
                return QString::fromLatin1(channel.label);
            if (sKey == QLatin1String("squelch"))
                return QString::number(channel.squelch);
            if (sKey == QLatin1String("audioGain"))
                return QString::number(channel.audioGain);
            if (sKey == QLatin1String("audioMute"))
                return QString::number(channel.audioMute);
            if (sKey == QLatin1String("lockMode"))
                return QString::number(channel.lockMode);
            if (sKey == QLatin1String("antenna"))
                return QString::number(channel.antenna);
            if (sKey == QLatin1String("meterRate"))
                return QString::number(channel.meterRate);
            return Error(QStringLiteral("an EM 3732 channel has no value ") + sKey);
        }
        bool fOn = false;
        if (sWhat == QLatin1String("reporting") && words.size() == 4 && Switch(words.at(3), fOn)) {
            m_devices.SetEmReporting(pFake, fOn);
            return QStringLiteral("ok");
        }
        if (sWhat == QLatin1String("silent") && words.size() == 4 && Switch(words.at(3), fOn)) {
            pFake->SetSilent(fOn);
            return QStringLiteral("ok");
        }
        return Error(QStringLiteral("em takes ids, value <id> <channel> <key>, reporting <id> on|off, "
                                    "silent <id> on|off"));
    }

    QString Ignore(const QStringList &words)
    {
        bool fOn = false;
        if (words.size() != 4 || !Switch(words.at(3), fOn))
            return Error(QStringLiteral("ignore takes zelt|ascii|em <id> on|off"));
        return ForDevice(
            words.at(1), words.at(2),
            [this, fOn](const QString &sId) { return m_devices.Zelt().SetTransmitterIgnoring(sId, fOn); },
            [fOn](FakeAsciiReceiver &receiver) { receiver.SetIgnoresSets(fOn); },
            [fOn](FakeEm3732 &em) { em.SetIgnoresSets(fOn); });
    }

    QString Delay(const QStringList &words)
    {
        bool fNumber = false;
        const int nMs = words.value(3).toInt(&fNumber);
        if (words.size() != 4 || !fNumber || nMs < 0 || nMs > 600000)
            return Error(QStringLiteral("delay takes zelt|ascii|em <id> <ms> (0 to 600000)"));
        return ForDevice(
            words.at(1), words.at(2),
            [this, nMs](const QString &sId) { return m_devices.Zelt().SetTransmitterRelayDelay(sId, nMs); },
            [nMs](FakeAsciiReceiver &receiver) { receiver.SetSetDelay(nMs); },
            [nMs](FakeEm3732 &em) { em.SetSetDelay(nMs); });
    }

    // Applies the family's action to the device sId of sFamily: to a Zelt transmitter by its id (the
    // action tells whether there is one), to the fake of an ASCII receiver or of an EM 3732 once it is
    // found. "ok", or the error that names the missing device or family.
    template <typename Zelt_t, typename Ascii_t, typename Em_t>
    QString ForDevice(const QString &sFamily, const QString &sId, Zelt_t zelt, Ascii_t ascii, Em_t em)
    {
        if (sFamily == QLatin1String("zelt"))
            return zelt(sId) ? QStringLiteral("ok") : Error(QStringLiteral("no Zelt transmitter ") + sId);
        if (sFamily == QLatin1String("ascii")) {
            WholeCoreFixture::AsciiReceiver_t *pReceiver = m_devices.AsciiReceiver(sId);
            if (!pReceiver)
                return Error(QStringLiteral("no ASCII receiver ") + sId);
            ascii(*pReceiver->pFake);
            return QStringLiteral("ok");
        }
        if (sFamily == QLatin1String("em")) {
            FakeEm3732 *pFake = m_devices.EmReceiver(sId);
            if (!pFake)
                return Error(QStringLiteral("no EM 3732 ") + sId);
            em(*pFake);
            return QStringLiteral("ok");
        }
        return Error(QStringLiteral("no family ") + sFamily + QStringLiteral(" (zelt, ascii, em)"));
    }

    WholeCoreFixture &m_devices;
};

// Reads control lines from the standard input and answers them on the standard output; the end
// of the input ends the program.
class ControlReader : public QObject
{
public:
    explicit ControlReader(Control &control) : m_control(control), m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this]() { Read(); });
    }

private:
    void Read()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t nRead = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (nRead > 0) {
                m_input.append(buffer, nRead);
                continue;
            }
            if (nRead == 0) {
                m_notifier.setEnabled(false);
                QCoreApplication::exit(0);
            }
            break;
        }
        qsizetype nEnd = 0;
        while ((nEnd = m_input.indexOf('\n')) >= 0) {
            const QString sLine = QString::fromUtf8(m_input.left(nEnd)).trimmed();
            m_input.remove(0, nEnd + 1);
            const QString sAnswer = m_control.Answer(sLine);
            std::printf("%s\n", sAnswer.simplified().toUtf8().constData());
            std::fflush(stdout);
        }
    }

    Control &m_control;
    QSocketNotifier m_notifier;
    QByteArray m_input;
};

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
    const QCommandLineOption control(QStringLiteral("control"),
                                     QStringLiteral("Control lines on standard input, answers on standard output"));
    parser.addOptions({gateways, transmitters, ad4d, ad4q, kv70, em, control});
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
    Control controlLines(devices);
    std::unique_ptr<ControlReader> pReader;
    if (parser.isSet(control))
        pReader = std::make_unique<ControlReader>(controlLines);
    const int nExit = QCoreApplication::exec();
    pReader.reset();
    devices.StopDevices();
    return nExit;
}
