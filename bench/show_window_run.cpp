// Measured run of the show with the main window open: the program itself (RunSonavik with the main
// document, as build/app/sonavik starts it) with a probe installed as the application object is made,
// on a session of 100 channels bound to the devices of the show that sonavik_show_run runs without a
// window (200 Zelt transmitters behind 2 gateways at five heartbeats a second, 8 AD4Q, 4 Kv70 and 8
// EM 3732 receivers; the peers are that program's own, `sonavik_show_run --peers`, in a process of
// their own). It reports, one figure a line:
//   - start-up: from the start of the process (its start time in /proc, 10 ms steps) to the first
//     frame swapped with the session's strips complete in the grid, and to every device in its model;
//   - after a settle period, scene switches and zoom steps, each from the request to the first frame
//     swapped after the grid took it (its cells show cards while their strips are being built), and
//     to the first frame with every shown strip complete, with the GUI thread's longest block until
//     each and until a second after the latter (the pictures of a new zoom are painted again over
//     the frames after it);
//   - a measured window (60 s by default) with a lateness probe on the GUI thread (a 5 ms timer: how
//     late it fires, and the thread's own CPU time between two firings) and every event the thread
//     handles filed by kind (the time from an event's start to the start of the next one, on the
//     thread's CPU clock and on the wall clock, so a nested event takes its share from the one that
//     sent it; the kinds that Qt sends from within another event's handling, such as an item's
//     ChildAdded, are left with the event that sent them), the frames (the intervals of frameSwapped, and the time from
//     beforeSynchronizing to frameSwapped; the update requests that the window's frame pacer held back, and
//     how many of them its fallback timer asked again), the process's CPU time per second of wall time and by thread,
//     the X server's CPU time (SONAVIK_XSERVER_PID), VmRSS before and after and VmHWM, the device updates the stores'
//     models report;
//   - a second window of the same length with the probe and the recording stopped (the frames still
//     counted), on which the CPU figure is judged, as sonavik_show_run judges its own.
// Goals: no block of the GUI thread over 16 ms; the window adds at most 10 % of a core to the show
// without it (scripts/show-window-run runs both and compares); start-up to the first frame with the
// session under 2 s. It ends the program itself (no save question: the session is not saved). Its USB
// scanners, as sonavik_show_run's, find no serial port, so that both runs do the same but for the window.
//
// The session and the program's settings are written first, by this program in another mode, into a
// home folder of their own, which the measured run then uses as its XDG folders:
//   sonavik_show_window_run --write-home DIR
//   sonavik_show_window_run [--seconds N] [--quiet-seconds N] [--settle-seconds N] [--probe-ms N]
//                           [--devices-timeout-seconds N] [--pointer-outside]   (and the program's own
//                           options; --pointer-outside moves the pointer from the grid to the window's
//                           title bar for the measured windows)
// Both open sockets: they run only inside the private test network (scripts/show-window-run runs
// them under Xvfb and openbox there). Not a test and not a Google Benchmark: one long run with a
// printed summary.

#include "app/startup/SlicedIncubationController.h"
#include "app/startup/Startup.h"
#include "bench/BenchShow.h"
#include "bench/EventKinds.h"
#include "bench/ProcessFigures.h"
#include "core/QSListModel.h"
#include "devices/SerialPortList.h"
#include "stores/AppActionCreator.h"
#include "stores/AppActionTypes.h"
#include "stores/AppStore.h"
#include "stores/ChannelStore.h"
#include "stores/ReceiverStore.h"
#include "stores/SessionStoreCreators.h"
#include "stores/TransmitterStore.h"
#include "ui/Components/ComponentTypes.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSettings>
#include <QSGRendererInterface>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <private/qv4engine_p.h>
#include <private/qv4executablecompilationunit_p.h>
#include <private/qv4function_p.h>
#include <private/qv4functionobject_p.h>
#include <private/qv4internalclass_p.h>
#include <private/qv4mm_p.h>
#include <private/qv4qmlcontext_p.h>
#include <private/qv4qobjectwrapper_p.h>

using namespace Orvo;
using BenchSupport::CpuParts;
using BenchSupport::PartsOf;
using BenchSupport::Percentile;
using BenchSupport::PrintCpuByThread;
using BenchSupport::ProcessCpuSeconds;
using BenchSupport::StatCpuSeconds;
using BenchSupport::StatFields;
using BenchSupport::StatusKb;
using BenchSupport::ThreadCpuSeconds;
using BenchSupport::ThreadCpuTime;
using BenchSupport::ThreadCpuTimes;

