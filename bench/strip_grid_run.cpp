// Measured run of the channel grid under live data: the main window's grid (MainGridView) in an
// offscreen window large enough to show every strip, over the application store as the UI tests
// set it up, with Zelt transmitter rows written into the transmitter store's model at a heartbeat
// rate (100 transmitters, five heartbeats a second each by default: --transmitters N, --rate HZ),
// each write changing what a heartbeat changes (counter, time, battery, temperatures, strongest
// RSSI); two gateways, each the strongest for its half of the transmitters. A transmitter's first write makes its row
// through the UI test harness's row writer (with the family's defaults); each heartbeat after it is one update of the
// row with the changed attributes, as a device update reaches the model. No network is used, but the application store
// starts its scanners, so it only runs inside the private test network:
//   scripts/netns-run build/bench/sonavik_strip_grid_run [--seconds N] [--strips N] [--transmitters N]
//                                                        [--rate HZ] [--receivers N] [--live-frame-ms N]
//                                                        [--tab 0-2] [--no-shadow] [--unassociated]
//                                                        [--frame-hover] [--scale FACTOR]
// With --receivers N (30 by default, 0 for none) there are as many receiver units, the families in turn (a Rezize unit
// with two channels, a Kv70 with four, an EM 3732 with two: s_receiverFamilies), every channel metering at its family's
// store rate (Rezize and Kv70 five samples a second, EM 3732 ten), each sample changing the antennas' readings (in dBm,
// the EM 3732's in microvolts, as the devices report them) and the audio level; strip n is bound to receiver channel n
// as well (channels in turn over the units), so the receiver panels show the families' monitor widgets (without
// receivers they show the not-set widget). It measures three windows of the same length (10 s by default):
//   A  the grid empty, the transmitters live (what the stores and the writes cost alone);
//   B  the grid with the strips (100 by default), every strip's channel associated with a live
//      transmitter (and receiver channel);
//   C  the same grid with the writes stopped.
// For each: the GUI thread's CPU time per second of wall time (share of one core), the process's
// CPU time (every thread), the frames drawn, and the longest single event the GUI thread handled
// (the writes and the binding updates they cause, polish, sync and render of a frame) in the
// thread's own CPU time (beside it the longest in wall time, which on a busy machine also holds the
// time other processes ran), with the type of that event and the number of events over 8 and
// 16 ms, and the same split into the frames (polish and sync on the GUI thread; the offscreen platform's software
// renderer draws them on a render thread, as the program's software renderer does, unless QSG_RENDER_LOOP=basic puts
// the drawing on the GUI thread too) and the rest, and the process's other threads by part: the render thread, Mesa's
// rasteriser threads (with QT_QPA_PLATFORM=xcb under an X server, where Qt Quick draws with OpenGL: llvmpipe does there
// what a GPU does) and the others. The goal on the CPU is judged on the process, render thread included. --no-shadow
// starts the views as the program's option of that name does; --tab N shows tab N (0 home, 1 settings, 2 info) in every
// strip; --frame-hover gives the window back Qt Quick's hover event on every frame that the program's windows pace
// (HoverPacer), to tell what that costs; --unassociated leaves the channels without their transmitters (the strips then
// hold no live transmitter object, which tells the strips' own cost from that of keeping checked-out objects in step);
// --scale FACTOR shows the grid at that zoom (1 by default; the window grows with it, so that every strip still shows);
// --live-frame-ms N sets the interval of the live frames in which the vaults pass values on to the views (the program's
// by default, 0 for every value at once). The cost of the strips is B - A; the goals are under 10 % of one core and no
// block over 16 ms. Between A and B the resident memory (VmRSS) is read before and after the strips are made: the
// difference per strip; then the objects under the grid are counted (per strip, the panels' widgets, the most frequent
// kinds: by the QML document that made them with the environment variable SONAVIK_BENCH_BY_DOCUMENT set), the items
// shown under it (those the renderer walks: an item whose drawing is kept as a picture counts, its children do not;
// SONAVIK_BENCH_ITEM_DUMP lists one strip's, every strip's with the value "all", with a star on those that draw and an
// O on the rectangles that the software renderer counts as opaque), those opaque rectangles (the renderer unites them
// on every frame, at a cost that grows with the square of their number), the pictures and the hidden items (Qt leaves a
// hidden item's nodes out of the window's tree unless a picture keeps its drawing, which then walks them under an
// opacity of 0, so these are a count of what the grid holds, not of what the renderer walks); after the last window the
// window's scene-graph nodes are counted by kind, as the software renderer walks all of them on every frame (the
// geometry and render nodes are those it then checks against the frame's changed area). Not a test and not a Google
// Benchmark: one run with a printed summary. Under the QML profiler the engine allows its debugging services, so that
// the bindings a heartbeat evaluates can be counted:
//   scripts/netns-run /usr/lib/qt6/bin/qmlprofiler -o FILE build/bench/sonavik_strip_grid_run --seconds 5

#include "bench/ProcessFigures.h"
#include "core/AppOptions.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"
#include "stores/AppActionCreator.h"
#include "stores/AppStore.h"
#include "stores/ChannelStore.h"
#include "stores/SonavikOptions.h"
#include "stores/TransmitterStore.h"
#include "tests/support/ui/StoreRows.h"
#include "tests/support/ui/UiTestSetup.h"

#include <private/qquickwindow_p.h>
#include <private/qsgrenderer_p.h>
#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJSValue>
#include <QMap>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlDebuggingEnabler>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace Orvo;

using BenchSupport::CpuParts;
using BenchSupport::PartsOf;
using BenchSupport::ProcessCpuSeconds;
using BenchSupport::StatusKb;
using BenchSupport::ThreadCpuSeconds;
using BenchSupport::ThreadCpuTime;
using BenchSupport::ThreadCpuTimes;

namespace {

constexpr double kGoalCorePercent = 10.0;
constexpr double kGoalBlockMs = 16.0;

const QString s_szModelUuid = QStringLiteral("modelUuid");
const QString s_szValue = QStringLiteral("value");

// Times every event that the GUI thread's event loop hands out (the outermost delivery only: an
// event delivered while another is being handled belongs to that one).
class TimedApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;

