// Measured run of a whole show: 200 Zelt transmitters behind 2 simulated gateways, each sending
// five heartbeats a second (--transmitters-per-gateway N, --heartbeat-interval MS), 8 Rezize AD4Q
// receivers, 4 Kv70 and 8 EM 3732 receivers, every receiver metering at the rate its store asks
// for, against the application store of this build as the entry point makes it (the session
// stores, bound to the action creator, no QML scene). It reports, over the measured window (60 s by
// default) once every device is in its model:
//   - the CPU time of the application's process (every thread) per second of wall time, as a share
//     of one core, and per device update, with the updates counted as the stores' models see them
//     (rows changed in the gateway, transmitter, receiver unit and receiver channel models) and
//     the Zelt heartbeats that reached a transmitter's tree; the CPU time of each thread;
//   - the resident memory (VmRSS) before and after the window, and its peak (VmHWM);
//   - how late a 5 ms timer on the application's thread (the GUI thread of the program) fired:
//     the longest time that thread was blocked, and percentiles; beside it the thread's own CPU
//     time between two firings, which tells its own work from the machine's other processes. The
//     probe's 200 wake-ups a second cost CPU time themselves (each is a pass of the GUI thread's
//     event loop over every socket), so
//   - a second window of the same length follows with the probe stopped (--quiet-seconds N; 0
//     leaves it out): the application's own CPU time, on which the CPU goal is judged, while the
//     blocks are judged on the first window.
// The goal of the show is under 8 % of one core and no stretch of the GUI thread's own work (its CPU
// time between two firings of the probe) longer than 8 ms, half a frame of the window.
//
// What the application and its peers log goes to a file (--log FILE; by default
// sonavik_show_run.log in the temporary folder), so that the output is the measurement alone.
//
// --list-events-over-ms MS lists, after the summary, every event of the GUI thread and every probe
// interval in the window that took more than MS of the thread's CPU time, with its start and end on
// the monotonic clock, the thread's page faults and involuntary context switches meanwhile, and for
// an interval the kinds of events it held. A perf recording made with -k CLOCK_MONOTONIC (perf
// record -k CLOCK_MONOTONIC --call-graph dwarf -t PID) can then be cut to those times (perf script
// --time START,END). The listing costs a few system calls per event itself: leave it off for figures.
//
// The peers run in a process of their own (this program with --peers, started by the run itself):
// the simulation host with the gateways and transmitters, the fake ASCII receivers with their
// discovery heartbeats and the fake EM 3732 receivers, each on its own address (10.213.0.3 to
// .10 on sv-veth1, which the run adds to the namespace), so that the CPU time measured is the
// application's alone. It opens sockets and only runs inside the private test network:
//   scripts/netns-run build/bench/sonavik_show_run [--seconds N] [--settle-seconds N] [--probe-ms N]
//                                                  [--quiet-seconds N] [--transmitters-per-gateway N]
//                                                  [--heartbeat-interval MS] [--log FILE]
//                                                  [--list-events-over-ms MS]
// Not a test and not a Google Benchmark: one long run with a printed summary.

#include "devices/SerialPortList.h"
#include "devices/zelt/TransmitterDevice.h"
#include "stores/AppActionCreator.h"
#include "stores/ReceiverStore.h"
#include "stores/SessionStoreCreators.h"
#include "stores/TransmitterStore.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/em373x/FakeEm3732.h"
#include "tests/support/FreePorts.h"
#include "tests/support/wholecore/WholeCoreFixture.h"
#include "tools/simhost/SimulationHost.h"

#include "bench/BenchEmPeers.h"
#include "bench/EventKinds.h"
#include "bench/ProcessFigures.h"
#include "core/QSListModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Orvo;
using BenchSupport::Percentile;
using BenchSupport::PrintCpuByThread;
using BenchSupport::ProcessCpuSeconds;
using BenchSupport::StatusKb;
using BenchSupport::ThreadCpuSeconds;
using BenchSupport::ThreadCpuTime;
using BenchSupport::ThreadCpuTimes;
using TestSupport::FakeAsciiReceiver;
using TestSupport::FakeEm3732;
using TestSupport::FakeHeartbeatSender;
using TestSupport::WholeCoreFixture;