namespace {

// ---- the show and its session -------------------------------------------------------------------

// The devices of sonavik_show_run's peers, by the ids their channels name.
constexpr int kGateways = 2;
constexpr int kTransmitters = 200;
constexpr uint kFirstTransmitterId = 1001;
constexpr int kAd4q = 8;
constexpr int kAd4qChannels = 4;
constexpr int kKv70 = 4;
constexpr int kKv70Channels = 4;
constexpr int kEm3732 = 8;
constexpr int kEmChannels = 2;
// Each AD4Q holds one slot transmitter on its first channel.
constexpr int kSlotTransmitters = kAd4q;
constexpr int kUnits = kAd4q + kKv70 + kEm3732;
constexpr int kReceiverChannels = kAd4q * kAd4qChannels + kKv70 * kKv70Channels + kEm3732 * kEmChannels;

constexpr int kChannels = 100;
constexpr int kScenes = 4;
constexpr int kGroups = 8;
constexpr uint kLinkId = 4711;

constexpr int kGoalBlockMs = 16;
constexpr double kGoalStartSeconds = 2.0;

const QString s_szSessionFile = QStringLiteral("show-window.svs");

QString SceneName(int n)
{
    return QStringLiteral("Act %1").arg(n + 1);
}

// The 100 channels: every receiver channel of the show (the AD4Q's first channel with its slot
// transmitter, every other one with a Zelt transmitter), then Zelt transmitters alone.
QVariantMap ChannelValues(int i)
{
    QString sRx;
    QString sRxChannel;
    QString sTx;
    int nZelt = i;
    if (i < kAd4q * kAd4qChannels) {
        const int nUnit = i / kAd4qChannels;
        const int nChannel = i % kAd4qChannels + 1;
        sRx = QStringLiteral("Stage-Q%1").arg(nUnit + 1);
        sRxChannel = QString::number(nChannel);
        if (nChannel == 1)
            sTx = QStringLiteral("Vox-Q%1").arg(nUnit + 1);
    } else if (i < kAd4q * kAd4qChannels + kKv70 * kKv70Channels) {
        const int n = i - kAd4q * kAd4qChannels;
        sRx = QStringLiteral("Stage-K%1").arg(n / kKv70Channels + 1);
        sRxChannel = QString::number(n % kKv70Channels + 1);
    } else if (i < kReceiverChannels) {
        const int n = i - kAd4q * kAd4qChannels - kKv70 * kKv70Channels;
        // The EM 3732's device id is "EM373-" and the last six digits of its own id (a0b1c2d3e001).
        sRx = QStringLiteral("EM373-D3E%1").arg(n / kEmChannels + 1, 3, 10, QLatin1Char('0'));
        sRxChannel = QString::number(n % kEmChannels + 1);
    }
    if (sTx.isEmpty())
        sTx = QString::number(kFirstTransmitterId + uint(nZelt));
    using Channel = ChannelInventory::Item;
    return {{Channel::s_szNameKey, QStringLiteral("CH %1").arg(i + 1, 3, 10, QLatin1Char('0'))},
            {Channel::s_szRxUnitDeviceIdKey, sRx},
            {Channel::s_szRxChannelNumber, sRxChannel},
            {Channel::s_szTxDeviceIdKey, sTx},
            {Channel::s_szGroupKey, static_cast<unsigned int>(i % kGroups + 1)},
            {Channel::s_szFrequencyKey, 470.0 + 0.025 * i}};
}

// The session stores of the program, the receiver store without its controllers (the session holds
// only its settings); the transmitter store is the real one, for its link id.
SessionStoreCreators WriterCreators()
{
    SessionStoreCreators creators = SessionStoreCreators::ForThisBuild();
    creators.Set(SessionStoreCreators::Kind::Receiver,
                 [](QObject *pParent) { return new ReceiverStore(ReceiverStore::ControllerCreators_t(), pParent); });
    return creators;
}

class WriterAppStore : public AppStore
{
public:
    WriterAppStore() : AppStore(WriterCreators()) {}
};

// Writes the session, the application data that names it as the last session, and the window
// settings of a start that is not the first (Quick Start seen) into the home folder.
int WriteHome(int &argc, char **argv)
{
    const QString sHome = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(sHome + QStringLiteral("/share")) || !QDir().mkpath(sHome + QStringLiteral("/config"))) {
        std::fprintf(stderr, "sonavik_show_window_run: cannot make %s\n", qPrintable(sHome));
        return 2;
    }
    qputenv("XDG_DATA_HOME", (sHome + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (sHome + QStringLiteral("/config")).toLocal8Bit());
    QCoreApplication application(argc, argv);

    WriterAppStore app;
    app.NewSession();
    auto *pChannels = qobject_cast<ChannelStore *>(app.GetChannelStore());
    QStringList channelIds;
    for (int i = 0; i < kChannels; ++i)
        channelIds.append(pChannels->AddChannel(ChannelValues(i)));
    if (channelIds.contains(QString())) {
        std::fprintf(stderr, "sonavik_show_window_run: a channel was refused\n");
        return 2;
    }
    // Every fourth channel in each scene: each scene holds every family.
    for (int s = 0; s < kScenes; ++s) {
        pChannels->AddScene({{QStringLiteral("name"), SceneName(s)},
                             {QStringLiteral("color"), QStringLiteral("#%1").arg(0x2060a0 + s * 0x201000, 6, 16)}});
        QStringList members;
        for (int i = s; i < kChannels; i += kScenes)
            members.append(channelIds.at(i));
        pChannels->AddChannelsToScene(members, pChannels->FindScene(QStringLiteral("name"), SceneName(s)));
    }
    // A session with a link id: the program does not ask for one at start.
    QJSEngine engine;
    app.dispatch(
        AppActionTypes::SetStoreConfigRequest,
        engine.toScriptValue(QVariantMap{{QStringLiteral("szStoreId"), TransmitterStore::s_szStoreId},
                                         {QStringLiteral("nestedItems"), QVariantMap()},
                                         {QStringLiteral("szItem"), TransmitterStore::Attributes::Item::s_szLinkId},
                                         {QStringLiteral("value"), kLinkId}}));

    const QString sPath = sHome + QLatin1Char('/') + s_szSessionFile;
    app.SetSessionFileName(sPath);
    if (!app.SaveSession(sPath) || !app.SaveAppData()) {
        std::fprintf(stderr, "sonavik_show_window_run: cannot save the session into %s\n", qPrintable(sHome));
        return 2;
    }
    // The Quick Start window opens once per version; this start is not the first.
    QSettings settings(AppStore::GetOrganizationName(), AppStore::GetAppName());
    settings.setValue(QStringLiteral("windowStartupStates/quickStart"), AppStore::GetVersionStringFull());
    settings.sync();
    std::printf("home %s: %d channels in %d scenes, link id %u\n", qPrintable(sHome), kChannels, kScenes, kLinkId);
    return settings.status() == QSettings::NoError ? 0 : 2;
}

// ---- measuring ----------------------------------------------------------------------------------

qint64 NowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Seconds since the start of this process: its start time in /proc (clock ticks since boot) against
// the boot-time clock.
double SecondsSinceProcessStart()
{
    // starttime is field 22.
    const QList<QByteArray> fields = StatFields(QStringLiteral("/proc/self/stat"));
    if (fields.size() < 20)
        return -1;
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    const double now = double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    return now - double(fields.at(19).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

double Max(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

size_t CountAbove(const std::vector<double> &values, double limit)
{
    return size_t(std::count_if(values.begin(), values.end(), [limit](double v) { return v > limit; }));
}

// What the GUI thread's work consists of: every event it handles is filed under its kind (the
// event's type and the receiver's class, with the classes above it, which tell whose a timer or a
// socket notifier is), with the time from its start to the start of the next event or to the
// event loop's next sleep, on the thread's CPU clock and on the wall clock; the time from a sleep to
// the next event is the loop's own (the poll). The kinds of the probe interval with the most CPU
// time are kept apart. GUI thread; on between Start and Stop.
class EventRecorder
{
public:
    struct Kind
    {
        double maxCpuMs = 0;
        double maxWallMs = 0;
        double totalCpuMs = 0;
        quint64 nEvents = 0;
    };
    using Kinds_t = std::map<QByteArray, Kind>;

    void Start()
    {
        m_kinds.clear();
        m_stretch.Clear();
        m_current = QByteArrayLiteral("(event loop: poll and dispatch between events)");
        m_startCpu = ThreadCpuSeconds();
        m_startWall = NowNs();
        m_fOn = true;
    }
    void Stop()
    {
        Close();
        m_fOn = false;
    }
    bool IsOn() const { return m_fOn; }

    void EventStarts(const QObject *pReceiver, const QEvent *pEvent)
    {
        if (!m_fOn || IsSentWithin(pEvent->type()))
            return;
        Close();
        m_current = BenchSupport::EventKindOf(pReceiver, pEvent);
    }
    void LoopSleeps()
    {
        if (!m_fOn)
            return;
        Close();
        m_current = QByteArrayLiteral("(event loop: poll and dispatch between events)");
    }
    // The probe fired lateMs late after busyMs of the thread's CPU time since it fired before.
    void Interval(double busyMs, double lateMs)
    {
        if (!m_fOn)
            return;
        m_stretch.Interval(busyMs);
        m_lateStretch.Interval(lateMs);
    }
    // Only the longest intervals start again (at each scene switch or zoom step).
    void ClearStretches()
    {
        Close();
        m_stretch.Clear();
        m_lateStretch.Clear();
    }

    const Kinds_t &Kinds() const { return m_kinds; }
    const Kinds_t &LongestStretch() const { return m_stretch.Longest(); }
    double LongestStretchMs() const { return m_stretch.LongestMs(); }
    // The interval in which the probe fired the latest, and how late.
    const Kinds_t &LatestStretch() const { return m_lateStretch.Longest(); }
    double LatestStretchMs() const { return m_lateStretch.LongestMs(); }

private:
    void Close()
    {
        const double cpu = ThreadCpuSeconds();
        const qint64 nWall = NowNs();
        const double cpuMs = (cpu - m_startCpu) * 1e3;
        const double wallMs = double(nWall - m_startWall) / 1e6;
        for (Kinds_t *pKinds : {&m_kinds, &m_stretch.Current(), &m_lateStretch.Current()}) {
            Kind &kind = (*pKinds)[m_current];
            kind.maxCpuMs = std::max(kind.maxCpuMs, cpuMs);
            kind.maxWallMs = std::max(kind.maxWallMs, wallMs);
            kind.totalCpuMs += cpuMs;
            ++kind.nEvents;
        }
        m_startCpu = cpu;
        m_startWall = nWall;
    }

    // The kinds that Qt sends from within the handling of another event (an item made, moved or
    // re-parented, an item's hover): their time stays with the event that sent them.
    static bool IsSentWithin(QEvent::Type type)
    {
        switch (type) {
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::ChildRemoved:
        case QEvent::ParentChange:
        case QEvent::ParentAboutToChange:
        case QEvent::DynamicPropertyChange:
        case QEvent::ThreadChange:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::FocusAboutToChange:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::LocaleChange:
        case QEvent::LanguageChange:
        case QEvent::PlatformSurface:
        // The items' hover events, which the window sends them while it handles its own.
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave: return true;
        default: return false;
        }
    }

    bool m_fOn = false;
    QByteArray m_current;
    double m_startCpu = 0;
    qint64 m_startWall = 0;
    Kinds_t m_kinds;
    BenchSupport::LongestStretch<Kind> m_stretch;
    BenchSupport::LongestStretch<Kind> m_lateStretch;
};

void PrintKinds(const EventRecorder::Kinds_t &kinds, size_t nMax, bool fByTotal)
{
    const auto sorted = BenchSupport::SortedKinds(kinds, [fByTotal](const auto &a, const auto &b) {
        return fByTotal ? a.totalCpuMs > b.totalCpuMs : a.maxCpuMs > b.maxCpuMs;
    });
    for (size_t n = 0; n < sorted.size() && n < nMax; ++n) {
        const auto &[name, kind] = sorted[n];
        std::printf("    max %7.3f ms CPU (%7.3f ms wall)  total %8.1f ms  %7llu events  %s\n", kind.maxCpuMs,
                    kind.maxWallMs, kind.totalCpuMs, static_cast<unsigned long long>(kind.nEvents), name.constData());
    }
}

// The kinds of a step's latest probe interval, the longest on the wall clock first, on one line.
void PrintLatest(const EventRecorder::Kinds_t &kinds, double lateMs)
{
    const auto sorted =
        BenchSupport::SortedKinds(kinds, [](const auto &a, const auto &b) { return a.maxWallMs > b.maxWallMs; });
    std::printf("      its latest block, %.1f ms late:", lateMs);
    for (size_t n = 0; n < sorted.size() && n < 5; ++n) {
        const auto &[name, kind] = sorted[n];
        std::printf("%s %s %.1f ms (%.1f ms CPU)", n == 0 ? "" : ";", name.constData(), kind.maxWallMs, kind.maxCpuMs);
    }
    std::printf("\n");
}

// How late a repeating timer on the GUI thread fires (the time the thread was blocked), and the
// thread's own CPU time between two firings.
class LatenessProbe : public QObject
{
public:
    LatenessProbe(int nIntervalMs, EventRecorder &recorder, QObject *pParent)
        : QObject(pParent), m_nIntervalMs(nIntervalMs), m_recorder(recorder)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(nIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            const qint64 nNow = NowNs();
            const double cpuNow = ThreadCpuSeconds();
            const double busyMs = (cpuNow - m_lastCpu) * 1e3;
            m_lateness.push_back(std::max(0.0, double(nNow - m_nLast) / 1e6 - m_nIntervalMs));
            m_busy.push_back(busyMs);
            m_nLast = nNow;
            m_lastCpu = cpuNow;
            m_recorder.Interval(busyMs, m_lateness.back());
        });
    }

    void Start()
    {
        Reset();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    void Reset()
    {
        m_lateness.clear();
        m_busy.clear();
        m_nLast = NowNs();
        m_lastCpu = ThreadCpuSeconds();
    }
    const std::vector<double> &Lateness() const { return m_lateness; }
    const std::vector<double> &Busy() const { return m_busy; }
    int IntervalMs() const { return m_nIntervalMs; }

private:
    const int m_nIntervalMs;
    EventRecorder &m_recorder;
    QTimer m_timer;
    qint64 m_nLast = 0;
    double m_lastCpu = 0;
    std::vector<double> m_lateness;
    std::vector<double> m_busy;
};

// The main window's frames: when each was swapped, and how long its synchronisation, rendering and
// swap took. The window's signals come on the render thread (or the GUI thread with the basic render
// loop); everything here is guarded by the mutex.
class FrameClock
{
public:
    void Synchronizing()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nSyncNs = NowNs();
        m_nSyncSeen = m_nArmed.load();
    }
    void Swapped()
    {
        const qint64 nNow = NowNs();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pRenderThread == nullptr)
            m_pRenderThread = QThread::currentThread();
        if (m_nLastSwapNs > 0)
            m_intervals.push_back(double(nNow - m_nLastSwapNs) / 1e6);
        if (m_nSyncNs > 0)
            m_renders.push_back(double(nNow - m_nSyncNs) / 1e6);
        m_nLastSwapNs = nNow;
        if (m_nFirstSwapNs == 0)
            m_nFirstSwapNs = nNow;
        ++m_nFrames;
        // A frame whose synchronisation began after the GUI thread armed the mark shows what the
        // GUI thread held then.
        if (m_nSyncSeen > m_nDoneMark) {
            m_nDoneMark = m_nSyncSeen;
            m_marks[m_nSyncSeen] = nNow;
        }
    }

    // Arms a mark (GUI thread): the next frame whose synchronisation begins from now on fulfils it.
    // Returns its number.
    quint64 Arm() { return ++m_nArmed; }
    // When the frame of that mark was swapped, or 0 while it was not.
    qint64 MarkSwappedNs(quint64 nMark)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &[nSeen, nWhen] : m_marks) {
            if (nSeen >= nMark)
                return nWhen;
        }
        return 0;
    }

    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_intervals.clear();
        m_renders.clear();
        m_nFrames = 0;
        m_nLastSwapNs = 0;
    }
    void Take(std::vector<double> &intervals, std::vector<double> &renders, quint64 &nFrames)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        intervals = m_intervals;
        renders = m_renders;
        nFrames = m_nFrames;
    }
    // When the window's first frame was swapped, or 0.
    qint64 FirstSwapNs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nFirstSwapNs;
    }
    QThread *RenderThread()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pRenderThread;
    }