    bool notify(QObject *pReceiver, QEvent *pEvent) override
    {
        if (m_nDepth > 0 || !m_fTiming)
            return Deliver(pReceiver, pEvent);
        const QEvent::Type type = pEvent->type();
        // Read before the delivery, which may delete the receiver (a single-shot timer does).
        const bool fWindow = qobject_cast<QWindow *>(pReceiver) != nullptr;
        const char *szClass = pReceiver->metaObject()->className();
        QElapsedTimer timer;
        timer.start();
        const double dCpuBefore = ThreadCpuSeconds();
        const bool fResult = Deliver(pReceiver, pEvent);
        const double dCpuMs = (ThreadCpuSeconds() - dCpuBefore) * 1e3;
        const double dMs = double(timer.nsecsElapsed()) / 1e6;
        m_dLongestWallMs = std::max(m_dLongestWallMs, dMs);
        // A frame of the window (its update request arrives as an event to the window) or anything
        // else: the writes with the bindings that follow them, input, timers.
        if (fWindow) {
            m_dFrameCpuMs += dCpuMs;
            m_dLongestFrameMs = std::max(m_dLongestFrameMs, dCpuMs);
        } else {
            m_dOtherCpuMs += dCpuMs;
            if (dCpuMs > m_dLongestOtherMs) {
                m_dLongestOtherMs = dCpuMs;
                m_szLongestOtherClass = szClass;
            }
        }
        // The thread's own work: on a busy machine the wall time also holds the time others ran.
        if (dCpuMs > m_dLongestMs) {
            m_dLongestMs = dCpuMs;
            m_longestType = type;
        }
        if (dCpuMs > 8.0)
            ++m_nOver8;
        if (dCpuMs > 16.0)
            ++m_nOver16;
        return fResult;
    }

    void StartTiming()
    {
        m_dLongestMs = 0;
        m_dLongestWallMs = 0;
        m_dFrameCpuMs = 0;
        m_dOtherCpuMs = 0;
        m_dLongestFrameMs = 0;
        m_dLongestOtherMs = 0;
        m_szLongestOtherClass = "";
        m_longestType = QEvent::None;
        m_nOver8 = 0;
        m_nOver16 = 0;
        m_fTiming = true;
    }
    void StopTiming() { m_fTiming = false; }

    double m_dLongestMs = 0;
    double m_dLongestWallMs = 0;
    double m_dFrameCpuMs = 0;
    double m_dOtherCpuMs = 0;
    double m_dLongestFrameMs = 0;
    double m_dLongestOtherMs = 0;
    const char *m_szLongestOtherClass = "";
    QEvent::Type m_longestType = QEvent::None;
    int m_nOver8 = 0;
    int m_nOver16 = 0;

private:
    bool Deliver(QObject *pReceiver, QEvent *pEvent)
    {
        ++m_nDepth;
        const bool fResult = QGuiApplication::notify(pReceiver, pEvent);
        --m_nDepth;
        return fResult;
    }

    int m_nDepth = 0;
    bool m_fTiming = false;
};

struct Options_t
{
    int nSeconds = 10;
    int nStrips = 100;
    int nTransmitters = 100;
    double dRateHz = 5.0;
    int nReceivers = 30;
    bool fNoShadow = false;
    bool fAssociate = true;
    bool fFrameHover = false;
    // The tab every strip shows (-1: the channels' default, the home tab).
    int nTab = -1;
    // The grid's zoom (the application's scale factor).
    double dScale = 1.0;
    // The views' live frames, as the program has them unless told otherwise (0: every value at once).
    int nLiveFrameMs = UiModelObjectVault::s_nShowLiveFrameMs;
};

bool ParseOptions(const QStringList &arguments, Options_t &options)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        const bool fHasValue = i + 1 < arguments.size();
        bool fOk = fHasValue;
        if (option == QLatin1String("--seconds") && fHasValue)
            options.nSeconds = arguments.at(++i).toInt(&fOk);
        else if (option == QLatin1String("--strips") && fHasValue)
            options.nStrips = arguments.at(++i).toInt(&fOk);
        else if (option == QLatin1String("--transmitters") && fHasValue)
            options.nTransmitters = arguments.at(++i).toInt(&fOk);
        else if (option == QLatin1String("--rate") && fHasValue)
            options.dRateHz = arguments.at(++i).toDouble(&fOk);
        else if (option == QLatin1String("--receivers") && fHasValue)
            options.nReceivers = arguments.at(++i).toInt(&fOk);
        else if (option == QLatin1String("--live-frame-ms") && fHasValue)
            options.nLiveFrameMs = arguments.at(++i).toInt(&fOk);
        else if (option == QLatin1String("--scale") && fHasValue)
            options.dScale = arguments.at(++i).toDouble(&fOk);
        else if (option == QLatin1String("--tab") && fHasValue)
            options.nTab = arguments.at(++i).toInt(&fOk);
        else if (option == QLatin1String("--no-shadow"))
            fOk = options.fNoShadow = true;
        else if (option == QLatin1String("--frame-hover"))
            fOk = options.fFrameHover = true;
        else if (option == QLatin1String("--unassociated"))
            fOk = !(options.fAssociate = false);
        else
            fOk = false;
        if (!fOk) {
            std::fprintf(stderr, "Unknown or incomplete option: %s\n", qPrintable(option));
            return false;
        }
    }
    return options.nSeconds > 0 && options.nStrips >= 0 && options.nTransmitters > 0 && options.dRateHz > 0
           && options.nReceivers >= 0 && options.nLiveFrameMs >= 0 && options.nTab >= -1 && options.nTab <= 2
           && options.dScale >= 0.5 && options.dScale <= 3.0;
}

QString TransmitterId(int n)
{
    return QString::number(1001 + n);
}

QString GatewayId(int nTransmitter, int nTransmitters)
{
    return 2 * nTransmitter < nTransmitters ? QStringLiteral("7001") : QStringLiteral("7002");
}