namespace {

// ---- the show ---------------------------------------------------------------------------------

constexpr int kGateways = 2;
// The defaults of --transmitters-per-gateway and --heartbeat-interval: five heartbeats a second of
// each of 200 transmitters.
constexpr int kTransmittersPerGateway = 100;
constexpr int kHeartbeatIntervalMs = 200;
constexpr uint kFirstGatewayId = 7001;
constexpr uint kFirstTransmitterId = 1001;
constexpr int kAd4q = 8;
constexpr int kKv70 = 4;
constexpr int kEm3732 = 8;
constexpr int kAnnounceIntervalMs = 1000;
// How often the lateness probe fires by default (--probe-ms).
constexpr int kLatenessTimerMs = 5;
constexpr int kGoalBlockMs = 8;
constexpr double kGoalCorePercent = 8.0;

const QString s_szInterface = QStringLiteral("sv-veth1");
const QHostAddress s_peer(QStringLiteral("10.213.0.2"));

QString Ad4qCid(int n)
{
    return QStringLiteral("ad4q-%1").arg(n + 1);
}

QString Kv70Cid(int n)
{
    return QStringLiteral("kv70-%1").arg(n + 1);
}

QString EmDeviceId(int n)
{
    return QStringLiteral("a0b1c2d3e%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

// Every EM 3732 receiver on an address of its own: the application tells them apart by address.
QHostAddress EmAddress(int n)
{
    return QHostAddress(QStringLiteral("10.213.0.%1").arg(3 + n));
}

bool InPrivateNetwork()
{
    return qgetenv("SONAVIK_IN_NETNS") == "1";
}

// Runs the event loop until the predicate holds (asked every 50 ms) or the time is up. The loop
// sleeps between events: processEvents with a time limit would poll without sleeping and burn the
// very CPU time that the run measures.
bool WaitFor(const std::function<bool()> &predicate, int nTimeoutMs)
{
    if (predicate())
        return true;
    const QDeadlineTimer deadline(nTimeoutMs);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (predicate() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(qMin(50, qMax(1, nTimeoutMs)));
    loop.exec();
    return predicate();
}

// The standard error the run started with: the log may have taken the process's own.
FILE *s_pErrors = stderr;

int Fail(const char *szWhere, const QString &sWhat)
{
    std::fprintf(s_pErrors, "sonavik_show_run%s: %s\n", szWhere, qPrintable(sWhat));
    std::fflush(s_pErrors);
    return 2;
}

// The layout of the show, as the run hands it to its peers.
struct Layout
{
    int nTransmittersPerGateway = kTransmittersPerGateway;
    int nHeartbeatIntervalMs = kHeartbeatIntervalMs;
};

// Sends everything this process writes to its standard error (its log and Qt's) to the file, and
// keeps the standard error it had for the run's own failures.
bool LogTo(const QString &sPath)
{
    const int nOriginal = ::dup(STDERR_FILENO);
    if (nOriginal >= 0)
        s_pErrors = ::fdopen(nOriginal, "w");
    if (!s_pErrors)
        s_pErrors = stderr;
    FILE *pLog = std::freopen(QFile::encodeName(sPath).constData(), "a", stderr);
    return pLog != nullptr;
}

// ---- the peers' process -------------------------------------------------------------------------

// A fake ASCII receiver, its discovery heartbeat, and its samples at the rate the store set.
struct AsciiPeer
{
    QString sCid;
    QString sFunction;
    int nSampleFields = 0;
    QStringList sampledChannels;
    std::unique_ptr<FakeAsciiReceiver> pFake;
    std::unique_ptr<FakeHeartbeatSender> pSender;
    std::unique_ptr<QTimer> pSampleTimer;
    int nTick = 0;
};

using BenchEmPeers::EmPeer;

// The rate in ms of a "< SET <channel> METER_RATE <ms> >" command, or -1 for any other command.
int MeterRateOf(const QString &sCommand)
{
    const QStringList words = sCommand.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int nItem = int(words.indexOf(QStringLiteral("METER_RATE")));
    if (words.size() < 2 || words.at(1) != QLatin1String("SET") || nItem < 0 || nItem + 1 >= words.size())
        return -1;
    bool fOk = false;
    const int nRate = words.at(nItem + 1).toInt(&fOk);
    return fOk ? nRate : -1;
}

int RunPeers(const Layout &layout)
{
    if (!InPrivateNetwork())
        return Fail(" --peers", QStringLiteral("needs the private test network (scripts/netns-run)"));
    // The peers end with the run, however it ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    SimHost::HostConfig config = SimHost::HostConfig::Grid(s_szInterface, kGateways, layout.nTransmittersPerGateway);
    config.heartbeatIntervalMs = uint(layout.nHeartbeatIntervalMs);
    const quint16 firstPort = TestSupport::FreeTcpPorts(s_peer, kGateways);
    for (int g = 0; g < config.gateways.size(); ++g)
        config.gateways[g].port = quint16(firstPort + g);
    SimHost::SimulationHost host(config);
    bool fHostReady = false;
    QObject::connect(&host, &SimHost::SimulationHost::Ready, [&fHostReady]() { fHostReady = true; });
    QObject::connect(&host, &SimHost::SimulationHost::Failed, [](const QString &sMessage) {
        Fail(" --peers", QStringLiteral("the simulation host failed: ") + sMessage);
        ::_exit(3);
    });

    std::vector<std::unique_ptr<AsciiPeer>> ascii;
    const auto addAscii = [&ascii](const QString &sCid, const QString &sFunction, const QString &sDeviceId,
                                   const TestSupport::FakeReceiverProfile &profile) {
        auto pPeer = std::make_unique<AsciiPeer>();
        pPeer->sCid = sCid;
        pPeer->sFunction = sFunction;
        pPeer->nSampleFields = profile.nSampleFields;
        pPeer->sampledChannels = profile.sampledChannels;
        pPeer->pFake = std::make_unique<FakeAsciiReceiver>(profile);
        pPeer->pFake->SetDeviceItem(QStringLiteral("DEVICE_ID"), QStringLiteral("{%1}").arg(sDeviceId));
        pPeer->pSender = std::make_unique<FakeHeartbeatSender>();
        pPeer->pSampleTimer = std::make_unique<QTimer>();
        AsciiPeer *pRaw = pPeer.get();
        // Levels that move, so that every sampled channel shows new readings.
        QObject::connect(pRaw->pSampleTimer.get(), &QTimer::timeout, [pRaw]() {
            ++pRaw->nTick;
            const int nRssi = 60 + (pRaw->nTick * 7 + int(pRaw->sCid.size())) % 30;
            for (const QString &sChannel : std::as_const(pRaw->sampledChannels))
                pRaw->pFake->SendSample(sChannel, pRaw->pFake->SampleFields(pRaw->nSampleFields, nRssi));
        });
        QObject::connect(pRaw->pFake.get(), &FakeAsciiReceiver::CommandReceived, [pRaw](const QString &sCommand) {
            const int nRate = MeterRateOf(sCommand);
            if (nRate == 0)
                pRaw->pSampleTimer->stop();
            else if (nRate > 0 && (!pRaw->pSampleTimer->isActive() || pRaw->pSampleTimer->interval() != nRate))
                pRaw->pSampleTimer->start(nRate);
        });
        ascii.push_back(std::move(pPeer));
    };
    for (int n = 0; n < kAd4q; ++n) {
        addAscii(Ad4qCid(n), QStringLiteral("AD4Q"), QStringLiteral("Stage-Q%1").arg(n + 1),
                 TestSupport::FakeProfiles::Ad4q(false));
        // One slot transmitter on the first channel, as a crew has them.
        ascii.back()->pFake->LinkTransmitter(QStringLiteral("1"), QStringLiteral("3"),
                                             QStringLiteral("Vox-Q%1").arg(n + 1), QStringLiteral("AD2"), true);
    }
    for (int n = 0; n < kKv70; ++n)
        addAscii(Kv70Cid(n), QStringLiteral("Orvo-KV70"), QStringLiteral("Stage-K%1").arg(n + 1),
                 TestSupport::FakeProfiles::Kv70());
    for (const auto &pPeer : ascii) {
        // The receiver is reached at the heartbeat's source port: the heartbeats leave from its TCP port.
        if (!pPeer->pFake->Listen(s_peer) || !pPeer->pSender->Bind(s_peer, pPeer->pFake->Port()))
            return Fail(" --peers", QStringLiteral("fake receiver %1 cannot listen").arg(pPeer->sCid));
    }

    std::vector<std::unique_ptr<EmPeer>> em;
    for (int n = 0; n < kEm3732; ++n) {
        FakeEm3732::Identity_t identity;
        identity.sDeviceId = EmDeviceId(n);
        identity.address = EmAddress(n);
        identity.sInterface = s_szInterface;
        std::unique_ptr<EmPeer> pPeer = BenchEmPeers::MakeEmPeer(identity);
        EmPeer *pRaw = pPeer.get();
        // The stream configuration carries the metering rate: the reports follow it.
        QObject::connect(pRaw->pFake.get(), &FakeEm3732::RequestReceived, [pRaw](quint32) {
            const int nRate = int(qMax(pRaw->pFake->Channel(1).meterRate, pRaw->pFake->Channel(2).meterRate));
            if (nRate > 0 && (!pRaw->pReportTimer->isActive() || pRaw->pReportTimer->interval() != nRate))
                pRaw->pReportTimer->start(nRate);
        });
        if (!pRaw->pFake->Start())
            return Fail(" --peers", QStringLiteral("fake EM 3732 %1 cannot start").arg(identity.sDeviceId));
        em.push_back(std::move(pPeer));
    }

    QString sError;
    if (!host.Start(sError))
        return Fail(" --peers", sError);
    if (!WaitFor([&fHostReady]() { return fHostReady; }, 60000))
        return Fail(" --peers", QStringLiteral("the simulation host did not get ready"));

    const auto announce = [&ascii]() {
        for (const auto &pPeer : ascii)
            pPeer->pSender->Send(
                FakeHeartbeatSender::Heartbeat(pPeer->sCid, pPeer->sFunction, {{QStringLiteral("name"), pPeer->sCid}}));
    };
    QTimer announceTimer;
    QObject::connect(&announceTimer, &QTimer::timeout, announce);
    announce();
    announceTimer.start(kAnnounceIntervalMs);

    std::printf("ready\n");
    std::fflush(stdout);
    // Serves until the run ends it (SIGTERM).
    return QCoreApplication::exec();
}

// ---- measuring ----------------------------------------------------------------------------------

double MonotonicSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The calling thread's minor page faults and involuntary context switches so far.
struct ThreadUsage
{
    long nFaults = 0;
    long nPreempted = 0;
};

ThreadUsage ThreadUsageNow()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_minflt, usage.ru_nivcsw};
}

// What the GUI thread's own work consists of: every event it handles at the top of its event loop is
// timed on the thread's CPU clock and filed under its kind (the event's type and the receiver's class,
// with the classes of the objects above a timer or socket notifier, which tell whose they are), and
// the events between two firings of the lateness probe are kept by kind until the next firing, so
// that the interval with the most CPU time of the thread can be told apart into its kinds. On while
// Start has been called; MeasuredApplication calls Event for every event, the probe Interval.
class HandlerRecorder
{
public:
    struct Kind
    {
        double maxMs = 0;
        double totalMs = 0;
        quint64 nEvents = 0;
    };
    using Kinds_t = std::map<QByteArray, Kind>;

    void Start(QThread *pThread)
    {
        m_pThread = pThread;
        m_kinds.clear();
        m_stretch.Clear();
        m_fOn = true;
    }
    void Stop() { m_fOn = false; }
    bool IsOn(QThread *pThread) const { return m_fOn && pThread == m_pThread; }

    // Events and probe intervals of more than this much of the thread's CPU time are listed one by
    // one (with their start and end on the monotonic clock, which perf record -k CLOCK_MONOTONIC
    // stamps its samples with); 0 lists none.
    void SetListedMs(double listedMs) { m_listedMs = listedMs; }
    bool ListsEvents() const { return m_listedMs > 0; }
    struct Listed
    {
        QByteArray kind;
        double ms = 0;
        double startSeconds = 0;
        double endSeconds = 0;
        // The thread's page faults (minor) and involuntary context switches meanwhile.
        long nFaults = 0;
        long nPreempted = 0;
    };
    const std::vector<Listed> &ListedEvents() const { return m_listed; }

    void Event(const QByteArray &kind, double ms, double startSeconds = 0, double endSeconds = 0, long nFaults = 0,
               long nPreempted = 0)
    {
        if (m_listedMs > 0 && ms > m_listedMs)
            m_listed.push_back({kind, ms, startSeconds, endSeconds, nFaults, nPreempted});
        for (Kinds_t *pKinds : {&m_kinds, &m_stretch.Current()}) {
            Kind &k = (*pKinds)[kind];
            k.maxMs = std::max(k.maxMs, ms);
            k.totalMs += ms;
            ++k.nEvents;
        }
    }
    // The probe fired after busyMs of the thread's CPU time since it fired before.
    void Interval(double busyMs)
    {
        if (!m_fOn)
            return;
        if (m_listedMs > 0) {
            const double nowSeconds = MonotonicSeconds();
            const ThreadUsage usage = ThreadUsageNow();
            if (busyMs > m_listedMs) {
                // What the interval held: each kind's events (count x longest = total), and the CPU
                // time of the thread outside every event (the event loop's own work between events,
                // or time the system charged to the thread).
                double eventsMs = 0;
                for (const auto &entry : m_stretch.Current())
                    eventsMs += entry.second.totalMs;
                QByteArray what = QByteArrayLiteral("(probe interval; outside events ")
                                  + QByteArray::number(busyMs - eventsMs, 'f', 2) + " ms):";
                for (const auto &[kind, k] : BenchSupport::SortedKinds(
                         m_stretch.Current(), [](const Kind &a, const Kind &b) { return a.totalMs > b.totalMs; })) {
                    if (k.totalMs >= 0.1)
                        what += QByteArray("\n        ") + QByteArray::number(k.nEvents) + " x max "
                                + QByteArray::number(k.maxMs, 'f', 2) + " = " + QByteArray::number(k.totalMs, 'f', 2)
                                + " ms  " + kind;
                }
                m_listed.push_back({what, busyMs, m_lastIntervalSeconds, nowSeconds,
                                    usage.nFaults - m_lastInterval.nFaults,
                                    usage.nPreempted - m_lastInterval.nPreempted});
            }
            m_lastIntervalSeconds = nowSeconds;
            m_lastInterval = usage;
        }
        m_stretch.Interval(busyMs);
    }

    // The kinds, longest single event first.
    std::vector<std::pair<QByteArray, Kind>> Kinds() const { return Sorted(m_kinds); }
    double LongestStretchMs() const { return m_stretch.LongestMs(); }
    std::vector<std::pair<QByteArray, Kind>> LongestStretch() const { return Sorted(m_stretch.Longest()); }

private:
    static std::vector<std::pair<QByteArray, Kind>> Sorted(const Kinds_t &kinds)
    {
        return BenchSupport::SortedKinds(kinds, [](const Kind &a, const Kind &b) { return a.maxMs > b.maxMs; });
    }

    bool m_fOn = false;
    QThread *m_pThread = nullptr;
    double m_listedMs = 0;
    std::vector<Listed> m_listed;
    double m_lastIntervalSeconds = 0;
    ThreadUsage m_lastInterval;
    Kinds_t m_kinds;
    BenchSupport::LongestStretch<Kind> m_stretch;
};

HandlerRecorder s_recorder;

// How late a repeating timer on this thread fires: the time this thread was blocked.
class LatenessProbe
{
public:
    explicit LatenessProbe(int nIntervalMs) : m_nIntervalMs(nIntervalMs)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(nIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            const qint64 nNow = m_clock.nsecsElapsed();
            const double cpuNow = ThreadCpuSeconds();
            const double lateMs = double(nNow - m_nLast) / 1e6 - m_nIntervalMs;
            // The thread's own CPU time in the interval: a late firing with little of it was the
            // machine's scheduler (another process ran), not work of the application.
            const double busyMs = (cpuNow - m_lastCpu) * 1e3;
            m_nLast = nNow;
            m_lastCpu = cpuNow;
            m_lateness.push_back(std::max(0.0, lateMs));
            m_busy.push_back(busyMs);
            s_recorder.Interval(busyMs);
        });
    }

