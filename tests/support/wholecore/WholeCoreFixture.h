#pragma once

// Every device family at once against the application store of this build, for the tests that run
// the whole core end to end (and for its fault rounds and scale runs).
//
// ZeltRadio runs the simulation host (simulated Zelt gateways on the test network, each with the
// simulated transmitters that its radio hears: one radio cell per gateway) in the test's process. WholeCoreFixture adds
// the fakes of the receiver families (Rezize AD4D and AD4Q receivers with slot transmitters, Kv70 receivers, EM 3732
// receivers), announces them as the devices announce themselves, keeps their readings moving, and
// makes the application store as the entry point makes it: the session stores of this build, the
// application data and the last session loaded, bound to the process-wide action creator. A test
// then speaks to the stores only through their list models and the actions, as the user interface
// does.
//
// Ownership and thread: everything lives on the test's thread and runs from its event loop; the
// simulated gateways run on threads of their own. The fixture owns the fakes, the simulation and the
// application store it made (one at a time). The script engine that builds the actions' messages
// and the temporary data home are process-wide, made on first use. Every fixed port of the
// discovery protocols is used (udp_20342, udp_20343, udp_8427, port_8138, port_5353): a test with a
// fixture holds those ctest resource locks. Test-only: it refuses to start outside the private test
// network.

#include "stores/AppStore.h"
#include "tools/simhost/HostConfig.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QSListModel;

namespace Orvo {
class AppActionCreator;
class ChannelStore;
class FrequencyStore;
class GroupStore;
class NoteStore;
class ReceiverStore;
class TransmitterStore;
namespace SimHost {
class SimulationHost;
} // namespace SimHost
} // namespace Orvo

namespace TestSupport {

class FakeAsciiReceiver;
class FakeHeartbeatSender;
class FakeEm3732;

// Simulated Zelt gateways and their transmitters on an interface of the test network.
class ZeltRadio : public QObject
{
    Q_OBJECT

public:
    struct Config_t
    {
        int nGateways = 2;
        int nTransmittersPerGateway = 10;
        uint nFirstGatewayId = 7001;
        uint nFirstTransmitterId = 1001;
        quint16 nFirstPort = 3022;
        // The transmitters' heartbeat interval ("sleepWakeInterval"), in ms.
        uint nHeartbeatIntervalMs = 1000;
        QString sNetworkInterface = QStringLiteral("sv-veth1");
    };

    explicit ZeltRadio(const Config_t &config, QObject *parent = nullptr);
    ~ZeltRadio() override;

    // Adds every gateway, then every transmitter; false with the reason when it cannot start.
    bool Start(QString &sError);
    // Whether every device of the start has answered that it runs.
    bool IsReady() const;
    // Removes every device.
    void Stop();
    // One gateway off the network and back (its transmitters keep beating).
    bool StopGateway(const QString &sGatewayId);
    bool StartGateway(const QString &sGatewayId);

    QStringList GatewayIds() const;
    QStringList TransmitterIds() const;
    QStringList TransmitterIdsOf(const QString &sGatewayId) const;

    // A top-level value of a simulated transmitter as the transmitter itself holds it (invalid for an
    // unknown transmitter): what the radio has really received.
    QVariant TransmitterValue(const QString &sTransmitterId, const QString &sKey) const;
    // Whether the radio runs a transmitter of that id.
    bool HasTransmitter(const QString &sTransmitterId) const;
    // A transmitter that ignores what the gateways relay to it keeps beating but never takes a
    // setting. False for an unknown transmitter.
    bool SetTransmitterIgnoring(const QString &sTransmitterId, bool fIgnoring);
    // A transmitter obeys what the gateways relay only nMs after it came (0: at once). False for an
    // unknown transmitter.
    bool SetTransmitterRelayDelay(const QString &sTransmitterId, int nMs);
    // A transmitter out of range sends no heartbeat until it is back. False for an unknown one.
    bool SetTransmitterOutOfRange(const QString &sTransmitterId, bool fOutOfRange);

Q_SIGNALS:
    void Ready();
    void Failed(const QString &sMessage);

private:
    Orvo::SimHost::HostConfig m_hostConfig;
    std::unique_ptr<Orvo::SimHost::SimulationHost> m_pHost;
};

// The application store with the session stores of this build, made as the entry point makes it.
class WholeCoreAppStore : public Orvo::AppStore
{
public:
    WholeCoreAppStore();
};

struct WholeCoreConfig_t
{
    ZeltRadio::Config_t zelt;
    int nAd4d = 1;
    int nAd4q = 1;
    int nKv70 = 1;
    int nEm3732 = 2;
    // How often the ASCII receivers announce themselves, and stream their samples.
    int nAnnounceIntervalMs = 1000;
    int nSampleIntervalMs = 250;
    // How often the EM 3732 receivers report new readings.
    int nEmReportIntervalMs = 300;
};

class WholeCoreFixture : public QObject
{
    Q_OBJECT

public:
    // A receiver of the ASCII protocol and its announcement.
    struct AsciiReceiver_t
    {
        // The id of its heartbeat, which is the id of its unit row.
        QString sCid;
        // "rezizeReceiver" or "kv70SlxdReceiver".
        QString sFamily;
        // What it reports as its "deviceId" (the name by which channels associate it).
        QString sDeviceId;
        QString sFunction;
        QStringList channels;
        // The channels it streams samples of, and their field count.
        QStringList sampledChannels;
        int nSampleFields = 0;
        // Its slots that hold a linked transmitter ("<channel>:<slot>").
        QStringList linkedSlots;
        std::unique_ptr<FakeAsciiReceiver> pFake;
        std::unique_ptr<FakeHeartbeatSender> pSender;
        bool fAnnouncing = true;
    };