private:
    std::mutex m_mutex;
    std::atomic<quint64> m_nArmed{0};
    quint64 m_nSyncSeen = 0;
    quint64 m_nDoneMark = 0;
    std::map<quint64, qint64> m_marks;
    qint64 m_nSyncNs = 0;
    qint64 m_nLastSwapNs = 0;
    qint64 m_nFirstSwapNs = 0;
    quint64 m_nFrames = 0;
    std::vector<double> m_intervals;
    std::vector<double> m_renders;
    QThread *m_pRenderThread = nullptr;
};

// ---- the JavaScript heap ------------------------------------------------------------------------

// What the QML engine's heap holds after a collection, and how long a collection takes: the
// collector of Qt 6.4 stops the GUI thread for the whole heap at once. Objects are filed by kind,
// the heap's own class name; a QObject's wrapper and a QML context (with its wrapper) by the class
// of their QObject, a JavaScript function by its document. Read through the engine's private API
// (Qt 6.4); GUI thread.
class HeapCensus
{
public:
    struct Kind
    {
        size_t nObjects = 0;
        size_t nSlots = 0;
    };

    // Collects nPasses times in a row, timing each, and counts what stays.
    void Take(QQmlEngine *pEngine, int nPasses)
    {
        QV4::MemoryManager *pMemory = pEngine ? pEngine->handle()->memoryManager : nullptr;
        if (!pMemory)
            return;
        m_passMs.clear();
        m_passCpuMs.clear();
        m_nUsedBefore = pMemory->getUsedMem();
        for (int n = 0; n < nPasses; ++n) {
            const qint64 nStart = NowNs();
            const double cpuStart = ThreadCpuSeconds();
            pMemory->runGC();
            m_passCpuMs.push_back(1e3 * (ThreadCpuSeconds() - cpuStart));
            m_passMs.push_back(double(NowNs() - nStart) / 1e6);
        }
        // The strings of the compiled documents' tables, which live as long as the documents.
        m_documentStrings.clear();
        QV4::ExecutionEngine *pV4 = pEngine->handle();
        for (auto it = pV4->compilationUnits.begin(); it != pV4->compilationUnits.end(); ++it) {
            const QV4::ExecutableCompilationUnit *pUnit = *it;
            for (quint32 n = 0; pUnit->runtimeStrings && n < pUnit->data->stringTableSize; ++n)
                m_documentStrings.insert(pUnit->runtimeStrings[n]);
        }
        m_kinds.clear();
        m_texts.clear();
        m_nObjects = m_nSlots = 0;
        m_nChunks = pMemory->blockAllocator.chunks.size() + pMemory->icAllocator.chunks.size();
        for (const QV4::BlockAllocator *pAllocator : {&pMemory->blockAllocator, &pMemory->icAllocator}) {
            for (QV4::Chunk *pChunk : pAllocator->chunks)
                CountChunk(pChunk);
        }
        for (const auto &huge : pMemory->hugeItemAllocator.chunks)
            Count(huge.chunk->first(), huge.size / QV4::Chunk::SlotSize);
    }

    void Print(const char *szWhen, int nStrips, size_t nMaxKinds) const
    {
        if (m_passMs.empty())
            return;
        std::printf("  JavaScript heap %s: %zu objects in %zu slots (%zu chunks; %zu kB used before the first "
                    "collection), %.1f objects per strip made (%d); collections of it:",
                    szWhen, m_nObjects, m_nSlots, m_nChunks, m_nUsedBefore / 1024,
                    nStrips > 0 ? double(m_nObjects) / nStrips : 0.0, nStrips);
        for (double ms : m_passMs)
            std::printf(" %.2f", ms);
        // The GUI thread's own CPU time in each, which a loaded machine lengthens less than the wall.
        std::printf(" ms (own CPU");
        for (double ms : m_passCpuMs)
            std::printf(" %.2f", ms);
        std::printf(" ms)\n");
        std::vector<std::pair<QByteArray, Kind>> sorted(m_kinds.begin(), m_kinds.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto &a, const auto &b) { return a.second.nObjects > b.second.nObjects; });
        for (size_t n = 0; n < sorted.size() && n < nMaxKinds; ++n)
            std::printf("    %7zu objects %7zu slots  %s\n", sorted[n].second.nObjects, sorted[n].second.nSlots,
                        sorted[n].first.constData());
        std::vector<std::pair<QByteArray, size_t>> texts(m_texts.begin(), m_texts.end());
        std::sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        for (size_t n = 0; n < texts.size() && n < nMaxKinds; ++n)
            std::printf("    %7zu strings \"%s\"\n", texts[n].second, texts[n].first.constData());
    }