// Heartbeats of every transmitter, spread evenly over the period: a tick every 10 ms writes the
// transmitters whose turn has come.
class HeartbeatWriter : public QObject
{
public:
    HeartbeatWriter(TestSupport::StoreRows &rows, const Options_t &options) : m_rows(rows), m_options(options)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &HeartbeatWriter::OnTick);
    }

    void Start()
    {
        m_clock.start();
        m_dDue = 0;
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    long Writes() const { return m_nWrites; }

    // The first write of a transmitter makes its row with the family's defaults, as a new device's
    // first report does.
    void WriteFirst(int n)
    {
        QVariantMap row = Heartbeat(n);
        row.insert(QStringLiteral("id"), TransmitterId(n));
        m_rows.setTransmitter(TransmitterId(n), row);
        ++m_nWrites;
    }

    // A heartbeat changes only what it carries: each attribute is the row's own map with the new
    // value, written in one update of the row, as a device update reaches the model (no row or
    // default map is made anew per write: that would measure the writer, not the strips).
    void WriteOne(int n)
    {
        const QString szId = TransmitterId(n);
        int &index = m_rowIndex[size_t(n)];
        if (index < 0 || index >= m_pModel->count() || m_pModel->get(index).value(s_szModelUuid).toString() != szId)
            index = m_pModel->indexOf(s_szModelUuid, szId);
        if (index < 0) {
            WriteFirst(n);
            return;
        }
        const QVariantMap current = m_pModel->get(index);
        const QVariantMap heartbeat = Heartbeat(n);
        QVariantMap changed;
        for (auto it = heartbeat.cbegin(); it != heartbeat.cend(); ++it) {
            QVariantMap attribute = current.value(it.key()).toMap();
            attribute.insert(s_szValue, it.value());
            changed.insert(it.key(), attribute);
        }
        m_pModel->setProperties(index, changed);
        ++m_nWrites;
    }

    void Prepare(QSListModel *pModel)
    {
        m_pModel = pModel;
        m_counter.assign(size_t(m_options.nTransmitters), 1);
        m_rowIndex.assign(size_t(m_options.nTransmitters), -1);
    }

private:
    // What one heartbeat of transmitter n reports: counter, time, battery, temperatures, strongest
    // RSSI and its gateway.
    QVariantMap Heartbeat(int n)
    {
        const uint counter = m_counter[size_t(n)]++;
        QVariantMap row;
        row.insert(QStringLiteral("inMonitorRange"), true);
        row.insert(QStringLiteral("inControlRange"), true);
        row.insert(QStringLiteral("heartbeatCounter"), counter);
        row.insert(QStringLiteral("lastHeartbeat"), QDateTime::currentDateTimeUtc());
        row.insert(QStringLiteral("batteryVoltage"), 3600 + int(counter % 50));
        row.insert(QStringLiteral("batteryStateOfCharge"), 80 + int(counter / 100 % 20));
        row.insert(QStringLiteral("mcuTemperature"), 30 + int(counter % 3));
        row.insert(QStringLiteral("batteryAverageCurrent"), 120 + int(counter % 17));
        row.insert(QStringLiteral("maxRssi"), -60 - int(counter % 25));
        // Each gateway hears its own block of transmitters best, as the simulation host lays them out.
        row.insert(QStringLiteral("maxRssiGatewayId"), GatewayId(n, m_options.nTransmitters));
        return row;
    }

    void OnTick()
    {
        // Writes due by now at nTransmitters x rate writes a second, in turn.
        const double dDue = double(m_clock.nsecsElapsed()) / 1e9 * m_options.nTransmitters * m_options.dRateHz;
        while (m_dDue < dDue) {
            WriteOne(m_nNext);
            m_nNext = (m_nNext + 1) % m_options.nTransmitters;
            m_dDue += 1;
        }
    }

    TestSupport::StoreRows &m_rows;
    const Options_t &m_options;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_dDue = 0;
    int m_nNext = 0;
    long m_nWrites = 0;
    std::vector<uint> m_counter;
    QSListModel *m_pModel = nullptr;
    // Each transmitter's last row index (checked before use: rows may move).
    std::vector<int> m_rowIndex;
};

// The receiver families the strips show, in turn over the units: the family, the channels a unit has, the samples a
// second each channel sends at its store's metering rate, and its antennas.
struct ReceiverFamily_t
{
    const char *szFamily;
    int nChannels;
    double dSamplesHz;
    int nAntennas;
};

const ReceiverFamily_t s_receiverFamilies[] = {
    {"rezizeReceiver", 2, 5.0, 2},
    {"kv70SlxdReceiver", 4, 5.0, 2},
    {"em373xReceiver", 2, 10.0, 2},
};

QString ReceiverId(int nUnit)
{
    return QStringLiteral("rx-%1").arg(nUnit + 1);
}

const ReceiverFamily_t &FamilyOf(int nUnit)
{
    return s_receiverFamilies[size_t(nUnit) % (sizeof(s_receiverFamilies) / sizeof(s_receiverFamilies[0]))];
}

// An attribute's sub-items as a device's tree gives them.
QVariantMap StatusAttribute(const QString &szId, const QVariant &value, int nValueType)
{
    return {{QStringLiteral("id"), szId},
            {s_szValue, value},
            {QStringLiteral("attributeType"), QStringLiteral("status")},
            {QStringLiteral("valueType"), nValueType}};
}