    void Start()
    {
        m_clock.start();
        m_nLast = 0;
        m_lastCpu = ThreadCpuSeconds();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    // Forgets what was recorded (the next firing is measured from now).
    void Reset()
    {
        m_lateness.clear();
        m_busy.clear();
        m_nLast = m_clock.nsecsElapsed();
        m_lastCpu = ThreadCpuSeconds();
    }
    // How late each firing was, in ms.
    std::vector<double> Lateness() const { return m_lateness; }
    // The CPU time the thread spent between two firings, in ms.
    std::vector<double> Busy() const { return m_busy; }

private:
    const int m_nIntervalMs;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nLast = 0;
    double m_lastCpu = 0;
    std::vector<double> m_lateness;
    std::vector<double> m_busy;
};

// Times the events of the GUI thread at the top of its loop for the recorder (nested ones count in
// the event that sent them).
class MeasuredApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject *pReceiver, QEvent *pEvent) override
    {
        if (m_nDepth > 0 || !s_recorder.IsOn(QThread::currentThread()))
            return QCoreApplication::notify(pReceiver, pEvent);
        // The receiver may go with the event: its kind is taken first.
        const QByteArray kind = BenchSupport::EventKindOf(pReceiver, pEvent);
        ++m_nDepth;
        const bool fListing = s_recorder.ListsEvents();
        const double startSeconds = fListing ? MonotonicSeconds() : 0;
        const ThreadUsage usageBefore = fListing ? ThreadUsageNow() : ThreadUsage();
        const double start = ThreadCpuSeconds();
        const bool fResult = QCoreApplication::notify(pReceiver, pEvent);
        const double ms = (ThreadCpuSeconds() - start) * 1e3;
        const ThreadUsage usageAfter = fListing ? ThreadUsageNow() : ThreadUsage();
        const double endSeconds = fListing ? MonotonicSeconds() : 0;
        --m_nDepth;
        s_recorder.Event(kind, ms, startSeconds, endSeconds, usageAfter.nFaults - usageBefore.nFaults,
                         usageAfter.nPreempted - usageBefore.nPreempted);
        return fResult;
    }