private:
    void CountChunk(QV4::Chunk *pChunk)
    {
        QV4::HeapItem *pBase = pChunk->realBase();
        const size_t nFirst = QV4::Chunk::HeaderSize / QV4::Chunk::SlotSize;
        for (size_t i = nFirst; i < QV4::Chunk::NumSlots; ++i) {
            if (!QV4::Chunk::testBit(pChunk->objectBitmap, i))
                continue;
            size_t nSlots = 1;
            while (i + nSlots < QV4::Chunk::NumSlots && QV4::Chunk::testBit(pChunk->extendsBitmap, i + nSlots))
                ++nSlots;
            Count(pBase + i, nSlots);
            i += nSlots - 1;
        }
    }

    void Count(QV4::HeapItem *pItem, size_t nSlots)
    {
        Kind &kind = m_kinds[KindOf(*pItem)];
        ++kind.nObjects;
        kind.nSlots += nSlots;
        ++m_nObjects;
        m_nSlots += nSlots;
    }

    // The class of a QObject, without the suffix of a QML document's type.
    static QByteArray ClassOf(const QObject *pObject)
    {
        if (!pObject)
            return QByteArrayLiteral("(gone)");
        QByteArray name = pObject->metaObject()->className();
        for (const char *szSuffix : {"_QMLTYPE_", "_QML_"}) {
            const int n = name.indexOf(szSuffix);
            if (n > 0)
                name.truncate(n);
        }
        return name;
    }

    QByteArray KindOf(QV4::Heap::Base *pBase) const
    {
        const QV4::VTable *pVTable = pBase->internalClass ? pBase->internalClass->vtable : nullptr;
        if (!pVTable)
            return QByteArrayLiteral("(no class)");
        const QByteArray name = pVTable->className;
        if (m_fObjectKeys && (name == "Object" || name == "ArrayObject")) {
            QByteArray keys = name + " {";
            // The keys in the order of their slots, from the class's hash of them.
            const QV4::Heap::InternalClass *pClass = pBase->internalClass;
            const QV4::PropertyHashData *pHash = pClass->propertyTable.d;
            std::map<uint, QByteArray> byIndex;
            for (int n = 0; pHash && n < pHash->alloc; ++n) {
                const QV4::PropertyHash::Entry &entry = pHash->entries[n];
                if (entry.identifier.isValid() && entry.index < 4 && entry.index < pClass->size)
                    byIndex[entry.index] = entry.identifier.toQString().toUtf8();
            }
            for (const auto &[nIndex, key] : byIndex)
                keys += (nIndex ? "," : "") + key;
            return keys + (pClass->size > 4 ? ",...}" : "}");
        }
        if (name == "String" && m_documentStrings.contains(pBase))
            return QByteArrayLiteral("String of a compiled document");
        if (name == "String" && m_fObjectKeys)
            ++m_texts[static_cast<QV4::Heap::String *>(pBase)->toQString().left(48).toUtf8()];
        if (name == "QObjectWrapper")
            return name + ' ' + ClassOf(static_cast<QV4::Heap::QObjectWrapper *>(pBase)->object());
        if (name == "QQmlContextWrapper")
            return name + ' ' + ClassOf(static_cast<QV4::Heap::QQmlContextWrapper *>(pBase)->scopeObject.data());
        if (name == "QmlContext") {
            auto *pContext = static_cast<QV4::Heap::QmlContext *>(pBase);
            return name + ' ' + (pContext->qml() ? ClassOf(pContext->qml()->scopeObject.data()) : QByteArray());
        }
        if (pVTable->isFunctionObject && name != "QObjectMethod") {
            const QV4::Function *pFunction = static_cast<QV4::Heap::FunctionObject *>(pBase)->function;
            if (pFunction && pFunction->executableCompilationUnit())
                return name + ' ' + QFileInfo(pFunction->sourceFile()).fileName().toUtf8();
        }
        return name;
    }

    // Plain objects by their first keys (SONAVIK_BENCH_HEAP_KEYS=1).
    const bool m_fObjectKeys = qEnvironmentVariableIntValue("SONAVIK_BENCH_HEAP_KEYS") == 1;
    std::map<QByteArray, Kind> m_kinds;
    mutable std::map<QByteArray, size_t> m_texts;
    QSet<const QV4::Heap::Base *> m_documentStrings;
    std::vector<double> m_passMs;
    std::vector<double> m_passCpuMs;
    size_t m_nObjects = 0;
    size_t m_nSlots = 0;
    size_t m_nChunks = 0;
    size_t m_nUsedBefore = 0;
};

// What the stores' models report as changed while the run counts.
struct ModelCount
{
    const char *szName = "";
    quint64 nRows = 0;
    // Changes of a row that had changed already since the last frame began: what a view bound to
    // the row would take twice within one frame.
    quint64 nRepeats = 0;
    // By row: the frame (numbered from 1) of its last change.
    QHash<int, quint64> lastFrame;
};

// The frames begun (afterAnimating), on the GUI thread.
quint64 s_nFramesBegun = 0;

void CountModel(const QSListModel *pModel, ModelCount &count)
{
    QObject::connect(pModel, &QAbstractItemModel::dataChanged,
                     [&count](const QModelIndex &top, const QModelIndex &bottom) {
                         count.nRows += quint64(bottom.row() - top.row() + 1);
                         for (int row = top.row(); row <= bottom.row(); ++row) {
                             quint64 &last = count.lastFrame[row];
                             if (last == s_nFramesBegun + 1)
                                 ++count.nRepeats;
                             last = s_nFramesBegun + 1;
                         }
                     });
}

struct Options
{
    int nSeconds = 60;
    int nQuietSeconds = 60;
    int nSettleSeconds = 5;
    int nProbeMs = 5;
    int nDevicesTimeoutSeconds = 120;
    // The pointer on the window's title bar for the measured windows, not over the grid.
    bool fPointerOutside = false;
};

Options s_options;
double s_mainEntrySeconds = 0;
qint64 s_nMainEntryNs = 0;

QObject *FindItem(QQuickItem *pItem, const QString &sObjectName)
{
    if (!pItem)
        return nullptr;
    if (pItem->objectName() == sObjectName)
        return pItem;
    for (QQuickItem *pChild : pItem->childItems()) {
        if (QObject *pFound = FindItem(pChild, sObjectName))
            return pFound;
    }
    return nullptr;
}

// The probe and the course of the run: installed as the application's event filter when the
// application object is made, it finds the main window when it is shown and drives the run from
// there. GUI thread; a child of the application object.
class ShowWindowRun : public QObject
{
public:
    explicit ShowWindowRun(QObject *pParent)
        : QObject(pParent), m_probe(s_options.nProbeMs, m_recorder, this), m_fromMain(s_mainEntrySeconds)
    {
        QCoreApplication::instance()->installEventFilter(this);
        if (QAbstractEventDispatcher *pDispatcher = QAbstractEventDispatcher::instance())
            connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this]() { m_recorder.LoopSleeps(); });
    }

    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        m_recorder.EventStarts(pObject, pEvent);
        if (!m_pWindow && pEvent->type() == QEvent::Show && pObject->objectName() == QLatin1String("mainWindow")) {
            if (auto *pWindow = qobject_cast<QQuickWindow *>(pObject))
                OnMainWindow(pWindow);
        }
        return false;
    }