// Metering samples of every receiver channel, each channel at its family's rate, spread evenly over
// the period as the heartbeats are. A sample changes the antennas' RSSI (and the LED bitmap of a
// Rezize channel), the audio level and, now and then, the diversity antenna and the quality.
class ReceiverWriter : public QObject
{
public:
    ReceiverWriter(TestSupport::StoreRows &rows, const Options_t &options) : m_rows(rows)
    {
        m_byFamily.resize(sizeof(s_receiverFamilies) / sizeof(s_receiverFamilies[0]));
        for (int nUnit = 0; nUnit < options.nReceivers; ++nUnit) {
            for (int nChannel = 1; nChannel <= FamilyOf(nUnit).nChannels; ++nChannel) {
                m_byFamily[size_t(nUnit) % m_byFamily.size()].push_back(m_channels.size());
                m_channels.push_back({nUnit, nChannel, 0});
            }
        }
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ReceiverWriter::OnTick);
    }

    int Channels() const { return int(m_channels.size()); }
    // The unit and channel number of the n-th channel.
    QString UnitOf(int n) const { return ReceiverId(m_channels[size_t(n)].nUnit); }
    QString NumberOf(int n) const { return QString::number(m_channels[size_t(n)].nChannel); }

    // The units and channels, as their devices' first reports make them.
    void WriteFirst(int nReceivers)
    {
        const QString szFamily = QStringLiteral("family");
        for (int nUnit = 0; nUnit < nReceivers; ++nUnit) {
            const QString szFamilyId = QString::fromLatin1(FamilyOf(nUnit).szFamily);
            QVariantMap unit;
            unit.insert(szFamily, QVariantMap{{s_szValue, szFamilyId},
                                              {QStringLiteral("attributeType"), QStringLiteral("property")}});
            unit.insert(QStringLiteral("connected"), StatusAttribute(QStringLiteral("connected"), true, 5));
            unit.insert(QStringLiteral("quadversityMode"),
                        StatusAttribute(QStringLiteral("quadversityMode"), QStringLiteral("OFF"), 4));
            unit.insert(QStringLiteral("name"), StatusAttribute(QStringLiteral("name"), ReceiverId(nUnit), 4));
            m_rows.setReceiverUnit(ReceiverId(nUnit), unit);
        }
        for (Channel_t &channel : m_channels) {
            const ReceiverFamily_t &family = FamilyOf(channel.nUnit);
            QVariantMap row = Sample(channel);
            row.insert(szFamily, QVariantMap{{s_szValue, QString::fromLatin1(family.szFamily)},
                                             {QStringLiteral("attributeType"), QStringLiteral("property")}});
            row.insert(QStringLiteral("active"), StatusAttribute(QStringLiteral("active"), true, 5));
            row.insert(QStringLiteral("antennaStatus"),
                       StatusAttribute(QStringLiteral("antennaStatus"), QStringLiteral("BR"), 4));
            row.insert(QStringLiteral("frequency"), StatusAttribute(QStringLiteral("frequency"), 470125, 2));
            row.insert(QStringLiteral("name"),
                       StatusAttribute(QStringLiteral("name"), QStringLiteral("CH%1").arg(channel.nChannel), 4));
            m_rows.setReceiverChannel(ReceiverId(channel.nUnit), QString::number(channel.nChannel), row);
        }
    }

    void Start()
    {
        m_clock.start();
        m_dDue.assign(m_byFamily.size(), 0.0);
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    long Writes() const { return m_nWrites; }

private:
    struct Channel_t
    {
        int nUnit;
        int nChannel;
        uint nSample;
    };

    // What one sample of a channel reports.
    QVariantMap Sample(Channel_t &channel)
    {
        const uint n = channel.nSample++;
        const bool fRezize = FamilyOf(channel.nUnit).szFamily == s_receiverFamilies[0].szFamily;
        // The EM 3732 reports its antennas' levels in microvolts (its meter spans 1 to 300 uV), the
        // others in dBm.
        const bool fMicrovolts = FamilyOf(channel.nUnit).szFamily == s_receiverFamilies[2].szFamily;
        QVariantList antennas;
        for (int nAntenna = 0; nAntenna < FamilyOf(channel.nUnit).nAntennas; ++nAntenna) {
            const int nStep = int((n + uint(7 * nAntenna)) % 40);
            const int nRssi = -90 + nStep;
            QVariantMap antenna{{QStringLiteral("id"), QString::number(nAntenna + 1)},
                                {QStringLiteral("rssi"),
                                 StatusAttribute(QStringLiteral("rssi"), fMicrovolts ? 1 + 7 * nStep : nRssi, 1)}};
            if (fRezize)
                antenna.insert(QStringLiteral("rssiLedBitmap"),
                               StatusAttribute(QStringLiteral("rssiLedBitmap"), (1 << ((nRssi + 90) / 7)) - 1, 2));
            antennas << antenna;
        }
        QVariantMap row;
        row.insert(QStringLiteral("antennas"), antennas);
        const int nAudio = int(n * 7 % 50);
        row.insert(QStringLiteral("audioLevelRms"), StatusAttribute(QStringLiteral("audioLevelRms"), nAudio, 2));
        if (fRezize) {
            row.insert(QStringLiteral("audioLedBitmap"),
                       StatusAttribute(QStringLiteral("audioLedBitmap"), (1 << (nAudio / 7)) - 1, 2));
            row.insert(QStringLiteral("channelQuality"),
                       StatusAttribute(QStringLiteral("channelQuality"), 3 + int(n / 20 % 3), 2));
        } else {
            row.insert(QStringLiteral("antennaDiversity"),
                       StatusAttribute(QStringLiteral("antennaDiversity"), n / 25 % 2 == 0 ? "A" : "B", 4));
        }
        return row;
    }

    void OnTick()
    {
        const double dSeconds = double(m_clock.nsecsElapsed()) / 1e9;
        // Each family's channels in turn, at its rate.
        for (size_t nFamily = 0; nFamily < m_byFamily.size(); ++nFamily) {
            const std::vector<size_t> &channels = m_byFamily[nFamily];
            if (channels.empty())
                continue;
            const double dDue = dSeconds * double(channels.size()) * s_receiverFamilies[nFamily].dSamplesHz;
            while (m_dDue[nFamily] < dDue) {
                Channel_t &channel = m_channels[channels[size_t(m_dDue[nFamily]) % channels.size()]];
                m_rows.setReceiverChannel(ReceiverId(channel.nUnit), QString::number(channel.nChannel),
                                          Sample(channel));
                ++m_nWrites;
                m_dDue[nFamily] += 1;
            }
        }
    }

    TestSupport::StoreRows &m_rows;
    std::vector<Channel_t> m_channels;
    // The channels of each family, by index.
    std::vector<std::vector<size_t>> m_byFamily;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<double> m_dDue;
    long m_nWrites = 0;
};