private:
    int m_nDepth = 0;
};

void PrintKinds(const std::vector<std::pair<QByteArray, HandlerRecorder::Kind>> &kinds, size_t nMax)
{
    for (size_t n = 0; n < kinds.size() && n < nMax; ++n) {
        const auto &[kind, k] = kinds[n];
        std::printf("    max %7.3f ms  total %8.1f ms  %7llu events  %s\n", k.maxMs, k.totalMs,
                    static_cast<unsigned long long>(k.nEvents), kind.constData());
    }
}

// What the models report as changed while the run counts.
struct ModelCount
{
    const char *szName = "";
    quint64 nSignals = 0;
    quint64 nRows = 0;
    quint64 nInserted = 0;
    quint64 nRemoved = 0;
};

void CountModel(const QSListModel *pModel, ModelCount &count)
{
    QObject::connect(pModel, &QAbstractItemModel::dataChanged,
                     [&count](const QModelIndex &top, const QModelIndex &bottom) {
                         ++count.nSignals;
                         count.nRows += quint64(bottom.row() - top.row() + 1);
                     });
    QObject::connect(pModel, &QAbstractItemModel::rowsInserted, [&count](const QModelIndex &, int first, int last) {
        count.nInserted += quint64(last - first + 1);
    });
    QObject::connect(pModel, &QAbstractItemModel::rowsRemoved, [&count](const QModelIndex &, int first, int last) {
        count.nRemoved += quint64(last - first + 1);
    });
}