private:
    // ---- the steps of the run ----

    void OnMainWindow(QQuickWindow *pWindow)
    {
        m_pWindow = pWindow;
        m_shownSeconds = SinceStart(NowNs());
        connect(
            pWindow, &QQuickWindow::beforeSynchronizing, this, [this]() { m_frames.Synchronizing(); },
            Qt::DirectConnection);
        connect(
            pWindow, &QQuickWindow::frameSwapped, this, [this]() { m_frames.Swapped(); }, Qt::DirectConnection);
        // Before each frame's synchronisation, on the GUI thread: the first frame with the strips.
        connect(pWindow, &QQuickWindow::afterAnimating, this, [this]() {
            ++s_nFramesBegun;
            if (m_nFirstFrameMark == 0 && StripsShown())
                m_nFirstFrameMark = m_frames.Arm();
        });
        m_probe.Start();

        AppStore *pApp = AppStore::GetInstance();
        m_pChannels = qobject_cast<ChannelStore *>(pApp->GetChannelStore());
        m_pReceivers = qobject_cast<ReceiverStore *>(pApp->GetReceiverStore());
        m_pTransmitters = qobject_cast<TransmitterStore *>(pApp->GetTransmitterStore());
        if (!m_pChannels || !m_pReceivers || !m_pTransmitters)
            return Fail(QStringLiteral("the application store has no channel, receiver or transmitter store"));
        WaitFor([this]() { return FirstFrameNs() > 0; }, 60000, [this]() { OnFirstFrame(); },
                QStringLiteral("no frame with the session's strips"));
    }

    void OnFirstFrame()
    {
        m_firstFrameSeconds = SinceStart(FirstFrameNs());
        m_anyFrameSeconds = SinceStart(m_frames.FirstSwapNs());
        // Read at most a poll (20 ms) after that frame: what the start-up cost the GUI thread and the
        // process.
        m_startGuiCpu = ThreadCpuSeconds();
        m_startCpu = ProcessCpuSeconds();
        m_loadLatenessMs = Max(m_probe.Lateness());
        WaitFor([this]() { return MissingDevices().isEmpty(); }, s_options.nDevicesTimeoutSeconds * 1000,
                [this]() {
                    m_devicesSeconds = SinceStart(NowNs());
                    m_loadLatenessMs = Max(m_probe.Lateness());
                    m_loadBusyMs = Max(m_probe.Busy());
                    QTimer::singleShot(s_options.nSettleSeconds * 1000, this, [this]() { Switches(); });
                },
                QStringLiteral("not every device appeared: ") + MissingDevices());
    }

    // The scene switches and zoom steps, one after the other, a second apart.
    void Switches()
    {
        m_pGrid = qobject_cast<QQuickItem *>(FindItem(m_pWindow->contentItem(), QStringLiteral("mainGrid")));
        m_pTabBar =
            qobject_cast<QQuickItem *>(FindItem(m_pWindow->contentItem(), QStringLiteral("sceneSelectionTabBar")));
        if (!m_pGrid || !m_pTabBar)
            return Fail(QStringLiteral("no mainGrid or sceneSelectionTabBar"));
        // Each switch shows other channels (the scenes share none, and the top of All Channels holds
        // channels of every scene): the grid has taken the switch once it holds the scene's count and
        // shows other strips than before.
        const auto scene = [this](const QString &sUuid, int nExpected) {
            return [this, sUuid, nExpected]() {
                const QSet<QString> before = ShownChannelIds();
                QMetaObject::invokeMethod(m_pTabBar, "selectScene", Q_ARG(QVariant, QVariant(sUuid)));
                return std::function<bool()>([this, nExpected, before]() {
                    if (GridCount() != nExpected)
                        return false;
                    const QSet<QString> shown = ShownChannelIds();
                    return !shown.isEmpty() && shown != before;
                });
            };
        };
        const auto zoom = [this](bool fIn) {
            return [this, fIn]() {
                const qreal before = m_pGrid->property("cellWidth").toReal();
                if (fIn)
                    emit AppActionCreator::GetInstance()->IncreaseScaleFactor();
                else
                    emit AppActionCreator::GetInstance()->DecreaseScaleFactor();
                return std::function<bool()>(
                    [this, before]() { return !qFuzzyCompare(m_pGrid->property("cellWidth").toReal(), before); });
            };
        };
        // The steps' events are recorded for their longest blocks (the measured window starts afresh).
        m_recorder.Start();
        // For a profiler started from outside on the steps (they end where "measuring" starts).
        std::fprintf(stderr, "stepping %lld\n", static_cast<long long>(::getpid()));
        std::fflush(stderr);
        const QString sAct1 = m_pChannels->FindScene(QStringLiteral("name"), SceneName(0));
        const QString sAct2 = m_pChannels->FindScene(QStringLiteral("name"), SceneName(1));
        const int nPerScene = kChannels / kScenes;
        m_steps = {
            {"scene switch: All Channels -> Act 1", scene(sAct1, nPerScene)},
            {"scene switch: Act 1 -> Act 2", scene(sAct2, nPerScene)},
            {"scene switch: Act 2 -> All Channels", scene(ChannelStore::s_szAllChannelsSceneUuid, kChannels)},
            {"zoom in (IncreaseScaleFactor)", zoom(true)},
            {"zoom out (DecreaseScaleFactor)", zoom(false)},
            {"scene switch: All Channels -> Act 1", scene(sAct1, nPerScene)},
            {"scene switch: Act 1 -> All Channels", scene(ChannelStore::s_szAllChannelsSceneUuid, kChannels)},
            {"zoom in (IncreaseScaleFactor)", zoom(true)},
            {"zoom out (DecreaseScaleFactor)", zoom(false)},
        };
        NextStep();
    }

    void NextStep()
    {
        if (m_nStep >= m_steps.size())
            return Measure();
        Step &step = m_steps[m_nStep];
        m_probe.Reset();
        m_recorder.ClearStretches();
        if (Orvo::SlicedIncubationController *pIncubation = Incubation()) {
            step.collectionsBefore = pIncubation->CollectionsBeforeSlices();
            step.collectionsWithin = pIncubation->CollectionsInSlices();
            pIncubation->ResetLongest();
        }
        const qint64 nStart = NowNs();
        const std::function<bool()> taken = step.request();
        // The change reaches the grid at once or through queued actions: the mark is armed once it
        // has, and the frame after it is the one the user sees.
        auto pMark = std::make_shared<quint64>(0);
        if (taken())
            *pMark = m_frames.Arm();
        WaitFor(
            FrameAfter(taken, pMark), 5000,
            [this, nStart, pMark]() {
                Step &done = m_steps[m_nStep];
                done.ms = double(m_frames.MarkSwappedNs(*pMark) - nStart) / 1e6;
                done.blockMs = Max(m_probe.Lateness());
                done.busyMs = Max(m_probe.Busy());
                WaitForCompleteStrips(nStart);
            },
            QStringLiteral("no frame after the step ") + QString::fromLatin1(step.szName), 1);
    }

    // A wait's predicate: true once a frame has been swapped after `ready` first held (the mark
    // of that frame is armed into *pMark then).
    std::function<bool()> FrameAfter(const std::function<bool()> &ready, const std::shared_ptr<quint64> &pMark)
    {
        return [this, ready, pMark]() {
            if (*pMark == 0 && ready())
                *pMark = m_frames.Arm();
            return *pMark != 0 && m_frames.MarkSwappedNs(*pMark) > 0;
        };
    }

    // The grid's cells show a card at once and build their strips over the next frames: the step
    // is complete with the first frame after every shown cell holds its strip, and the GUI
    // thread's longest block is counted up to that frame.
    void WaitForCompleteStrips(qint64 nStart)
    {
        auto pMark = std::make_shared<quint64>(0);
        WaitFor(
            FrameAfter([this]() { return ShownStripsComplete(); }, pMark), 10000,
            [this, nStart, pMark]() {
                Step &done = m_steps[m_nStep];
                done.completeMs = double(m_frames.MarkSwappedNs(*pMark) - nStart) / 1e6;
                done.completeBlockMs = Max(m_probe.Lateness());
                done.completeBusyMs = Max(m_probe.Busy());
                ++m_nStep;
                QTimer::singleShot(1000, this, [this]() {
                    // What the step cost the GUI thread up to a second after its strips were
                    // complete (pictures painted again at a new zoom, strips destroyed).
                    Step &before = m_steps[m_nStep - 1];
                    before.afterBlockMs = Max(m_probe.Lateness());
                    before.afterBusyMs = Max(m_probe.Busy());
                    before.latest = m_recorder.LatestStretch();
                    before.latestMs = m_recorder.LatestStretchMs();
                    if (const Orvo::SlicedIncubationController *pIncubation = Incubation()) {
                        before.collectionsBefore = pIncubation->CollectionsBeforeSlices() - before.collectionsBefore;
                        before.collectionsWithin = pIncubation->CollectionsInSlices() - before.collectionsWithin;
                        before.longestCollectionMs = pIncubation->LongestCollectionMs();
                        before.longestSliceMs = pIncubation->LongestSliceMs();
                    }
                    NextStep();
                });
            },
            QStringLiteral("the shown strips were not complete after the step ")
                + QString::fromLatin1(m_steps[m_nStep].szName),
            1);
    }

    void Measure()
    {
        // The heap as the grid of All Channels leaves it, collected before the measured windows.
        m_census.Take(qmlEngine(m_pGrid), std::max(3, qEnvironmentVariableIntValue("SONAVIK_BENCH_HEAP_PASSES")));
        m_nCensusStrips = CountStrips();
        if (s_options.fPointerOutside) {
            const QRect frame = m_pWindow->frameGeometry();
            const QRect inner = m_pWindow->geometry();
            QCursor::setPos(m_pWindow->screen(), inner.center().x(), (frame.top() + inner.top()) / 2);
        }
        CountModel(m_pTransmitters->GetConnectedGatewayModel(), m_counts[0]);
        CountModel(m_pTransmitters->GetTxConnectedModel(), m_counts[1]);
        CountModel(m_pReceivers->GetUnitModel(), m_counts[2]);
        CountModel(m_pReceivers->GetChannelModel(), m_counts[3]);
        m_nRssBefore = StatusKb("VmRSS");
        m_threadsBefore = ThreadCpuTimes();
        m_xBefore = XServerCpu();
        m_frames.Reset();
        m_pacingBefore = Pacing();
        m_probe.Reset();
        m_recorder.Start();
        m_window.start();
        m_cpuBefore = ProcessCpuSeconds();
        m_mainCpuBefore = ThreadCpuSeconds();
        // For a profiler started from outside on the measured windows.
        std::fprintf(stderr, "measuring %lld for %d s\n", static_cast<long long>(::getpid()),
                     s_options.nSeconds + s_options.nQuietSeconds);
        std::fflush(stderr);
        QTimer::singleShot(s_options.nSeconds * 1000, this, [this]() { MeasureQuiet(); });
    }

    // The main window's frame pacer's counts so far (none without a pacer).
    struct Pacing_t
    {
        int nHeld = 0;
        int nFallbacks = 0;
    };
    Pacing_t Pacing() const
    {
        const QObject *pPacer =
            m_pWindow ? m_pWindow->findChild<QObject *>(QStringLiteral("windowFramePacer")) : nullptr;
        if (!pPacer)
            return {};
        return {pPacer->property("heldRequests").toInt(), pPacer->property("fallbacks").toInt()};
    }

    void MeasureQuiet()
    {
        m_recorder.Stop();
        m_cpuSeconds = ProcessCpuSeconds() - m_cpuBefore;
        m_mainCpuSeconds = ThreadCpuSeconds() - m_mainCpuBefore;
        m_wallSeconds = double(m_window.nsecsElapsed()) / 1e9;
        m_xSeconds = XServerCpu() - m_xBefore;
        m_threadsAfter = ThreadCpuTimes();
        m_nRssAfter = StatusKb("VmRSS");
        m_lateness = m_probe.Lateness();
        m_busy = m_probe.Busy();
        m_frames.Take(m_intervals, m_renders, m_nFrames);
        m_pacingAfter = Pacing();
        for (const ModelCount &count : m_counts)
            m_nUpdates += count.nRows;
        m_probe.Stop();

        m_frames.Reset();
        m_quietWindow.start();
        m_quietCpuBefore = ProcessCpuSeconds();
        m_quietXBefore = XServerCpu();
        m_quietThreadsBefore = ThreadCpuTimes();
        m_nUpdatesBeforeQuiet = m_nUpdates;
        QTimer::singleShot(s_options.nQuietSeconds * 1000, this, [this]() { Report(); });
    }

    void Report()
    {
        const double quietCpu = ProcessCpuSeconds() - m_quietCpuBefore;
        const double quietWall = double(m_quietWindow.nsecsElapsed()) / 1e9;
        const double quietX = XServerCpu() - m_quietXBefore;
        const CpuParts quietParts = PartsOf(m_quietThreadsBefore, ThreadCpuTimes());
        const CpuParts parts = PartsOf(m_threadsBefore, m_threadsAfter);
        quint64 nQuietUpdates = 0;
        for (const ModelCount &count : m_counts)
            nQuietUpdates += count.nRows;
        nQuietUpdates -= m_nUpdatesBeforeQuiet;
        std::vector<double> quietIntervals, quietRenders;
        quint64 nQuietFrames = 0;
        m_frames.Take(quietIntervals, quietRenders, nQuietFrames);
        const long nHwm = StatusKb("VmHWM");
        const QString sMissing = MissingDevices();

        const double corePercent = 100.0 * m_cpuSeconds / m_wallSeconds;
        const double quietPercent = quietWall > 0 ? 100.0 * quietCpu / quietWall : 0;
        const double maxLate = Max(m_lateness);
        const double maxBusy = Max(m_busy);
        const QString sApi = GraphicsApi();
        QThread *pRender = m_frames.RenderThread();

        std::printf("\nshow with the main window: %d Zelt transmitters behind %d gateways, %d AD4Q, %d Kv70, %d EM "
                    "3732; session of %d channels in %d scenes\n",
                    kTransmitters, kGateways, kAd4q, kKv70, kEm3732, kChannels, kScenes);
        std::printf("window: %dx%d on %s, graphics %s, frames swapped on %s; pointer %s\n", m_pWindow->width(),
                    m_pWindow->height(), qPrintable(QGuiApplication::platformName()), qPrintable(sApi),
                    pRender == thread() ? "the GUI thread (basic render loop)" : "a render thread",
                    m_pWindow->geometry().contains(QCursor::pos(m_pWindow->screen())) ? "over the window"
                                                                                      : "outside the window");
        std::printf("start-up: process start to main() %.3f s, to the main window shown %.3f s, to its first frame "
                    "%.3f s, to the first frame with the session's strips %.3f s (goal < %.0f s: %s)\n",
                    m_fromMain, m_shownSeconds, m_anyFrameSeconds, m_firstFrameSeconds, kGoalStartSeconds,
                    m_firstFrameSeconds < kGoalStartSeconds ? "met" : "missed");
        std::printf("  CPU time until then: GUI thread %.2f s, process %.2f s\n", m_startGuiCpu, m_startCpu);
        std::printf("every device in its model %.1f s after the process start (GUI thread blocked at most %.1f ms "
                    "meanwhile, its own CPU at most %.1f ms between two firings)\n",
                    m_devicesSeconds, m_loadLatenessMs, m_loadBusyMs);
        for (const Step &step : m_steps) {
            std::printf("  %-40s %7.1f ms to the next frame (GUI thread blocked at most %.1f ms, own CPU %.1f ms); "
                        "%.1f ms to the strips complete (blocked at most %.1f ms, own CPU %.1f ms); with the "
                        "second after, blocked at most %.1f ms, own CPU %.1f ms\n",
                        step.szName, step.ms, step.blockMs, step.busyMs, step.completeMs, step.completeBlockMs,
                        step.completeBusyMs, step.afterBlockMs, step.afterBusyMs);
            PrintLatest(step.latest, step.latestMs);
            std::printf("      incubation: %d collections before its slices (the longest %.1f ms), %d within them; "
                        "the longest slice %.1f ms\n",
                        step.collectionsBefore, step.longestCollectionMs, step.collectionsWithin, step.longestSliceMs);
        }
        std::printf("measured window: %.1f s\n", m_wallSeconds);
        std::printf("  CPU (application process, every thread): %.3f s = %.2f %% of one core\n", m_cpuSeconds,
                    corePercent);
        std::printf("  CPU of the GUI thread: %.3f s = %.2f %% of one core\n", m_mainCpuSeconds,
                    100.0 * m_mainCpuSeconds / m_wallSeconds);
        if (m_xSeconds >= 0)
            std::printf("  CPU of the X server: %.2f s = %.2f %% of one core\n", m_xSeconds,
                        100.0 * m_xSeconds / m_wallSeconds);
        std::printf("  device updates: %llu (%.0f/s), %.1f us CPU per update\n",
                    static_cast<unsigned long long>(m_nUpdates), double(m_nUpdates) / m_wallSeconds,
                    m_nUpdates ? 1e6 * m_cpuSeconds / double(m_nUpdates) : 0.0);
        PrintItemCensus();
        m_census.Print("after the steps", m_nCensusStrips,
                       qEnvironmentVariableIntValue("SONAVIK_BENCH_HEAP_KINDS") > 0
                           ? size_t(qEnvironmentVariableIntValue("SONAVIK_BENCH_HEAP_KINDS"))
                           : 30);
        std::printf("  rows changed again within one frame (both windows):");
        for (const ModelCount &count : m_counts)
            std::printf(" %s %llu of %llu (%.1f %%);", count.szName, static_cast<unsigned long long>(count.nRepeats),
                        static_cast<unsigned long long>(count.nRows),
                        count.nRows ? 100.0 * double(count.nRepeats) / double(count.nRows) : 0.0);
        std::printf("\n");
        const struct mallinfo2 heap = mallinfo2();
        std::printf("  memory: VmRSS %ld kB before the window, %ld kB after (%+ld kB); VmHWM %ld kB; the heap's bytes "
                    "in use %zu kB (glibc)\n",
                    m_nRssBefore, m_nRssAfter, m_nRssAfter - m_nRssBefore, nHwm, (heap.uordblks + heap.hblkhd) / 1024);
        std::printf("  frames: %llu (%.1f/s); interval p50 %.1f ms, p99 %.1f, max %.1f ms, %zu over 33 ms; sync to "
                    "swap p50 %.2f ms, p99 %.2f, max %.2f ms\n",
                    static_cast<unsigned long long>(m_nFrames), double(m_nFrames) / m_wallSeconds,
                    Percentile(m_intervals, 0.5), Percentile(m_intervals, 0.99), Max(m_intervals),
                    CountAbove(m_intervals, 33.4), Percentile(m_renders, 0.5), Percentile(m_renders, 0.99),
                    Max(m_renders));
        std::printf("  frame pacer: %d update requests held back until the render thread was free, %d of them asked "
                    "again by its fallback timer\n",
                    m_pacingAfter.nHeld - m_pacingBefore.nHeld, m_pacingAfter.nFallbacks - m_pacingBefore.nFallbacks);
        std::printf("  GUI thread lateness (%d ms timer, %zu firings): max %.2f ms, p50 %.2f, p99 %.2f, p99.9 %.2f ms; "
                    "%zu firings over %d ms late\n",
                    m_probe.IntervalMs(), m_lateness.size(), maxLate, Percentile(m_lateness, 0.5),
                    Percentile(m_lateness, 0.99), Percentile(m_lateness, 0.999), CountAbove(m_lateness, kGoalBlockMs),
                    kGoalBlockMs);
        std::printf(
            "  GUI thread's own CPU time between two firings: max %.2f ms, p99 %.2f, p99.9 %.2f ms; %zu over %d "
            "ms\n",
            maxBusy, Percentile(m_busy, 0.99), Percentile(m_busy, 0.999), CountAbove(m_busy, kGoalBlockMs),
            kGoalBlockMs);
        std::printf("  GUI thread's events by kind, longest first (CPU time from the event's start to the next "
                    "event's, with the recording's own cost):\n");
        PrintKinds(m_recorder.Kinds(), 12, false);
        std::printf("  ... and by total CPU time:\n");
        PrintKinds(m_recorder.Kinds(), 12, true);
        std::printf("  the probe interval with the most of the GUI thread's CPU time (%.2f ms), by kind:\n",
                    m_recorder.LongestStretchMs());
        PrintKinds(m_recorder.LongestStretch(), 8, false);
        std::printf("  CPU by part: GUI thread %.2f %%, rendering (render threads, llvmpipe) %.2f %%, other threads "
                    "%.2f %% of one core\n",
                    100.0 * parts.gui / m_wallSeconds, 100.0 * parts.Rendering() / m_wallSeconds,
                    100.0 * parts.other / m_wallSeconds);
        std::printf("  CPU by thread:\n");
        PrintCpuByThread(m_threadsBefore, m_threadsAfter);
        std::printf("the same show without the lateness probe and the recording, next window: %.1f s\n", quietWall);
        std::printf("  CPU (application process, every thread): %.3f s = %.2f %% of one core; the probe's own share "
                    "above: %.2f points\n",
                    quietCpu, quietPercent, corePercent - quietPercent);
        std::printf("  CPU by part: GUI thread %.2f %%, rendering (render threads, llvmpipe) %.2f %%, other threads "
                    "%.2f %% of one core\n",
                    100.0 * quietParts.gui / quietWall, 100.0 * quietParts.Rendering() / quietWall,
                    100.0 * quietParts.other / quietWall);
        if (quietX >= 0)
            std::printf("  CPU of the X server: %.2f s = %.2f %% of one core\n", quietX, 100.0 * quietX / quietWall);
        std::printf("  device updates: %llu (%.0f/s), %.1f us CPU per update; frames %llu (%.1f/s), interval p99 %.1f "
                    "ms, max %.1f ms\n",
                    static_cast<unsigned long long>(nQuietUpdates), double(nQuietUpdates) / quietWall,
                    nQuietUpdates ? 1e6 * quietCpu / double(nQuietUpdates) : 0.0,
                    static_cast<unsigned long long>(nQuietFrames), double(nQuietFrames) / quietWall,
                    Percentile(quietIntervals, 0.99), Max(quietIntervals));
        if (!sMissing.isEmpty())
            std::printf("  missing at the end: %s\n", qPrintable(sMissing));
        std::printf("summary: cpu %.2f %%; gui-thread %.2f %%; rendering %.2f %%; gui-block %.2f ms wall, %.2f ms own "
                    "cpu; first-frame %.3f s; devices %.1f s; rss %ld kB\n",
                    quietPercent, 100.0 * quietParts.gui / quietWall, 100.0 * quietParts.Rendering() / quietWall,
                    maxLate, maxBusy, m_firstFrameSeconds, m_devicesSeconds, m_nRssAfter);
        std::printf("goal (no block of the GUI thread over %d ms: %.2f ms own CPU, %.2f ms wall): %s\n", kGoalBlockMs,
                    maxBusy, maxLate, maxBusy <= kGoalBlockMs && maxLate <= kGoalBlockMs ? "met" : "missed");
        std::fflush(stdout);
        // The program ends as it would after the user's close, without the save question.
        QCoreApplication::exit(0);
    }

    // ---- helpers ----

    void Fail(const QString &sWhat)
    {
        std::fprintf(stderr, "sonavik_show_window_run: %s\n", qPrintable(sWhat));
        std::fflush(stderr);
        QCoreApplication::exit(2);
    }

    // Asks the predicate every nPollMs until it holds (then done) or the time is up (then a failure).
    void WaitFor(const std::function<bool()> &predicate, int nTimeoutMs, const std::function<void()> &done,
                 const QString &sFailure, int nPollMs = 20)
    {
        auto *pTimer = new QTimer(this);
        QElapsedTimer clock;
        clock.start();
        connect(pTimer, &QTimer::timeout, this, [this, pTimer, predicate, done, clock, nTimeoutMs, sFailure]() {
            if (predicate()) {
                pTimer->deleteLater();
                pTimer->stop();
                done();
            } else if (clock.elapsed() > nTimeoutMs) {
                pTimer->deleteLater();
                pTimer->stop();
                Fail(sFailure);
            }
        });
        pTimer->start(nPollMs);
    }

    qint64 FirstFrameNs() { return m_nFirstFrameMark ? m_frames.MarkSwappedNs(m_nFirstFrameMark) : 0; }

    // Seconds from the process start to a time of the monotonic clock.
    double SinceStart(qint64 nNs) const { return m_fromMain + double(nNs - s_nMainEntryNs) / 1e9; }

    int GridCount() const { return m_pGrid ? m_pGrid->property("count").toInt() : -1; }

    // The grid holds the session's channels and has made strips of them.
    // The items of the window at the end: all, those shown (visible with their parents), those of
    // them that draw, the strips of the grid made and shown, and the shown items of the shown strips
    // by part (the transmitter panel, the receiver panel, the rest of the strip).
    void PrintItemCensus() const
    {
        int nItems = 0, nShown = 0, nDrawing = 0, nStrips = 0, nStripsShown = 0;
        int nInStrips = 0, nTx = 0, nRx = 0;
        std::function<void(const QQuickItem *, int)> walk = [&](const QQuickItem *pItem, int part) {
            ++nItems;
            const bool shown = pItem->isVisible();
            if (shown) {
                ++nShown;
                if (pItem->flags() & QQuickItem::ItemHasContents)
                    ++nDrawing;
            }
            const QString name = pItem->objectName();
            if (name == QLatin1String("channelStrip")) {
                ++nStrips;
                nStripsShown += shown ? 1 : 0;
                part = 1;
            } else if (part == 1 && name == QLatin1String("txPanel")) {
                part = 2;
            } else if (part == 1 && name == QLatin1String("rxPanel")) {
                part = 3;
            }
            if (shown && part >= 1) {
                ++nInStrips;
                nTx += part == 2 ? 1 : 0;
                nRx += part == 3 ? 1 : 0;
            }
            const QList<QQuickItem *> children = pItem->childItems();
            for (const QQuickItem *pChild : children)
                walk(pChild, part);
        };
        walk(m_pWindow->contentItem(), 0);
        std::printf("  items of the window: %d, %d shown, %d of them drawing; strips made %d, shown %d, with %d "
                    "shown items (transmitter panels %d, receiver panels %d, the rest %d)\n",
                    nItems, nShown, nDrawing, nStrips, nStripsShown, nInStrips, nTx, nRx, nInStrips - nTx - nRx);
    }

    // The strips made in the window.
    int CountStrips() const
    {
        int nStrips = 0;
        std::function<void(const QQuickItem *)> walk = [&](const QQuickItem *pItem) {
            if (pItem->objectName() == QLatin1String("channelStrip")) {
                ++nStrips;
                return;
            }
            const QList<QQuickItem *> children = pItem->childItems();
            for (const QQuickItem *pChild : children)
                walk(pChild);
        };
        walk(m_pWindow->contentItem());
        return nStrips;
    }

    // The channels of the cells the grid shows (a cell shows a card until its strip is complete).
    QSet<QString> ShownChannelIds() const
    {
        QSet<QString> ids;
        auto *pContent = m_pGrid ? m_pGrid->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!pContent)
            return ids;
        const QList<QQuickItem *> children = pContent->childItems();
        for (const QQuickItem *pChild : children) {
            if (pChild->objectName() == QStringLiteral("channelCell") && pChild->isVisible())
                ids.insert(pChild->property("channelId").toString());
        }
        return ids;
    }

    // Whether every cell the grid shows holds its complete strip.
    bool ShownStripsComplete() const
    {
        auto *pContent = m_pGrid ? m_pGrid->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!pContent)
            return false;
        const QList<QQuickItem *> children = pContent->childItems();
        for (const QQuickItem *pChild : children) {
            if (pChild->objectName() == QStringLiteral("channelCell") && pChild->isVisible()
                && pChild->property("strip").value<QObject *>() == nullptr)
                return false;
        }
        return true;
    }

    bool StripsShown()
    {
        if (!m_pGrid)
            m_pGrid = qobject_cast<QQuickItem *>(FindItem(m_pWindow->contentItem(), QStringLiteral("mainGrid")));
        if (!m_pGrid || GridCount() != kChannels)
            return false;
        auto *pContent = m_pGrid->property("contentItem").value<QQuickItem *>();
        return pContent && FindItem(pContent, QStringLiteral("channelCell")) != nullptr && ShownStripsComplete();
    }

    QString MissingDevices() const
    {
        QStringList missing;
        const auto check = [&missing](const char *szWhat, const QSListModel *pModel, int nExpected) {
            if (pModel->count() < nExpected)
                missing.append(QStringLiteral("%1 %2 of %3").arg(szWhat).arg(pModel->count()).arg(nExpected));
        };
        check("receiver units", m_pReceivers->GetUnitModel(), kUnits);
        check("receiver channels", m_pReceivers->GetChannelModel(), kReceiverChannels);
        check("gateways", m_pTransmitters->GetConnectedGatewayModel(), kGateways);
        check("transmitters", m_pTransmitters->GetTxConnectedModel(), kTransmitters + kSlotTransmitters);
        return missing.join(QStringLiteral(", "));
    }

    // The X server's CPU seconds, when the run names its process (SONAVIK_XSERVER_PID); -1 otherwise.
    static double XServerCpu()
    {
        const QByteArray pid = qgetenv("SONAVIK_XSERVER_PID");
        return pid.isEmpty() ? -1 : StatCpuSeconds(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    }

    QString GraphicsApi() const
    {
        const QSGRendererInterface *pInterface = m_pWindow->rendererInterface();
        if (!pInterface)
            return QStringLiteral("unknown");
        switch (pInterface->graphicsApi()) {
        case QSGRendererInterface::Software: return QStringLiteral("software");
        case QSGRendererInterface::OpenGL: return QStringLiteral("OpenGL");
        case QSGRendererInterface::Vulkan: return QStringLiteral("Vulkan");
        default: return QStringLiteral("other (%1)").arg(int(pInterface->graphicsApi()));
        }
    }

    struct Step
    {
        // A step is named and made with its request; its figures are filled in as it runs.
        Step(const char *szStepName, std::function<std::function<bool()>()> stepRequest)
            : szName(szStepName), request(std::move(stepRequest))
        {}

        const char *szName;
        std::function<std::function<bool()>()> request;
        double ms = 0;
        double blockMs = 0;
        double busyMs = 0;
        // To the frame with every shown strip complete.
        double completeMs = 0;
        double completeBlockMs = 0;
        double completeBusyMs = 0;
        // From the request to a second after that frame.
        double afterBlockMs = 0;
        double afterBusyMs = 0;
        // What the GUI thread did in the interval in which the probe fired the latest.
        EventRecorder::Kinds_t latest;
        double latestMs = 0;
        // The program's incubation over the step and the second after (wall times): its
        // collections before a slice and within one, the longest collection and slice.
        int collectionsBefore = 0;
        int collectionsWithin = 0;
        double longestCollectionMs = 0;
        double longestSliceMs = 0;
    };

    // The program's incubation controller (null if the engine has another one).
    Orvo::SlicedIncubationController *Incubation() const
    {
        QQmlEngine *pEngine = m_pGrid ? qmlEngine(m_pGrid) : nullptr;
        return pEngine ? dynamic_cast<Orvo::SlicedIncubationController *>(pEngine->incubationController()) : nullptr;
    }

    EventRecorder m_recorder;
    HeapCensus m_census;
    int m_nCensusStrips = 0;
    LatenessProbe m_probe;
    FrameClock m_frames;
    const double m_fromMain;
    QPointer<QQuickWindow> m_pWindow;
    QPointer<QQuickItem> m_pGrid;
    QPointer<QQuickItem> m_pTabBar;
    ChannelStore *m_pChannels = nullptr;
    ReceiverStore *m_pReceivers = nullptr;
    TransmitterStore *m_pTransmitters = nullptr;
    quint64 m_nFirstFrameMark = 0;
    double m_firstFrameSeconds = 0;
    double m_shownSeconds = 0;
    double m_anyFrameSeconds = 0;
    double m_startGuiCpu = 0;
    double m_startCpu = 0;
    double m_devicesSeconds = 0;
    double m_loadLatenessMs = 0;
    double m_loadBusyMs = 0;
    std::vector<Step> m_steps;
    size_t m_nStep = 0;

    ModelCount m_counts[4] = {{"gateway rows", 0, 0, {}},
                              {"transmitter rows", 0, 0, {}},
                              {"receiver unit rows", 0, 0, {}},
                              {"receiver channel rows", 0, 0, {}}};
    quint64 m_nUpdates = 0;
    quint64 m_nUpdatesBeforeQuiet = 0;
    long m_nRssBefore = 0;
    long m_nRssAfter = 0;
    Pacing_t m_pacingBefore;
    Pacing_t m_pacingAfter;
    std::map<int, ThreadCpuTime> m_threadsBefore;
    std::map<int, ThreadCpuTime> m_threadsAfter;
    std::map<int, ThreadCpuTime> m_quietThreadsBefore;
    double m_xBefore = 0;
    double m_xSeconds = 0;
    QElapsedTimer m_window;
    double m_cpuBefore = 0;
    double m_mainCpuBefore = 0;
    double m_cpuSeconds = 0;
    double m_mainCpuSeconds = 0;
    double m_wallSeconds = 0;
    std::vector<double> m_lateness;
    std::vector<double> m_busy;
    std::vector<double> m_intervals;
    std::vector<double> m_renders;
    quint64 m_nFrames = 0;
    QElapsedTimer m_quietWindow;
    double m_quietCpuBefore = 0;
    double m_quietXBefore = 0;
};