void Spin(int nMs)
{
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Window_t
{
    double dGuiCore = 0;
    double dProcessCore = 0;
    int nFrames = 0;
    double dLongestMs = 0;
    double dLongestWallMs = 0;
    double dFrameCore = 0;
    double dOtherCore = 0;
    double dLongestFrameMs = 0;
    double dLongestOtherMs = 0;
    const char *szLongestOtherClass = "";
    QEvent::Type longestType = QEvent::None;
    int nOver8 = 0;
    int nOver16 = 0;
    long nWrites = 0;
    // Shares of one core: the render thread, Mesa's rasteriser threads, and every other thread but
    // the GUI thread.
    double dRenderThreadCore = 0;
    double dRasteriserCore = 0;
    double dOtherThreadsCore = 0;
};

Window_t Measure(TimedApplication &app, QQuickWindow &window, HeartbeatWriter &writer, ReceiverWriter &receivers,
                 int nSeconds)
{
    int nFrames = 0;
    const QMetaObject::Connection frames =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&nFrames]() { ++nFrames; });
    const long nWritesBefore = writer.Writes() + receivers.Writes();
    const double dGui = ThreadCpuSeconds();
    const double dProcess = ProcessCpuSeconds();
    const std::map<int, ThreadCpuTime> threadsBefore = ThreadCpuTimes();
    QElapsedTimer wall;
    wall.start();
    app.StartTiming();
    Spin(nSeconds * 1000);
    app.StopTiming();
    const double dWall = double(wall.nsecsElapsed()) / 1e9;
    QObject::disconnect(frames);
    Window_t result;
    result.dGuiCore = (ThreadCpuSeconds() - dGui) / dWall;
    result.dProcessCore = (ProcessCpuSeconds() - dProcess) / dWall;
    result.nFrames = nFrames;
    result.dLongestMs = app.m_dLongestMs;
    result.dLongestWallMs = app.m_dLongestWallMs;
    result.dFrameCore = app.m_dFrameCpuMs / 1e3 / dWall;
    result.dOtherCore = app.m_dOtherCpuMs / 1e3 / dWall;
    result.dLongestFrameMs = app.m_dLongestFrameMs;
    result.dLongestOtherMs = app.m_dLongestOtherMs;
    result.szLongestOtherClass = app.m_szLongestOtherClass;
    result.longestType = app.m_longestType;
    result.nOver8 = app.m_nOver8;
    result.nOver16 = app.m_nOver16;
    result.nWrites = writer.Writes() + receivers.Writes() - nWritesBefore;
    const CpuParts parts = PartsOf(threadsBefore, ThreadCpuTimes());
    result.dRenderThreadCore = parts.renderThread / dWall;
    result.dRasteriserCore = parts.rasteriser / dWall;
    result.dOtherThreadsCore = parts.other / dWall;
    return result;
}

void Print(const char *szName, const Window_t &window, int nSeconds)
{
    std::printf("%-34s GUI thread %5.1f %% of a core, process %5.1f %%, %4.1f frames/s, %6.0f writes/s,\n"
                "%-34s longest event %6.2f ms CPU (type %d; %.2f ms wall), %d over 8 ms, %d over 16 ms\n",
                szName, window.dGuiCore * 100, window.dProcessCore * 100, double(window.nFrames) / nSeconds,
                double(window.nWrites) / nSeconds, "", window.dLongestMs, int(window.longestType),
                window.dLongestWallMs, window.nOver8, window.nOver16);
    std::printf("%-34s frames %5.1f %% of a core (longest %.2f ms), the rest %5.1f %% (longest %.2f ms, to a %s)\n", "",
                window.dFrameCore * 100, window.dLongestFrameMs, window.dOtherCore * 100, window.dLongestOtherMs,
                window.szLongestOtherClass);
    std::printf("%-34s render thread %5.1f %%, rasteriser threads %5.1f %%, other threads %5.1f %%\n", "",
                window.dRenderThreadCore * 100, window.dRasteriserCore * 100, window.dOtherThreadsCore * 100);
}

// The grid fills a window in which every strip of the run shows at the run's scale (20 columns of
// 113 by 374 pixels at scale 1); the main window's toast and window table are stand-ins.
const char *const s_szDocument = R"(
import QtQuick
import QtQuick.Window
import Views
import Sonavik
import Components

Window {
    id: benchWindow
    // The grid's zoom, set by the run.
    property real benchScale: 1
    // The lists behind the strips' combo boxes are the application's, shared by every view that
    // lists devices: made here, they are part of the baseline, not of the strips.
    readonly property var sharedLists: [Transmitters.model, ReceiverChannels.model, Frequencies.model]

    width: 20 * Math.ceil(113 * benchScale) + 40
    height: 5 * Math.ceil(374 * benchScale) + 40
    visible: true
    color: "black"

    QtObject {
        id: fakeRoot
        readonly property var windows: ({ windowKey: "window", zeltRssiMonitor: { window: null } })
        function showToastMessage(message, period) {}
        function showWindow(entry) {}
    }

    // As every window of the program has it.
    HoverPacer {
        objectName: "benchHoverPacer"
        target: benchWindow
    }

    MainGridView {
        objectName: "benchGrid"
        anchors.fill: parent
        rootWindow: fakeRoot
    }

    Component.onCompleted: AppActions.SetStoreConfigRequest("appStore", {}, "scaleFactor", benchScale)
}
)";

// A rectangle that the software renderer counts as opaque (it covers what lies under it, and the
// renderer keeps the union of such rectangles in every frame): a plain colour at full alpha, no
// radius, no gradient, and a border, if any, at full alpha, with every item above it fully opaque.
bool IsOpaqueRectangle(const QQuickItem *pItem)
{
    if (!pItem->inherits("QQuickRectangle") || !(pItem->flags() & QQuickItem::ItemHasContents))
        return false;
    for (const QQuickItem *pUp = pItem; pUp; pUp = pUp->parentItem()) {
        if (pUp->opacity() < 1.0)
            return false;
    }
    if (pItem->property("radius").toReal() > 0.0 || pItem->property("color").value<QColor>().alpha() < 255)
        return false;
    // The gradient is held as a script value: a Gradient object, or undefined without one.
    const QJSValue gradient = pItem->property("gradient").value<QJSValue>();
    if (!gradient.isUndefined() && !gradient.isNull())
        return false;
    const auto *pBorder = pItem->property("border").value<QObject *>();
    return !pBorder || pBorder->property("width").toReal() <= 0.0
           || pBorder->property("color").value<QColor>().alpha() == 255;
}