// Adds the EM 3732 receivers' addresses to the peer's side of the namespace's veth pair.
bool AddPeerAddresses(QString &sError)
{
    QList<QHostAddress> addresses;
    for (int n = 0; n < kEm3732; ++n)
        addresses.append(EmAddress(n));
    return BenchEmPeers::AddPeerAddresses(addresses, s_szInterface, sError);
}

QStringList Missing(const QSListModel *pModel, const QStringList &expected)
{
    const QStringList keys = WholeCoreFixture::Keys(pModel);
    QStringList missing;
    for (const QString &sKey : expected) {
        if (!keys.contains(sKey))
            missing.append(sKey);
    }
    return missing;
}

int RunShow(const QStringList &arguments)
{
    int nSeconds = 60;
    int nSettleSeconds = 5;
    int nProbeMs = kLatenessTimerMs;
    int nQuietSeconds = -1;
    Layout layout;
    QString sLog = QDir::temp().filePath(QStringLiteral("sonavik_show_run.log"));
    for (int n = 1; n < arguments.size(); ++n) {
        if (arguments.at(n) == QLatin1String("--seconds") && n + 1 < arguments.size())
            nSeconds = arguments.at(++n).toInt();
        else if (arguments.at(n) == QLatin1String("--settle-seconds") && n + 1 < arguments.size())
            nSettleSeconds = arguments.at(++n).toInt();
        else if (arguments.at(n) == QLatin1String("--probe-ms") && n + 1 < arguments.size())
            nProbeMs = arguments.at(++n).toInt();
        else if (arguments.at(n) == QLatin1String("--quiet-seconds") && n + 1 < arguments.size())
            nQuietSeconds = arguments.at(++n).toInt();
        else if (arguments.at(n) == QLatin1String("--transmitters-per-gateway") && n + 1 < arguments.size())
            layout.nTransmittersPerGateway = arguments.at(++n).toInt();
        else if (arguments.at(n) == QLatin1String("--heartbeat-interval") && n + 1 < arguments.size())
            layout.nHeartbeatIntervalMs = arguments.at(++n).toInt();
        else if (arguments.at(n) == QLatin1String("--log") && n + 1 < arguments.size())
            sLog = arguments.at(++n);
        else if (arguments.at(n) == QLatin1String("--list-events-over-ms") && n + 1 < arguments.size())
            s_recorder.SetListedMs(arguments.at(++n).toDouble());
        else
            return Fail("", QStringLiteral("usage: [--seconds N] [--settle-seconds N] [--probe-ms N] "
                                           "[--quiet-seconds N] [--transmitters-per-gateway N] "
                                           "[--heartbeat-interval MS] [--log FILE] [--list-events-over-ms MS] "
                                           "| --peers ..."));
    }
    if (nQuietSeconds < 0)
        nQuietSeconds = nSeconds;
    if (nSeconds <= 0 || nSettleSeconds < 0 || nProbeMs <= 0)
        return Fail("", QStringLiteral("the seconds and the probe's interval must be positive"));
    // Transmitter ids are 1 to 65279, from 1001 on.
    if (layout.nTransmittersPerGateway <= 0 || layout.nTransmittersPerGateway > 30000
        || layout.nHeartbeatIntervalMs <= 0 || layout.nHeartbeatIntervalMs > 65535)
        return Fail("", QStringLiteral("transmitters per gateway: 1 to 30000; heartbeat interval: 1 to 65535 ms"));
    if (!LogTo(sLog))
        return Fail("", QStringLiteral("cannot write the log to ") + sLog);
    if (!InPrivateNetwork())
        return Fail("", QStringLiteral("needs the private test network (scripts/netns-run)"));
    QString sError;
    if (!AddPeerAddresses(sError))
        return Fail("", sError);

    // The application data in a folder of its own; the USB scanners open no port of this machine.
    WholeCoreFixture::DataHome();
    SerialPortList::SetProvider([]() { return SerialPortList::PortList_t(); });

    QProcess peers;
    peers.setStandardErrorFile(sLog, QIODevice::Append);
    peers.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peers"), QString::number(layout.nTransmittersPerGateway),
                 QString::number(layout.nHeartbeatIntervalMs)});
    QByteArray peerOutput;
    if (!WaitFor(
            [&]() {
                peerOutput += peers.readAllStandardOutput();
                return peerOutput.contains("ready") || peers.state() == QProcess::NotRunning;
            },
            90000)
        || !peerOutput.contains("ready"))
        return Fail("", QStringLiteral("the peers did not start"));

    LatenessProbe probe(nProbeMs);
    probe.Start();
    const long nRssStart = StatusKb("VmRSS");
    QElapsedTimer loading;
    loading.start();

    auto pApp = std::make_unique<TestSupport::WholeCoreAppStore>();
    pApp->InitializeApplication();
    pApp->bind(WholeCoreFixture::Actions());
    auto *pTransmitters =
        qobject_cast<TransmitterStore *>(pApp->GetSessionStore(SessionStoreCreators::Kind::Transmitter));
    auto *pReceivers = qobject_cast<ReceiverStore *>(pApp->GetSessionStore(SessionStoreCreators::Kind::Receiver));
    if (!pTransmitters || !pReceivers)
        return Fail("", QStringLiteral("the application store has no transmitter or receiver store"));

    QStringList units, channels, gateways, transmitters;
    for (int n = 0; n < kAd4q; ++n) {
        units.append(Ad4qCid(n));
        for (const QString &sChannel : TestSupport::FakeProfiles::Ad4q(false).channels)
            channels.append(Ad4qCid(n) + QLatin1Char('|') + sChannel);
        transmitters.append(Ad4qCid(n) + QStringLiteral(":1:3"));
    }
    for (int n = 0; n < kKv70; ++n) {
        units.append(Kv70Cid(n));
        for (const QString &sChannel : TestSupport::FakeProfiles::Kv70().channels)
            channels.append(Kv70Cid(n) + QLatin1Char('|') + sChannel);
    }
    for (int n = 0; n < kEm3732; ++n) {
        units.append(EmDeviceId(n));
        channels.append(EmDeviceId(n) + QStringLiteral("|1"));
        channels.append(EmDeviceId(n) + QStringLiteral("|2"));
    }
    for (int g = 0; g < kGateways; ++g)
        gateways.append(QString::number(kFirstGatewayId + uint(g)));
    for (int t = 0; t < kGateways * layout.nTransmittersPerGateway; ++t)
        transmitters.append(QString::number(kFirstTransmitterId + uint(t)));

    const auto missing = [&]() {
        return Missing(pReceivers->GetUnitModel(), units) + Missing(pReceivers->GetChannelModel(), channels)
               + Missing(pTransmitters->GetConnectedGatewayModel(), gateways)
               + Missing(pTransmitters->GetTxConnectedModel(), transmitters);
    };
    if (!WaitFor([&]() { return missing().isEmpty(); }, 120000))
        return Fail("", QStringLiteral("not every device appeared: ") + missing().join(QStringLiteral(", ")));
    const double loadSeconds = double(loading.elapsed()) / 1000;
    const std::vector<double> loadLateness = probe.Lateness();
    // The receivers take their metering rates and the transmitters their first heartbeats.
    WaitFor([]() { return false; }, nSettleSeconds * 1000);

    ModelCount counts[] = {{"gateway rows"}, {"transmitter rows"}, {"receiver unit rows"}, {"receiver channel rows"}};
    CountModel(pTransmitters->GetConnectedGatewayModel(), counts[0]);
    CountModel(pTransmitters->GetTxConnectedModel(), counts[1]);
    CountModel(pReceivers->GetUnitModel(), counts[2]);
    CountModel(pReceivers->GetChannelModel(), counts[3]);
    quint64 nTreeHeartbeats = 0;
    using ZeltItem = Zelt::TransmitterDevice::Attributes::Item;
    QObject::connect(pTransmitters->GetTransmitterController(ZeltItem::Family::sZeltTransmitter).data(),
                     &DeviceController::AttributesUpdated,
                     [&nTreeHeartbeats](const QString &, const QString &, const AttributeItem::ItemViewList_t &views) {
                         if (!views.isEmpty() && views.last().item == ZeltItem::sRssiList)
                             ++nTreeHeartbeats;
                     });

    // The measured window.
    const long nRssBefore = StatusKb("VmRSS");
    const std::map<int, ThreadCpuTime> threadsBefore = ThreadCpuTimes();
    probe.Reset();
    s_recorder.Start(QThread::currentThread());
    QElapsedTimer window;
    window.start();
    const double cpuBefore = ProcessCpuSeconds();
    const double mainCpuBefore = ThreadCpuSeconds();
    WaitFor([]() { return false; }, nSeconds * 1000);
    const double cpuSeconds = ProcessCpuSeconds() - cpuBefore;
    const double mainCpuSeconds = ThreadCpuSeconds() - mainCpuBefore;
    const double wallSeconds = double(window.nsecsElapsed()) / 1e9;
    const std::vector<double> lateness = probe.Lateness();
    const std::vector<double> busy = probe.Busy();
    const std::map<int, ThreadCpuTime> threadsAfter = ThreadCpuTimes();
    const long nRssAfter = StatusKb("VmRSS");
    quint64 nUpdates = 0;
    for (const ModelCount &count : counts)
        nUpdates += count.nRows;
    const quint64 nWindowHeartbeats = nTreeHeartbeats;
    std::vector<ModelCount> windowCounts(std::begin(counts), std::end(counts));

    // The same show without the probe: its wake-ups are the measurement's own work, not the
    // application's, and each one costs the GUI thread a pass of its event loop.
    probe.Stop();
    s_recorder.Stop();
    const quint64 nUpdatesBeforeQuiet = nUpdates;
    QElapsedTimer quietWindow;
    quietWindow.start();
    const double quietCpuBefore = ProcessCpuSeconds();
    if (nQuietSeconds > 0)
        WaitFor([]() { return false; }, nQuietSeconds * 1000);
    const double quietCpuSeconds = ProcessCpuSeconds() - quietCpuBefore;
    const double quietWallSeconds = double(quietWindow.nsecsElapsed()) / 1e9;
    quint64 nQuietUpdates = 0;
    for (const ModelCount &count : counts)
        nQuietUpdates += count.nRows;
    nQuietUpdates -= nUpdatesBeforeQuiet;
    const quint64 nQuietHeartbeats = nTreeHeartbeats - nWindowHeartbeats;
    const double quietCorePercent = quietWallSeconds > 0 ? 100.0 * quietCpuSeconds / quietWallSeconds : 0;
    const long nHwm = StatusKb("VmHWM");
    const QStringList missingAtEnd = missing();
    const double corePercent = 100.0 * cpuSeconds / wallSeconds;
    const double maxBlockMs = lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end());
    const double maxBusyMs = busy.empty() ? 0 : *std::max_element(busy.begin(), busy.end());

    std::printf("\nshow: %d Zelt transmitters behind %d gateways (heartbeat interval %d ms), %d AD4Q, %d Kv70, "
                "%d EM 3732 receivers\n",
                kGateways * layout.nTransmittersPerGateway, kGateways, layout.nHeartbeatIntervalMs, kAd4q, kKv70,
                kEm3732);
    std::printf("the log of the application and its peers: %s\n", qPrintable(sLog));
    std::printf("every device in its model after %.1f s (GUI thread blocked at most %.1f ms meanwhile)\n", loadSeconds,
                loadLateness.empty() ? 0.0 : *std::max_element(loadLateness.begin(), loadLateness.end()));
    std::printf("measured window: %.1f s\n", wallSeconds);
    std::printf("  CPU (application process, every thread): %.3f s = %.2f %% of one core (goal < %.0f %%)\n",
                cpuSeconds, corePercent, kGoalCorePercent);
    std::printf("  CPU of the GUI thread: %.3f s = %.2f %% of one core\n", mainCpuSeconds,
                100.0 * mainCpuSeconds / wallSeconds);
    std::printf("  device updates: %llu (%.0f/s), %.1f us CPU per update\n", static_cast<unsigned long long>(nUpdates),
                double(nUpdates) / wallSeconds, nUpdates ? 1e6 * cpuSeconds / double(nUpdates) : 0.0);
    for (const ModelCount &count : windowCounts)
        std::printf("    %-22s %8llu rows in %8llu signals (%llu inserted, %llu removed)\n", count.szName,
                    static_cast<unsigned long long>(count.nRows), static_cast<unsigned long long>(count.nSignals),
                    static_cast<unsigned long long>(count.nInserted), static_cast<unsigned long long>(count.nRemoved));
    std::printf("  Zelt heartbeats in trees: %llu (%.0f/s), %.1f us CPU per heartbeat\n",
                static_cast<unsigned long long>(nWindowHeartbeats), double(nWindowHeartbeats) / wallSeconds,
                nWindowHeartbeats ? 1e6 * cpuSeconds / double(nWindowHeartbeats) : 0.0);
    std::printf("  memory: VmRSS %ld kB at start, %ld kB before the window, %ld kB after (%+ld kB); VmHWM %ld kB\n",
                nRssStart, nRssBefore, nRssAfter, nRssAfter - nRssBefore, nHwm);
    std::printf("  GUI thread lateness (%d ms timer, %zu firings): max %.2f ms, p50 %.2f, p99 %.2f, p99.9 %.2f ms\n",
                nProbeMs, lateness.size(), maxBlockMs, Percentile(lateness, 0.5), Percentile(lateness, 0.99),
                Percentile(lateness, 0.999));
    std::printf("  GUI thread's own CPU time between two firings: max %.2f ms, p99 %.2f, p99.9 %.2f ms (goal <= %d "
                "ms; what of the lateness was the application's work, the rest was the machine's scheduler)\n",
                maxBusyMs, Percentile(busy, 0.99), Percentile(busy, 0.999), kGoalBlockMs);
    std::printf("  GUI thread's events by kind, longest first (CPU time, with the recording's own cost):\n");
    PrintKinds(s_recorder.Kinds(), 12);
    std::printf("  the probe interval with the most of the GUI thread's CPU time (%.2f ms), by kind:\n",
                s_recorder.LongestStretchMs());
    PrintKinds(s_recorder.LongestStretch(), 8);
    if (s_recorder.ListsEvents()) {
        std::printf("  the events and probe intervals over the listed CPU time, in order (monotonic clock, s):\n");
        for (const HandlerRecorder::Listed &listed : s_recorder.ListedEvents())
            std::printf("    %7.3f ms  %.6f .. %.6f  %4ld faults %3ld preempted  %s\n", listed.ms, listed.startSeconds,
                        listed.endSeconds, listed.nFaults, listed.nPreempted, listed.kind.constData());
    }
    std::printf("  CPU by thread:\n");
    PrintCpuByThread(threadsBefore, threadsAfter);
    if (nQuietSeconds > 0) {
        std::printf("the same show without the lateness probe, next window: %.1f s\n", quietWallSeconds);
        std::printf("  CPU (application process, every thread): %.3f s = %.2f %% of one core (goal < %.0f %%); "
                    "the probe's own share above: %.2f points\n",
                    quietCpuSeconds, quietCorePercent, kGoalCorePercent, corePercent - quietCorePercent);
        std::printf("  device updates: %llu (%.0f/s), %.1f us CPU per update; Zelt heartbeats in trees: %llu\n",
                    static_cast<unsigned long long>(nQuietUpdates), double(nQuietUpdates) / quietWallSeconds,
                    nQuietUpdates ? 1e6 * quietCpuSeconds / double(nQuietUpdates) : 0.0,
                    static_cast<unsigned long long>(nQuietHeartbeats));
    }
    if (!missingAtEnd.isEmpty())
        std::printf("  missing at the end: %s\n", qPrintable(missingAtEnd.join(QStringLiteral(", "))));
    // The application's cost is judged without the probe when that window ran, its blocks with it.
    const double judgedPercent = nQuietSeconds > 0 ? quietCorePercent : corePercent;
    const bool fGoal = judgedPercent < kGoalCorePercent && maxBusyMs <= kGoalBlockMs;
    std::printf("goal (< %.0f %% of one core: %.2f %%, no stretch of the GUI thread's own work > %d ms: %.2f ms): %s\n",
                kGoalCorePercent, judgedPercent, kGoalBlockMs, maxBusyMs, fGoal ? "met" : "missed");
    std::fflush(stdout);

    pApp.reset();
    peers.terminate();
    if (!peers.waitForFinished(10000))
        peers.kill();
    peers.waitForFinished(5000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    MeasuredApplication application(argc, argv);
    const QStringList arguments = application.arguments();

    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--peers")) {
        Layout layout;
        layout.nTransmittersPerGateway = arguments.at(2).toInt();
        layout.nHeartbeatIntervalMs = arguments.at(3).toInt();
        return RunPeers(layout);
    }
    return RunShow(arguments);
}