void InstallProbe()
{
    // Only the measured run: the home writer makes a plain core application.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        new ShowWindowRun(QCoreApplication::instance());
}

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)

// Takes this program's own options out of the arguments; the rest go to the program.
bool TakeOptions(int &argc, char **argv)
{
    int nOut = 1;
    for (int n = 1; n < argc; ++n) {
        const QByteArray option = argv[n];
        int *pValue = nullptr;
        if (option == "--pointer-outside") {
            s_options.fPointerOutside = true;
            continue;
        }
        if (option == "--seconds")
            pValue = &s_options.nSeconds;
        else if (option == "--quiet-seconds")
            pValue = &s_options.nQuietSeconds;
        else if (option == "--settle-seconds")
            pValue = &s_options.nSettleSeconds;
        else if (option == "--probe-ms")
            pValue = &s_options.nProbeMs;
        else if (option == "--devices-timeout-seconds")
            pValue = &s_options.nDevicesTimeoutSeconds;
        if (!pValue) {
            argv[nOut++] = argv[n];
            continue;
        }
        bool fNumber = false;
        *pValue = n + 1 < argc ? QByteArray(argv[++n]).toInt(&fNumber) : 0;
        if (!fNumber || *pValue < 0)
            return false;
    }
    argc = nOut;
    argv[argc] = nullptr;
    return s_options.nSeconds > 0 && s_options.nQuietSeconds > 0 && s_options.nProbeMs > 0;
}

} // namespace

int main(int argc, char *argv[])
{
    s_mainEntrySeconds = SecondsSinceProcessStart();
    s_nMainEntryNs = NowNs();
    if (qgetenv("SONAVIK_IN_NETNS") != "1") {
        std::fprintf(stderr, "sonavik_show_window_run: run it inside the private network (scripts/show-window-run)\n");
        return 2;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--write-home")
        return WriteHome(argc, argv);
    if (!TakeOptions(argc, argv)) {
        std::fprintf(stderr, "usage: sonavik_show_window_run --write-home DIR | [--seconds N] [--quiet-seconds N] "
                             "[--settle-seconds N] [--probe-ms N] [--devices-timeout-seconds N] [--pointer-outside] "
                             "[program options]\n");
        return 2;
    }
    // The module's C++ types, kept in the program by this call (a static library without a plugin).
    Components::RegisterQmlTypes();
    // The USB scanners list no port of this machine, as in sonavik_show_run: the comparison is of the
    // window alone (a listing of the system's ports costs about half a per cent of a core here).
    SerialPortList::SetProvider([]() { return SerialPortList::PortList_t(); });
    return RunSonavik(argc, argv, QUrl(QString::fromLatin1(s_szMainDocument)));
}