// The children of `pItem` whose drawing reaches the window as one picture, through an item beside
// them (a layer's or a DrawingCache's), while the renderer does not walk their own subtrees. Read
// from those items, so that no item is given a layer object by the reading.
QSet<const QQuickItem *> LayeredChildren(const QQuickItem *pItem)
{
    QSet<const QQuickItem *> layered;
    for (const QQuickItem *pChild : pItem->childItems()) {
        const QQuickItem *pSource = nullptr;
        if (pChild->inherits("DrawingCacheCopy"))
            pSource = pChild->property("source").value<QQuickItem *>();
        else if (pChild->inherits("QQuickShaderEffectSource") && pChild->property("hideSource").toBool())
            pSource = pChild->property("sourceItem").value<QQuickItem *>();
        if (pSource)
            layered.insert(pSource);
    }
    return layered;
}

int CountStrips(QQuickItem *pItem)
{
    int nCount = pItem->objectName() == QLatin1String("channelStrip") ? 1 : 0;
    for (QQuickItem *pChild : pItem->childItems())
        nCount += CountStrips(pChild);
    return nCount;
}

// Every object under the grid: the items of its visual tree and the objects each item holds as
// children (those that a view's delegates are made of have no object parent, only a visual one).
void CollectObjects(QObject *pObject, QSet<QObject *> &objects)
{
    if (objects.contains(pObject))
        return;
    objects.insert(pObject);
    for (QObject *pChild : pObject->children())
        CollectObjects(pChild, objects);
    if (auto *pItem = qobject_cast<QQuickItem *>(pObject)) {
        for (QQuickItem *pChild : pItem->childItems())
            CollectObjects(pChild, objects);
    }
}

// The most frequent kinds of object (QML types by their document) among the objects.
QString CommonKinds(const QSet<QObject *> &objects, int nKinds)
{
    QMap<QString, int> kinds;
    for (QObject *pObject : objects) {
        QString szKind = QString::fromLatin1(pObject->metaObject()->className()).section(QLatin1String("_QML"), 0, 0);
        if (qEnvironmentVariableIsSet("SONAVIK_BENCH_BY_DOCUMENT")) {
            const QQmlContext *pContext = qmlContext(pObject);
            szKind = pContext ? pContext->baseUrl().fileName() : QStringLiteral("(no context)");
        }
        ++kinds[szKind];
    }
    QList<QPair<int, QString>> sorted;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList parts;
    for (int n = 0; n < std::min(nKinds, int(sorted.size())); ++n)
        parts << QStringLiteral("%1 %2").arg(sorted.at(n).second).arg(sorted.at(n).first);
    return parts.join(QStringLiteral(", "));
}