    struct EmReceiver_t
    {
        std::unique_ptr<FakeEm3732> pFake;
        bool fReporting = true;
    };

    static const QString s_szRezizeReceiver;
    static const QString s_szKv70Receiver;
    static const QString s_szEmReceiver;
    static const QString s_szZeltGateway;
    static const QString s_szZeltTransmitter;
    static const QString s_szRezizeTransmitter;

    explicit WholeCoreFixture(const WholeCoreConfig_t &config = WholeCoreConfig_t(), QObject *parent = nullptr);
    ~WholeCoreFixture() override;

    // The folder of the application data and of the test's sessions, for the whole test program.
    static QString DataHome();

    // Starts the fakes and the simulation; false with the reason (also outside the test network).
    bool StartDevices(QString &sError);
    void StopDevices();

    // ---- the application ----------------------------------------------------------------------
    // A new application store (the one before it goes first): created, initialised and bound to
    // the action creator, as the entry point does it.
    Orvo::AppStore *CreateApp();
    // The application store goes (its devices with it).
    void DestroyApp();
    Orvo::AppStore *App() const { return m_pApp.get(); }
    // The actions, as the user interface emits them.
    static Orvo::AppActionCreator *Actions();
    // The end of the program as the entry point runs it: CloseApplication is emitted, the
    // application store's closing ends the application's event loop through a queued connection,
    // and the application announces that it is about to quit. Returns the exit code. The process
    // then counts as quitting: only the destruction of the application store may follow.
    int RunUntilClosed();

    Orvo::TransmitterStore *Transmitters() const;
    Orvo::ReceiverStore *Receivers() const;
    Orvo::ChannelStore *Channels() const;
    Orvo::FrequencyStore *Frequencies() const;
    Orvo::GroupStore *Groups() const;
    Orvo::NoteStore *Notes() const;

    // ---- the devices --------------------------------------------------------------------------
    ZeltRadio &Zelt() { return *m_pZelt; }
    QList<AsciiReceiver_t *> AsciiReceivers() const;
    AsciiReceiver_t *AsciiReceiver(const QString &sCid) const;
    QList<FakeEm3732 *> EmReceivers() const;
    // The EM 3732 fake of an id: the one it announces ("a0b1c2d3e001") or the one the program
    // shows ("EM373-D3E001"); null for none.
    FakeEm3732 *EmReceiver(const QString &sId) const;
    // The id the program shows for an EM 3732 receiver.
    static QString DisplayedEmId(const FakeEm3732 *pFake);
    // Stops or resumes an ASCII receiver's announcements, or an EM 3732 receiver's reports.
    void SetAnnouncing(const QString &sCid, bool fAnnouncing);
    void SetEmReporting(FakeEm3732 *pFake, bool fReporting);
    // Links a transmitter of that name into a slot of a Rezize receiver (before the receiver loads,
    // or followed by the receiver's report of the slot).
    void LinkSlotTransmitter(const QString &sCid, const QString &sChannel, const QString &sSlot, const QString &sName,
                             bool fActive = true);

    // What the models must hold once every device is up: unit rows, receiver channel rows
    // ("<unit>|<channel>"), gateway rows, Zelt transmitter rows.
    QStringList ExpectedUnitIds() const;
    QStringList ExpectedChannelIds() const;
    QStringList ExpectedGatewayIds() const;
    QStringList ExpectedZeltTransmitterIds() const;
    // The slot transmitters the fakes hold ("<unit>:<channel>:<slot>").
    QStringList ExpectedSlotTransmitterIds() const;
    // What is still missing from the models of the application store (empty: everything is there).
    QStringList MissingRows() const;
    // Waits until nothing is missing; false after the time-out, with what is still missing.
    bool WaitForEveryDevice(int nTimeoutMs, QString *pMissing = nullptr) const;

    // ---- reading the models -------------------------------------------------------------------
    static QStringList Keys(const QSListModel *pModel);
    static QVariantMap Row(const QSListModel *pModel, const QString &sKey);
    // A sub-item ("value" by default) of one attribute of a row; invalid when there is none.
    static QVariant Value(const QSListModel *pModel, const QString &sKey, const QString &sItem,
                          const QString &sSubItem = QStringLiteral("value"));

private:
    void Announce();
    void ReportEm();
    std::unique_ptr<AsciiReceiver_t> MakeAsciiReceiver(const QString &sCid, const QString &sFamily,
                                                       const QString &sFunction, const QString &sDeviceId);

    const WholeCoreConfig_t m_config;
    std::unique_ptr<ZeltRadio> m_pZelt;
    std::vector<std::unique_ptr<AsciiReceiver_t>> m_ascii;
    std::vector<std::unique_ptr<EmReceiver_t>> m_em;
    QTimer m_announceTimer;
    QTimer m_sampleTimer;
    QTimer m_emTimer;
    quint16 m_nEmReading = 0;
    int m_nSampleTick = 0;
    std::unique_ptr<WholeCoreAppStore> m_pApp;
    bool m_fSerialPortsHidden = false;
};

} // namespace TestSupport