// The widgets that the strips' panels show, by name.
QString PanelWidgets(const QSet<QObject *> &objects)
{
    QMap<QString, int> widgets;
    for (QObject *pPanel : objects) {
        if (pPanel->objectName() == QLatin1String("txPanel") || pPanel->objectName() == QLatin1String("rxPanel")) {
            const QVariant widget = pPanel->property("widget");
            auto *pWidget = widget.value<QQuickItem *>();
            ++widgets[pWidget ? pWidget->objectName() : QStringLiteral("(none)")];
        }
    }
    QStringList parts;
    for (auto it = widgets.cbegin(); it != widgets.cend(); ++it)
        parts
            << QStringLiteral("%1 %2").arg(it.key().isEmpty() ? QStringLiteral("(unnamed)") : it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The software renderer draws on a render thread, as the program has it (QSG_RENDER_LOOP=basic
    // draws on the GUI thread).
    if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "threaded");
    // What the stores and the views log is not the measurement.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;qt.qpa.*=false");
    // Under the QML profiler (qmlprofiler passes -qmljsdebugger=...) the engine must allow the
    // debugging services; off otherwise, as the program has them.
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "-qmljsdebugger=", 15) == 0)
            QQmlDebuggingEnabler::enableDebugging(true);
    }
    TimedApplication app(argc, argv);
    Options_t options;
    if (!ParseOptions(app.arguments(), options)) {
        std::fprintf(stderr, "Usage: sonavik_strip_grid_run [--seconds N] [--strips N] [--transmitters N] "
                             "[--rate HZ] [--receivers N] [--live-frame-ms N] [--tab 0-2] [--no-shadow] "
                             "[--unassociated] [--frame-hover] [--scale FACTOR]\n");
        return 2;
    }
    UiModelObjectVault::SetLiveFrameInterval(options.nLiveFrameMs);

    // The program's own option, read by the style.
    if (options.fNoShadow) {
        const char *argvNoShadow[] = {"sonavik_strip_grid_run", "--no-shadow"};
        AppOptions::GetInstance().Parse(2, argvNoShadow, SonavikOptions::s_OptionIds);
    }
    TestSupport::UiTestSetup setup;
    setup.applicationAvailable();
    QQmlApplicationEngine engine;
    setup.qmlEngineAvailable(&engine);
    engine.setInitialProperties({{QStringLiteral("benchScale"), options.dScale}});
    engine.loadData(QByteArray(s_szDocument));
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "The grid document did not load\n");
        return 1;
    }
    auto *pWindow = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!pWindow)
        return 1;
    if (options.fFrameHover) {
        if (QObject *pPacer = pWindow->findChild<QObject *>(QStringLiteral("benchHoverPacer")))
            pPacer->setProperty("target", QVariant::fromValue<QQuickWindow *>(nullptr));
    }

    auto *pChannels = qobject_cast<ChannelStore *>(AppStore::GetInstance()->GetChannelStore());
    QSListModel *pChannelModel = pChannels ? pChannels->GetChannelInventoryModel() : nullptr;
    if (!pChannelModel)
        return 1;

    TestSupport::StoreRows rows;
    auto *pTransmitters = qobject_cast<TransmitterStore *>(AppStore::GetInstance()->GetTransmitterStore());
    if (!pTransmitters || !pTransmitters->GetTxConnectedModel())
        return 1;
    HeartbeatWriter writer(rows, options);
    writer.Prepare(pTransmitters->GetTxConnectedModel());
    for (const QString &szGateway : {QStringLiteral("7001"), QStringLiteral("7002")})
        rows.setGateway(szGateway, {{QStringLiteral("id"), szGateway},
                                    {QStringLiteral("name"), QStringLiteral("GW ") + szGateway}});
    for (int n = 0; n < options.nTransmitters; ++n)
        writer.WriteFirst(n);
    ReceiverWriter receivers(rows, options);
    receivers.WriteFirst(options.nReceivers);
    writer.Start();
    receivers.Start();
    Spin(2000);

    std::printf("%d strips, %d Zelt transmitters at %.1f heartbeats/s each, %d receivers with %d channels metering, "
                "windows of %d s, zoom %.2f, %s\n",
                options.nStrips, options.nTransmitters, options.dRateHz, options.nReceivers, receivers.Channels(),
                options.nSeconds, options.dScale, qPrintable(QGuiApplication::platformName()));
    const Window_t empty = Measure(app, *pWindow, writer, receivers, options.nSeconds);
    Print("A  empty grid, transmitters live", empty, options.nSeconds);

    const long nRssBefore = StatusKb("VmRSS");
    AppActionCreator *pActions = AppActionCreator::GetInstance();
    for (int n = 0; n < options.nStrips; ++n) {
        QVariantMap channel;
        channel.insert(QStringLiteral("name"), QStringLiteral("Ch %1").arg(n + 1));
        channel.insert(QStringLiteral("txId"), TransmitterId(n % options.nTransmitters));
        channel.insert(QStringLiteral("frequency"), 470.0 + 0.025 * n);
        channel.insert(QStringLiteral("group"), 1 + n % 16);
        if (receivers.Channels() > 0) {
            channel.insert(QStringLiteral("rxId"), receivers.UnitOf(n % receivers.Channels()));
            channel.insert(QStringLiteral("rxChannelNumber"), receivers.NumberOf(n % receivers.Channels()));
        }
        Q_EMIT pActions->AddChannelToInventory(channel, {});
    }
    // Every channel associated with its transmitter, as the channel store does for a live one.
    for (int row = 0; options.fAssociate && row < pChannelModel->count(); ++row) {
        const QVariantMap channel = pChannelModel->get(row);
        const QString szUuid = channel.value(QStringLiteral("modelUuid")).toString();
        const QString szTxId = channel.value(QStringLiteral("txId")).toMap().value(QStringLiteral("value")).toString();
        const QString szRxId = channel.value(QStringLiteral("rxId")).toMap().value(QStringLiteral("value")).toString();
        QVariantMap association{{QStringLiteral("txUuid"), szTxId}};
        if (options.nTab >= 0)
            association.insert(QStringLiteral("uiTabIndex"), options.nTab);
        if (!szRxId.isEmpty())
            association.insert(QStringLiteral("rxUuid"), szRxId);
        rows.setRow(pChannelModel, szUuid, association);
    }
    Spin(3000);
    const long nRssAfter = StatusKb("VmRSS");
    auto *pGrid = pWindow->findChild<QQuickItem *>(QStringLiteral("benchGrid"));
    const int nStrips = pGrid ? CountStrips(pGrid) : -1;
    std::printf("strips made: %d; resident memory %ld KiB before, %ld KiB after: %.1f KiB per strip\n", nStrips,
                nRssBefore, nRssAfter, nStrips > 0 ? double(nRssAfter - nRssBefore) / nStrips : 0.0);
    if (pGrid) {
        QSet<QObject *> objects;
        CollectObjects(pGrid, objects);
        std::printf("objects under the grid: %lld (%.0f per strip); panel widgets: %s\n", qlonglong(objects.size()),
                    nStrips > 0 ? double(objects.size()) / nStrips : 0.0, qPrintable(PanelWidgets(objects)));
        std::printf("the most frequent: %s\n", qPrintable(CommonKinds(objects, 24)));
        // The items that the renderer walks: those shown (visible with their parents) under the grid,
        // less those within layers (a layered item itself counts, its layer's item too).
        int nShown = 0, nDrawing = 0, nOpaque = 0, nLayers = 0, nHidden = 0;
        // A hidden item and everything under it (no nodes in the window's tree, unless a picture keeps
        // its drawing).
        std::function<void(const QQuickItem *)> hidden = [&](const QQuickItem *pItem) {
            ++nHidden;
            const QList<QQuickItem *> children = pItem->childItems();
            for (const QQuickItem *pChild : children)
                hidden(pChild);
        };
        std::function<void(const QQuickItem *)> walk = [&](const QQuickItem *pItem) {
            if (!pItem->isVisible()) {
                hidden(pItem);
                return;
            }
            ++nShown;
            nDrawing += (pItem->flags() & QQuickItem::ItemHasContents) ? 1 : 0;
            nOpaque += IsOpaqueRectangle(pItem) ? 1 : 0;
            const QSet<const QQuickItem *> layered = LayeredChildren(pItem);
            nLayers += int(layered.size());
            const QList<QQuickItem *> children = pItem->childItems();
            for (const QQuickItem *pChild : children) {
                if (layered.contains(pChild))
                    nShown += pChild->isVisible() ? 1 : 0;
                else
                    walk(pChild);
            }
        };
        walk(pGrid);
        std::printf("items shown under the grid: %d (%.1f per strip), %d of them drawing (%.1f per strip), %d opaque "
                    "rectangles (%.1f per strip), %d kept as pictures (%.1f per strip)\n",
                    nShown, nStrips > 0 ? double(nShown) / nStrips : 0.0, nDrawing,
                    nStrips > 0 ? double(nDrawing) / nStrips : 0.0, nOpaque,
                    nStrips > 0 ? double(nOpaque) / nStrips : 0.0, nLayers,
                    nStrips > 0 ? double(nLayers) / nStrips : 0.0);
        std::printf("hidden items besides: %d (%.1f per strip)\n", nHidden,
                    nStrips > 0 ? double(nHidden) / nStrips : 0.0);
        if (qEnvironmentVariableIsSet("SONAVIK_BENCH_ITEM_DUMP")) {
            std::function<void(const QQuickItem *, int, bool)> dump = [&](const QQuickItem *pItem, int depth,
                                                                          bool fLayered) {
                if (!pItem->isVisible()) {
                    const int nBefore = nHidden;
                    if (!fLayered)
                        hidden(pItem);
                    std::printf("%*s%s %s (hidden: %d items)\n", 2 * depth, "", pItem->metaObject()->className(),
                                qPrintable(pItem->objectName()), nHidden - nBefore);
                    return;
                }
                // Where an item that draws stands in the window, so that what a change marks for
                // painting again can be told.
                const QRectF place = pItem->mapRectToScene(QRectF(0, 0, pItem->width(), pItem->height()));
                const QString szPlace = (pItem->flags() & QQuickItem::ItemHasContents)
                                            ? QStringLiteral(" [%1,%2 %3x%4]")
                                                  .arg(place.x())
                                                  .arg(place.y())
                                                  .arg(place.width())
                                                  .arg(place.height())
                                            : QString();
                std::printf("%*s%s %s%s%s%s%s\n", 2 * depth, "", pItem->metaObject()->className(),
                            qPrintable(pItem->objectName()), (pItem->flags() & QQuickItem::ItemHasContents) ? " *" : "",
                            qPrintable(szPlace), IsOpaqueRectangle(pItem) ? " O" : "",
                            fLayered ? " (kept as a picture: its subtree is not walked)" : "");
                if (fLayered)
                    return;
                const QSet<const QQuickItem *> layered = LayeredChildren(pItem);
                const QList<QQuickItem *> children = pItem->childItems();
                for (const QQuickItem *pChild : children)
                    dump(pChild, depth + 1, layered.contains(pChild));
            };
            std::function<const QQuickItem *(const QQuickItem *)> find = [&](const QQuickItem *pItem) {
                if (pItem->objectName() == QLatin1String("channelStrip"))
                    return pItem;
                const QList<QQuickItem *> children = pItem->childItems();
                for (const QQuickItem *pChild : children) {
                    if (const QQuickItem *pFound = find(pChild))
                        return pFound;
                }
                return static_cast<const QQuickItem *>(nullptr);
            };
            // "all" lists every strip's.
            const bool fAll = qgetenv("SONAVIK_BENCH_ITEM_DUMP") == "all";
            std::function<void(const QQuickItem *)> dumpAll = [&](const QQuickItem *pItem) {
                if (pItem->objectName() == QLatin1String("channelStrip")) {
                    dump(pItem, 0, false);
                    return;
                }
                const QList<QQuickItem *> children = pItem->childItems();
                for (const QQuickItem *pChild : children)
                    dumpAll(pChild);
            };
            if (fAll)
                dumpAll(pGrid);
            else if (const QQuickItem *pStrip = find(pGrid))
                dump(pStrip, 0, false);
        }
    }

    const Window_t full = Measure(app, *pWindow, writer, receivers, options.nSeconds);
    Print("B  grid with strips, live", full, options.nSeconds);
    writer.Stop();
    receivers.Stop();
    Spin(500);
    const Window_t idle = Measure(app, *pWindow, writer, receivers, options.nSeconds);
    Print("C  grid with strips, no writes", idle, options.nSeconds);

    // The window's scene-graph nodes by kind, as the renderer walks them on every frame (counted on
    // the render thread as a frame starts rendering, after its synchronisation).
    {
        std::atomic_int nCounted{0};
        QMap<int, int> kinds;
        int nTotal = 0;
        const QMetaObject::Connection counting = QObject::connect(
            pWindow, &QQuickWindow::beforeRendering, pWindow,
            [&] {
                if (nCounted.load() > 0)
                    return;
                QSGRenderer *pRenderer = QQuickWindowPrivate::get(pWindow)->renderer;
                std::function<void(const QSGNode *)> count = [&](const QSGNode *pNode) {
                    ++kinds[int(pNode->type())];
                    ++nTotal;
                    for (const QSGNode *pChild = pNode->firstChild(); pChild; pChild = pChild->nextSibling())
                        count(pChild);
                };
                if (pRenderer && pRenderer->rootNode())
                    count(pRenderer->rootNode());
                nCounted = 1;
            },
            Qt::DirectConnection);
        pWindow->update();
        for (int nWait = 0; nWait < 100 && nCounted.load() == 0; ++nWait)
            Spin(10);
        QObject::disconnect(counting);
        // In the order of QSGNode::NodeType.
        static const char *const s_aszKinds[] = {"basic", "geometry", "transform", "clip", "opacity", "root", "render"};
        std::printf("scene-graph nodes: %d (%.1f per strip):", nTotal, nStrips > 0 ? double(nTotal) / nStrips : 0.0);
        for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind)
            std::printf(" %s %d", kind.key() >= 0 && kind.key() < 7 ? s_aszKinds[kind.key()] : "?", kind.value());
        std::printf("\n");
    }

    // With a render thread the frames are drawn there: the goal is judged on the whole process.
    const double dAdded = (full.dProcessCore - empty.dProcessCore) * 100;
    std::printf("the strips add %.1f %% of a core to the process, %.1f %% on the GUI thread (goal under %.0f %%): %s\n",
                dAdded, (full.dGuiCore - empty.dGuiCore) * 100, kGoalCorePercent,
                dAdded < kGoalCorePercent ? "met" : "MISSED");
    // Under X with OpenGL the rasterising is Mesa's (llvmpipe) on threads of its own: what a GPU
    // does where there is one. Without it, the process's CPU is what the strips cost the machine's
    // processor with a GPU doing the drawing.
    if (full.dRasteriserCore > 0 || empty.dRasteriserCore > 0) {
        const double dAddedCpu = dAdded - (full.dRasteriserCore - empty.dRasteriserCore) * 100;
        std::printf("without the rasteriser threads (a GPU's work) the strips add %.1f %% of a core: %s\n", dAddedCpu,
                    dAddedCpu < kGoalCorePercent ? "under the goal" : "over the goal");
    }
    std::printf("longest GUI-thread event with strips %.2f ms (goal under %.0f ms): %s\n", full.dLongestMs,
                kGoalBlockMs, full.dLongestMs < kGoalBlockMs ? "met" : "MISSED");
    return 0;
}
