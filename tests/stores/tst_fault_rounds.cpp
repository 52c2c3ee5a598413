// Faults at any point: the peer of a device (a fake Rezize or Kv70 receiver, a fake EM 3732 receiver,
// a scripted Zelt gateway hearing a transmitter, a simulated Zelt gateway with its simulated
// transmitters) runs in a process of its own and is killed (SIGKILL: the kernel cuts its sockets,
// its UDP replies stop) at a random moment of its device's loading, running or removal. The devices
// are found and shown by the program's stores inside the application store, as the user interface
// sees them. Every model must match its controller's map: each device of the map has its rows and no
// other row is there, between any two events where the store updates its rows in step with its
// controller (the receiver store) and once the queued updates have arrived elsewhere (the
// transmitter store). A device left half-added shows as a peer that, started again, is not taken
// again. Qt's own warnings (a timer or socket used from the wrong thread, an event for an object
// that is gone) fail the test, and so does a crash. The last test quits the program while peers
// load, run and die.
//
// The rounds are drawn from one seed, which the test prints: SONAVIK_FAULT_SEED=<seed> replays a run,
// and SONAVIK_FAULT_ROUND=<n> runs only round n of it (SONAVIK_FAULT_VERBOSE=1 shows every step).
// Each kind of peer has a lane of its own (the AD4Q receivers two), and the lanes run at the same time.

#include "StoreTestSupport.h"

#include "devices/em373x/ReceiverController.h"
#include "devices/em373x/ReceiverDevice.h"
#include "devices/em373x/UdpConnector.h"
#include "devices/GatewayDevice.h"
#include "devices/kv70slxd/ReceiverController.h"
#include "devices/rezize/ReceiverController.h"
#include "devices/rezize/TransmitterDevice.h"
#include "devices/TcpSocketConnector.h"
#include "devices/TransmitterDevice.h"
#include "devices/zelt/GatewayController.h"
#include "devices/zelt/TcpSocketConnector.h"
#include "devices/zelt/UdpConnector.h"
#include "stores/ReceiverStore.h"
#include "stores/SessionStoreCreators.h"
#include "stores/TransmitterStore.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include "core/Utils.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace Orvo;
using Kind = SessionStoreCreators::Kind;

namespace {

// Generous: the machine may be loaded; no wait is a sleep for correctness.
constexpr int kStepTimeoutMs = 30000;
// The EM 3732 receivers answer UDP only: a dead one is noticed by its liveness deadline, which the
// test lowers from the product's 10 s (the receiver's own test setting), with the keep-alive pass at
// the same short period.
constexpr int kEmAliveMs = 500;
constexpr unsigned int kEmScannerPeriodMs = 200;
// The Zelt discovery, which finds the simulated gateways, and the gateways' keep-alive pass.
constexpr unsigned int kGatewayScannerPeriodMs = 300;
// How often a peer that came back is reported again, as a scanner would.
constexpr int kRediscoveryMs = 500;
constexpr quint64 kDefaultSeed = 20261215;
constexpr int kDefaultRounds = 60;
// The peers of the quit get ids of their own, past every round's.
constexpr int kQuitRound = 9000;

const QString kRezize = QStringLiteral("rezizeReceiver");
const QString kEm = QStringLiteral("em373xReceiver");
const QString kKv70 = QStringLiteral("kv70SlxdReceiver");
const QString kZeltGateway = QStringLiteral("zeltGateway");
const QString kZeltTransmitter = QStringLiteral("zeltTransmitter");
const QString kRezizeTransmitter = QStringLiteral("rezizeTransmitter");

enum class Peer
{
    Ad4d,
    Ad4q,
    Kv70,
    Em3732,
    ZeltFake,
    ZeltSim,
};
const QList<Peer> kPeers{Peer::Ad4d, Peer::Ad4q, Peer::Kv70, Peer::Em3732, Peer::ZeltFake, Peer::ZeltSim};
// The kind of each round, in a cycle: the Rezize receivers, whose loads are the longest, come less
// often, so that no lane is much longer than the others.
const QList<Peer> kCycle{Peer::Ad4d, Peer::Kv70, Peer::Em3732, Peer::ZeltFake, Peer::ZeltSim,
                         Peer::Ad4q, Peer::Kv70, Peer::Em3732, Peer::ZeltFake, Peer::ZeltSim};

enum class Phase
{
    Loading,
    Running,
    Removal,
};

const char *PeerName(Peer peer)
{
    switch (peer) {
    case Peer::Ad4d: return "ad4d";
    case Peer::Ad4q: return "ad4q";
    case Peer::Kv70: return "kv70";
    case Peer::Em3732: return "em3732";
    case Peer::ZeltFake: return "zeltfake";
    case Peer::ZeltSim: return "zeltsim";
    }
    return "?";
}

const char *PhaseName(Phase phase)
{
    switch (phase) {
    case Phase::Loading: return "loading";
    case Phase::Running: return "running";
    case Phase::Removal: return "removal";
    }
    return "?";
}

// Past the message catcher, which takes every message of the run.
void Report(const QString &sLine)
{
    std::printf("QINFO  : %s\n", qPrintable(sLine));
    std::fflush(stdout);
}

// The EM 3732 controller of the program with a short liveness deadline for its receivers; everything
// else is the product's.
class QuickEmController : public Em373x::ReceiverController
{
protected:
    void CreateDevice(const Connector::Ptr_t &pConnector) override
    {
        const auto pReceiverConnector = pConnector.dynamicCast<Em373x::UdpConnector>();
        if (!pReceiverConnector)
            return;
        const QSharedPointer<Em373x::ReceiverDevice> pDevice(
            new Em373x::ReceiverDevice(pReceiverConnector, GetRequesterId()));
        pDevice->SetAliveTimeout(kEmAliveMs);
        InitializeDevice(pDevice);
    }
};

// One peer process (tests/support/faultfake): it prints "READY <address> <port>" once it can be
// reached and "ASKED" at the first request it gets.
class PeerProcess
{
public:
    bool Start(const QString &sKind, const QString &sId, const QStringList &options)
    {
        m_process.setProgram(QStringLiteral(SONAVIK_FAULT_FAKE));
        m_process.setArguments(QStringList{sKind, sId} + options);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        return m_process.waitForStarted(kStepTimeoutMs);
    }
    bool IsReady()
    {
        Read();
        return m_fReady;
    }
    bool WasAsked()
    {
        Read();
        return m_fAsked;
    }
    bool HasExited() const { return m_process.state() == QProcess::NotRunning; }
    void Kill()
    {
        if (!HasExited())
            m_process.kill();
    }
    void KillAndReap()
    {
        Kill();
        m_process.waitForFinished(kStepTimeoutMs);
    }
    QString Address() const { return m_address; }
    quint16 Port() const { return m_port; }

private:
    void Read()
    {
        while (m_process.canReadLine()) {
            const QStringList parts = QString::fromLatin1(m_process.readLine()).trimmed().split(' ');
            if (parts.size() == 3 && parts.at(0) == QLatin1String("READY")) {
                m_address = parts.at(1);
                m_port = parts.at(2).toUShort();
                m_fReady = true;
            } else if (parts.value(0) == QLatin1String("ASKED")) {
                m_fAsked = true;
            }
        }
    }

    QProcess m_process;
    bool m_fReady = false;
    bool m_fAsked = false;
    QString m_address;
    quint16 m_port = 0;
};

QStringList Keys(const QSListModel *pModel)
{
    QStringList keys;
    for (int row = 0; row < pModel->count(); ++row)
        keys.append(pModel->get(row).value(Store::s_szModelUuid).toString());
    return keys;
}

QString Difference(const QString &sWhat, QStringList expected, QStringList actual)
{
    expected.sort();
    actual.sort();
    if (expected == actual)
        return QString();
    return QStringLiteral("%1: the maps hold [%2], the model [%3]; ")
        .arg(sWhat, expected.join(QLatin1Char(',')), actual.join(QLatin1Char(',')));
}

// The program's stores inside an application store, with the receiver controllers of the program
// (the EM 3732 one with its short deadline).
class Stage
{
public:
    Stage()
    {
        ReceiverStore::ControllerCreators_t receivers{
            {[this]() -> DeviceController::Ptr_t {
                 const auto pController = Controller<Rezize::ReceiverController>::Create();
                 m_rezize = pController;
                 return pController;
             },
             3000},
            {[this]() -> DeviceController::Ptr_t {
                 const auto pController = Controller<QuickEmController>::Create();
                 m_em = pController;
                 return pController;
             },
             kEmScannerPeriodMs},
            {[this]() -> DeviceController::Ptr_t {
                 const auto pController = Controller<Kv70Slxd::ReceiverController>::Create();
                 m_kv70 = pController;
                 return pController;
             },
             3000},
        };
        SessionStoreCreators creators = SessionStoreCreators::ForThisBuild();
        creators.Set(Kind::Receiver,
                     [receivers](QObject *pParent) -> Store * { return new ReceiverStore(receivers, pParent); });
        m_pApp = std::make_unique<TestSupport::AppStoreUnderTest>(creators);
        m_pReceivers = qobject_cast<ReceiverStore *>(m_pApp->GetReceiverStore());
        m_pTransmitters = qobject_cast<TransmitterStore *>(m_pApp->GetTransmitterStore());
        if (m_pTransmitters)
            m_pTransmitters->GetGatewayController()->SetScannerPeriod(kGatewayScannerPeriodMs);
    }

    bool IsComplete() const
    {
        return m_pReceivers && m_pTransmitters && m_rezize && m_em && m_kv70
               && m_pTransmitters->GetTransmitterController(kZeltTransmitter)
               && m_pTransmitters->GetTransmitterController(kRezizeTransmitter);
    }
    ReceiverStore *Receivers() const { return m_pReceivers; }
    TransmitterStore *Transmitters() const { return m_pTransmitters; }

    QList<DeviceController::Ptr_t> ReceiverControllers() const
    {
        return {m_rezize.toStrongRef(), m_em.toStrongRef(), m_kv70.toStrongRef()};
    }
    DeviceController::Ptr_t ControllerOf(const QString &sFamily) const
    {
        if (sFamily == kZeltGateway)
            return m_pTransmitters->GetGatewayController();
        if (sFamily == kZeltTransmitter || sFamily == kRezizeTransmitter)
            return m_pTransmitters->GetTransmitterController(sFamily);
        return sFamily == kRezize ? m_rezize.toStrongRef() : sFamily == kEm ? m_em.toStrongRef() : m_kv70.toStrongRef();
    }
    QSListModel *UnitModelOf(const QString &sFamily) const
    {
        return sFamily == kZeltGateway ? m_pTransmitters->GetConnectedGatewayModel() : m_pReceivers->GetUnitModel();
    }

    // Whether the device is in its controller's map and has its row.
    bool IsShown(const QString &sFamily, const QString &sId) const
    {
        return ControllerOf(sFamily)->GetDeviceIds().contains(sId)
               && UnitModelOf(sFamily)->indexOf(Store::s_szModelUuid, sId) >= 0;
    }
    // Whether neither the map nor a model holds anything of the device.
    bool IsGone(const QString &sFamily, const QString &sId) const
    {
        if (ControllerOf(sFamily)->GetDeviceIds().contains(sId))
            return false;
        if (UnitModelOf(sFamily)->indexOf(Store::s_szModelUuid, sId) >= 0)
            return false;
        const QString sPrefix = sId + QLatin1Char('|');
        for (const QString &sKey : Keys(m_pReceivers->GetChannelModel())) {
            if (sKey.startsWith(sPrefix))
                return false;
        }
        // A receiver's slot transmitters go with it (once the transmitter store has heard of it).
        for (const QString &sTransmitter : ControllerOf(kRezizeTransmitter)->GetDeviceIds()) {
            if (Rezize::TransmitterDevice::IsTransmitterOf(sTransmitter, sId))
                return false;
        }
        return true;
    }

    // What differs between the receiver models and the controllers' maps; empty when they agree.
    QString ReceiverMismatch() const
    {
        QStringList units;
        QStringList channels;
        for (const DeviceController::Ptr_t &pController : ReceiverControllers()) {
            for (const QString &sId : pController->GetDeviceIds()) {
                units.append(sId);
                const QSharedPointer<DeviceAttributes> pTree = pController->GetAttributes(sId);
                for (const QString &sChannel : pTree->GetIdsList(QStringLiteral("channels")))
                    channels.append(m_pReceivers->GetChannelId(sId, sChannel));
            }
        }
        return Difference(QStringLiteral("receiver units"), units, Keys(m_pReceivers->GetUnitModel()))
               + Difference(QStringLiteral("receiver channels"), channels, Keys(m_pReceivers->GetChannelModel()));
    }
    // The same for the gateways and transmitters. A Zelt transmitter keeps its row after its device
    // has gone (at quit), so a row of a Zelt transmitter seen before is no stray.
    QString TransmitterMismatch()
    {
        NoteZeltTransmitters();
        QString sMismatch = Difference(QStringLiteral("gateways"), ControllerOf(kZeltGateway)->GetDeviceIds(),
                                       Keys(m_pTransmitters->GetConnectedGatewayModel()));
        const QStringList rows = Keys(m_pTransmitters->GetTxConnectedModel());
        QStringList expected = ControllerOf(kRezizeTransmitter)->GetDeviceIds();
        for (const QString &sRow : rows) {
            if (m_everZelt.contains(sRow))
                expected.append(sRow);
        }
        for (const QString &sId : ControllerOf(kZeltTransmitter)->GetDeviceIds()) {
            if (!rows.contains(sId))
                expected.append(sId);
        }
        sMismatch += Difference(QStringLiteral("transmitters"), expected, rows);
        // Every slot transmitter belongs to a receiver that is there.
        const QStringList receivers = ControllerOf(kRezize)->GetDeviceIds();
        for (const QString &sId : ControllerOf(kRezizeTransmitter)->GetDeviceIds()) {
            QString sReceiver;
            QString sChannel;
            QString sSlot;
            if (!Rezize::TransmitterDevice::ParseId(sId, sReceiver, sChannel, sSlot) || !receivers.contains(sReceiver))
                sMismatch += QStringLiteral("slot transmitter %1 without its receiver; ").arg(sId);
        }
        return sMismatch;
    }
    QString Mismatch() { return ReceiverMismatch() + TransmitterMismatch(); }
    void NoteZeltTransmitters()
    {
        for (const QString &sId : ControllerOf(kZeltTransmitter)->GetDeviceIds())
            m_everZelt.insert(sId);
    }
    int ZeltTransmittersSeen() const { return int(m_everZelt.size()); }

    // Nothing of any peer is left but the rows of the Zelt transmitters, which stay by design.
    QString Leftovers() const
    {
        QStringList left;
        for (const QString &sFamily : {kRezize, kEm, kKv70, kZeltGateway, kRezizeTransmitter}) {
            const QStringList ids = ControllerOf(sFamily)->GetDeviceIds();
            if (!ids.isEmpty())
                left.append(sFamily + QStringLiteral(": ") + ids.join(QLatin1Char(',')));
        }
        if (m_pReceivers->GetUnitModel()->count() || m_pReceivers->GetChannelModel()->count())
            left.append(QStringLiteral("receiver rows: ") + Keys(m_pReceivers->GetUnitModel()).join(QLatin1Char(',')));
        if (m_pTransmitters->GetConnectedGatewayModel()->count())
            left.append(QStringLiteral("gateway rows: ")
                        + Keys(m_pTransmitters->GetConnectedGatewayModel()).join(QLatin1Char(',')));
        for (const QString &sRow : Keys(m_pTransmitters->GetTxConnectedModel())) {
            if (!m_everZelt.contains(sRow))
                left.append(QStringLiteral("transmitter row: ") + sRow);
        }
        return left.join(QStringLiteral("; "));
    }

    QList<DeviceController::Ptr_t> AllControllers() const
    {
        return ReceiverControllers()
               + QList<DeviceController::Ptr_t>{ControllerOf(kZeltGateway), ControllerOf(kZeltTransmitter),
                                                ControllerOf(kRezizeTransmitter)};
    }

private:
    QWeakPointer<DeviceController> m_rezize;
    QWeakPointer<DeviceController> m_em;
    QWeakPointer<DeviceController> m_kv70;
    std::unique_ptr<TestSupport::AppStoreUnderTest> m_pApp;
    ReceiverStore *m_pReceivers = nullptr;
    TransmitterStore *m_pTransmitters = nullptr;
    QSet<QString> m_everZelt;
};

// What one round does, drawn from the seed and the round's number.
struct Plan
{
    int nRound = 0;
    Peer peer = Peer::Ad4d;
    Phase phase = Phase::Loading;
    // Loading: the peer kills itself on this request, or this long after it is ready, whichever
    // comes first.
    int nDieAfterRequests = 0;
    int nDieAfterMs = 0;
    // Running and removal: how long the device runs before the kill or the removal.
    int nRunMs = 0;
    // Removal: the kill comes this long after the removal (before it when negative).
    int nKillOffsetMs = 0;
    // A setting is asked for just before the kill.
    bool fRequest = false;
    // The peer comes back afterwards and must be taken again.
    bool fRevive = false;

    bool IsGateway() const { return peer == Peer::ZeltFake || peer == Peer::ZeltSim; }
    // The lane that runs the round: one per kind of peer, and a second one for every other cycle of
    // the AD4Q rounds.
    int Lane() const
    {
        const int nLane = int(kPeers.indexOf(peer));
        return peer == Peer::Ad4q && (nRound / kCycle.size()) % 2 ? int(kPeers.size()) : nLane;
    }
    // The Rezize loads are long: a revived one is killed as soon as it is asked for its first item.
    bool HasLongLoad() const { return peer == Peer::Ad4d || peer == Peer::Ad4q; }
    QString Family() const
    {
        return IsGateway() ? kZeltGateway : peer == Peer::Em3732 ? kEm : peer == Peer::Kv70 ? kKv70 : kRezize;
    }
    QString DeviceId() const
    {
        // EM 3732 ids are twelve hex digits, Zelt gateways are named by their serial number (their
        // transmitters by the next ones); the others are the connector ids the test gives.
        if (peer == Peer::Em3732)
            return QStringLiteral("fa17%1").arg(nRound, 8, 16, QLatin1Char('0'));
        if (IsGateway())
            return QString::number(1000 + 3 * nRound);
        return QStringLiteral("F%1").arg(nRound);
    }
    QString Describe() const
    {
        return QStringLiteral("round %1: %2 %3, die after %4 requests / %5 ms, run %6 ms, kill offset %7 ms%8%9")
            .arg(nRound)
            .arg(QLatin1String(PeerName(peer)), QLatin1String(PhaseName(phase)))
            .arg(nDieAfterRequests)
            .arg(nDieAfterMs)
            .arg(nRunMs)
            .arg(nKillOffsetMs)
            .arg(fRequest ? QStringLiteral(", request") : QString())
            .arg(fRevive ? QStringLiteral(", revived") : QString());
    }

    static Plan Draw(quint64 seed, int nRound)
    {
        std::seed_seq sequence{quint32(seed), quint32(seed >> 32), quint32(nRound)};
        std::mt19937 random(sequence);
        const auto below = [&random](int n) { return int(random() % quint32(n)); };
        Plan plan;
        plan.nRound = nRound;
        plan.peer = kCycle.at(nRound % kCycle.size());
        plan.phase = Phase(below(3));
        // Up to about the requests and the time a load takes, so that the kill falls anywhere in it
        // and now and then just after it.
        const int nLoadRequests = plan.peer == Peer::Em3732 ? 6
                                  : plan.IsGateway()        ? 4
                                  : plan.peer == Peer::Kv70 ? 40
                                  : plan.peer == Peer::Ad4d ? 400
                                                            : 800;
        plan.nDieAfterRequests = 1 + below(nLoadRequests);
        plan.nDieAfterMs = below(plan.HasLongLoad() ? 2000 : 400);
        plan.nRunMs = below(300);
        plan.nKillOffsetMs = below(81) - 40;
        plan.fRequest = below(2) == 0;
        plan.fRevive = plan.phase == Phase::Loading || below(3) == 0;
        return plan;
    }
};

// Hands the peer's connector to its controller, as the family's scanner does for a device it hears;
// the EM 3732 receivers and the simulated gateways are found by the program's own discovery.
void FindPeer(Stage &stage, const Plan &plan, PeerProcess &peer)
{
    if (plan.peer == Peer::Em3732 || plan.peer == Peer::ZeltSim || !peer.IsReady())
        return;
    Connector::Ptr_t pConnector;
    if (plan.IsGateway())
        pConnector = QSharedPointer<Zelt::TcpSocketConnector>::create(plan.DeviceId());
    else
        pConnector = QSharedPointer<TcpSocketConnector>::create(plan.DeviceId());
    pConnector->SetValues({{TcpSocketConnector::Attributes::Item::sIp, peer.Address()},
                           {TcpSocketConnector::Attributes::Item::sPort, uint(peer.Port())}});
    stage.ControllerOf(plan.Family())->OnConnectorFound(pConnector, ExternalDevicePayload::Ptr_t::create());
}

// One round as a sequence of steps, each a condition that ends it (with a deadline), driven by the
// event loop so that the lanes run at once.
class Round
{
public:
    Round(const Plan &plan, Stage &stage) : m_plan(plan), m_stage(stage)
    {
        Build();
        m_clock.start();
    }

    // Advances as far as it can now; true once every step has ended.
    bool Advance()
    {
        while (m_nStep < m_steps.size()) {
            if (!m_fStepStarted) {
                m_stepClock.start();
                m_fStepStarted = true;
            }
            if (!m_steps.at(m_nStep).done()) {
                if (m_stepClock.elapsed() > kStepTimeoutMs) {
                    Fail(QStringLiteral("timed out waiting for: ") + m_steps.at(m_nStep).sWhat);
                    m_nStep = int(m_steps.size());
                    break;
                }
                return false;
            }
            m_stepLog.append(QStringLiteral("%1 %2 ms").arg(m_steps.at(m_nStep).sWhat).arg(m_stepClock.elapsed()));
            ++m_nStep;
            m_fStepStarted = false;
        }
        if (m_nEndMs < 0)
            m_nEndMs = m_clock.elapsed();
        return true;
    }
    bool IsDone() const { return m_nStep >= m_steps.size(); }
    QString Failure() const { return m_sFailure; }
    const Plan &GetPlan() const { return m_plan; }
    qint64 Elapsed() const { return m_nEndMs; }
    QStringList StepLog() const { return m_stepLog; }
    // Whether the device had been shown before its peer died.
    bool WasShownBeforeDeath() const { return m_fShownBeforeDeath; }
    void KillAll()
    {
        for (const auto &pPeer : m_peers)
            pPeer->KillAndReap();
    }

private:
    struct Step
    {
        QString sWhat;
        std::function<bool()> done;
    };

    void Fail(const QString &sWhy)
    {
        if (m_sFailure.isEmpty())
            m_sFailure = m_plan.Describe() + QStringLiteral(": ") + sWhy;
    }
    void Then(const QString &sWhat, std::function<bool()> done) { m_steps.append({sWhat, std::move(done)}); }
    void Do(const QString &sWhat, std::function<void()> action)
    {
        Then(sWhat, [action]() {
            action();
            return true;
        });
    }
    // A pause on the event loop.
    void Wait(int nMs)
    {
        auto pClock = std::make_shared<QElapsedTimer>();
        Then(QStringLiteral("a pause"), [pClock, nMs]() {
            if (!pClock->isValid())
                pClock->start();
            return pClock->elapsed() >= nMs;
        });
    }
    PeerProcess &Current() { return *m_peers.back(); }

    // Starts a peer and makes it known to its controller; the EM 3732 receivers and the simulated
    // gateways are found by the program's own discovery.
    void StartPeer(bool fDies)
    {
        Do(QStringLiteral("the peer process starts"), [this, fDies]() {
            QStringList options;
            if (fDies)
                options = QStringList{QStringLiteral("--die-after-requests"), QString::number(m_plan.nDieAfterRequests),
                                      QStringLiteral("--die-after-ms"), QString::number(m_plan.nDieAfterMs)};
            m_peers.push_back(std::make_unique<PeerProcess>());
            if (!Current().Start(QLatin1String(PeerName(m_plan.peer)), m_plan.DeviceId(), options))
                Fail(QStringLiteral("the peer did not start"));
        });
        Then(QStringLiteral("the peer is ready"), [this]() { return Current().IsReady() || Current().HasExited(); });
        Do(QStringLiteral("the peer is found"), [this]() { FindPeer(m_stage, m_plan, Current()); });
    }
    // Waits for the condition while the peer is reported again every period, as the scanners of
    // the program report a device they hear: a creation that was still under way for the peer's
    // previous life when it came back has ignored the first report.
    void WaitFoundAgain(const QString &sWhat, std::function<bool()> done)
    {
        auto pClock = std::make_shared<QElapsedTimer>();
        Then(sWhat, [this, pClock, done]() {
            if (done())
                return true;
            if (!pClock->isValid() || pClock->hasExpired(kRediscoveryMs)) {
                pClock->start();
                FindPeer(m_stage, m_plan, Current());
            }
            return false;
        });
    }
    bool IsShown() const { return m_stage.IsShown(m_plan.Family(), m_plan.DeviceId()); }
    void Kill()
    {
        Do(QStringLiteral("the kill"), [this]() { Current().Kill(); });
    }
    // A setting on its way when the link goes.
    void Request()
    {
        Do(QStringLiteral("a request"), [this]() {
            if (m_plan.IsGateway()) {
                m_stage.Transmitters()->SetDeviceConfigRequest(kZeltTransmitter,
                                                               QString::number(m_plan.DeviceId().toUInt() + 1),
                                                               TransmitterDevice::Attributes::Item::sPowerMode, 0);
            } else {
                m_stage.Receivers()->SetMeteringRateRequest(m_plan.Family(), m_plan.DeviceId(), 150);
            }
        });
    }
    void WaitGone()
    {
        Then(QStringLiteral("the peer has exited"), [this]() { return Current().HasExited(); });
        Then(QStringLiteral("the device and its rows have gone"),
             [this]() { return m_stage.IsGone(m_plan.Family(), m_plan.DeviceId()); });
    }

    void Build()
    {
        switch (m_plan.phase) {
        case Phase::Loading:
            StartPeer(true);
            // It dies by itself; should the load need fewer requests than drawn, once its time has come.
            Then(QStringLiteral("the peer kills itself"), [this]() {
                m_fShownBeforeDeath = m_fShownBeforeDeath || IsShown();
                return Current().HasExited();
            });
            break;
        case Phase::Running:
        case Phase::Removal:
            StartPeer(false);
            Then(QStringLiteral("the device is shown"), [this]() { return IsShown(); });
            Wait(m_plan.nRunMs);
            if (m_plan.fRequest)
                Request();
            m_fShownBeforeDeath = true;
            if (m_plan.phase == Phase::Running) {
                Kill();
                break;
            }
            if (m_plan.nKillOffsetMs < 0) {
                Kill();
                Wait(-m_plan.nKillOffsetMs);
            }
            Do(QStringLiteral("the removal"),
               [this]() { m_stage.ControllerOf(m_plan.Family())->RemoveKnownDevice(m_plan.DeviceId()); });
            if (m_plan.nKillOffsetMs >= 0) {
                Wait(m_plan.nKillOffsetMs);
                Kill();
            }
            break;
        }
        WaitGone();
        if (m_plan.fRevive) {
            // Nothing of the first device may stand in the way of the same peer coming back.
            StartPeer(false);
            if (m_plan.HasLongLoad())
                WaitFoundAgain(QStringLiteral("the revived peer is asked"), [this]() { return Current().WasAsked(); });
            else
                WaitFoundAgain(QStringLiteral("the revived device is shown"), [this]() { return IsShown(); });
            Kill();
            WaitGone();
        }
    }

    const Plan m_plan;
    Stage &m_stage;
    QList<Step> m_steps;
    int m_nStep = 0;
    bool m_fStepStarted = false;
    QElapsedTimer m_stepClock;
    QElapsedTimer m_clock;
    qint64 m_nEndMs = -1;
    QStringList m_stepLog;
    std::vector<std::unique_ptr<PeerProcess>> m_peers;
    bool m_fShownBeforeDeath = false;
    QString m_sFailure;
};

// The rounds of one kind of peer, one after the other.
class Lane
{
public:
    Lane(QList<int> rounds, quint64 seed, Stage &stage) : m_rounds(std::move(rounds)), m_seed(seed), m_stage(stage) {}

    // Advances; true once every round has ended. Each ended round is checked and reported.
    bool Advance()
    {
        for (;;) {
            if (!m_pRound) {
                if (m_nNext >= m_rounds.size())
                    return true;
                m_pRound = std::make_unique<Round>(Plan::Draw(m_seed, m_rounds.at(m_nNext++)), m_stage);
            }
            if (!m_pRound->Advance())
                return false;
            End();
        }
    }
    QStringList Failures() const { return m_failures; }
    int ShownBeforeDeath() const { return m_nShownBeforeDeath; }

private:
    void End()
    {
        if (!m_pRound->Failure().isEmpty())
            m_failures.append(m_pRound->Failure());
        m_nShownBeforeDeath += m_pRound->WasShownBeforeDeath() ? 1 : 0;
        Report(QStringLiteral("%1: %2 ms%3")
                   .arg(m_pRound->GetPlan().Describe())
                   .arg(m_pRound->Elapsed())
                   .arg(m_pRound->WasShownBeforeDeath() ? QStringLiteral(", shown before the kill") : QString()));
        if (qEnvironmentVariableIsSet("SONAVIK_FAULT_VERBOSE"))
            Report(QStringLiteral("    ") + m_pRound->StepLog().join(QStringLiteral("; ")));
        m_pRound->KillAll();
        m_pRound.reset();
    }

    const QList<int> m_rounds;
    const quint64 m_seed;
    Stage &m_stage;
    int m_nNext = 0;
    std::unique_ptr<Round> m_pRound;
    QStringList m_failures;
    int m_nShownBeforeDeath = 0;
};

// Qt's own complaints: an object used from a thread it does not live on, a timer or socket of an
// object that is gone, an event posted to a deleted receiver.
bool IsQtComplaint(const QString &sMessage)
{
    static const QRegularExpression qtClass(QStringLiteral("^Q[A-Z][A-Za-z]+(::[A-Za-z]+)?: "));
    static const QRegularExpression thread(QStringLiteral("(different|another) thread|destroyed|deleted"),
                                           QRegularExpression::CaseInsensitiveOption);
    return qtClass.match(sMessage).hasMatch() || thread.match(sMessage).hasMatch();
}

quint64 SeedFromEnvironment()
{
    bool fOk = false;
    const quint64 seed = qEnvironmentVariable("SONAVIK_FAULT_SEED").toULongLong(&fOk);
    return fOk ? seed : kDefaultSeed;
}

} // namespace

class TestFaultRounds : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryDataHome m_home;
    TestSupport::NoSerialPorts m_noPorts;
    std::unique_ptr<TestSupport::MessageCatcher> m_pMessages;
    std::unique_ptr<Stage> m_pStage;
    quint64 m_seed = kDefaultSeed;
    QString m_sFirstMismatch;
    QTimer m_watch;

    void CheckMessages()
    {
        QStringList complaints;
        for (const QString &sMessage : m_pMessages->Messages()) {
            if (IsQtComplaint(sMessage))
                complaints.append(sMessage);
        }
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join('\n')));
    }

    // Once the queued updates have arrived, every model matches its controller's map.
    void CheckSettled()
    {
        QString sMismatch;
        const bool fAgree = QTest::qWaitFor(
            [&]() {
                sMismatch = m_pStage->Mismatch();
                return sMismatch.isEmpty();
            },
            kStepTimeoutMs);
        QVERIFY2(fAgree, qPrintable(sMismatch));
        QVERIFY2(m_sFirstMismatch.isEmpty(), qPrintable(m_sFirstMismatch));
    }

private Q_SLOTS:
    void initTestCase()
    {
        CONNECTOR_TEST_REQUIRE_NETNS();
        m_seed = SeedFromEnvironment();
        Report(QStringLiteral("Fault rounds seed: %1 (replay with SONAVIK_FAULT_SEED=%1, one round with "
                              "SONAVIK_FAULT_ROUND=<n>)")
                   .arg(m_seed));
        m_pMessages = std::make_unique<TestSupport::MessageCatcher>();
        m_pStage = std::make_unique<Stage>();
        QVERIFY(m_pStage->IsComplete());
        // The receiver store updates its rows in step with its controllers: they agree between any
        // two events of the GUI thread.
        connect(&m_watch, &QTimer::timeout, this, [this]() {
            m_pStage->NoteZeltTransmitters();
            if (m_sFirstMismatch.isEmpty()) {
                const QString sMismatch = m_pStage->ReceiverMismatch();
                if (!sMismatch.isEmpty())
                    m_sFirstMismatch = QStringLiteral("between two events: ") + sMismatch;
            }
        });
        m_watch.start(2);
    }

    void cleanupTestCase()
    {
        // Everything that was logged, for a round replayed alone.
        if (qEnvironmentVariableIsSet("SONAVIK_FAULT_LOG")) {
            for (const QString &sMessage : m_pMessages->Messages())
                Report(QStringLiteral("log: ") + sMessage);
        }
        m_watch.stop();
        m_pStage.reset();
        if (m_pMessages)
            CheckMessages();
        m_pMessages.reset();
    }

    void killedWhileLoadingRunningOrRemoved()
    {
        QList<int> rounds;
        bool fOk = false;
        const int nOnly = qEnvironmentVariable("SONAVIK_FAULT_ROUND").toInt(&fOk);
        if (fOk) {
            rounds.append(nOnly);
        } else {
            for (int n = 0; n < kDefaultRounds; ++n)
                rounds.append(n);
        }

        // One lane per kind of peer, two for the AD4Q receivers, whose loads are the longest; all at once.
        std::vector<std::unique_ptr<Lane>> lanes;
        QMap<int, QList<int>> laneRounds;
        for (const int nRound : rounds)
            laneRounds[Plan::Draw(m_seed, nRound).Lane()].append(nRound);
        for (const QList<int> &laneOfRounds : qAsConst(laneRounds))
            lanes.push_back(std::make_unique<Lane>(laneOfRounds, m_seed, *m_pStage));
        QElapsedTimer clock;
        clock.start();
        const bool fEnded = QTest::qWaitFor(
            [&]() {
                bool fAll = true;
                for (const auto &pLane : lanes)
                    fAll = pLane->Advance() && fAll;
                return fAll;
            },
            kStepTimeoutMs * 40);
        int nShownBeforeDeath = 0;
        for (const auto &pLane : lanes) {
            QVERIFY2(pLane->Failures().isEmpty(), qPrintable(pLane->Failures().join('\n')));
            nShownBeforeDeath += pLane->ShownBeforeDeath();
        }
        QVERIFY(fEnded);
        Report(QStringLiteral("%1 rounds in %2 ms, %3 of them killed after their device was shown, %4 Zelt "
                              "transmitters seen")
                   .arg(rounds.size())
                   .arg(clock.elapsed())
                   .arg(nShownBeforeDeath)
                   .arg(m_pStage->ZeltTransmittersSeen()));
        CheckSettled();
        QString sLeft;
        QVERIFY2(QTest::qWaitFor(
                     [&]() {
                         sLeft = m_pStage->Leftovers();
                         return sLeft.isEmpty();
                     },
                     kStepTimeoutMs),
                 qPrintable(sLeft));
        CheckMessages();
    }

    // Last, since the quit is for the whole process: the program quits (the application's
    // about-to-quit signal) while peers of every kind load, run and die.
    void quitWhilePeersLoadRunAndDie()
    {
        std::seed_seq sequence{quint32(m_seed), quint32(m_seed >> 32), quint32(kQuitRound)};
        std::mt19937 random(sequence);
        const auto below = [&random](int n) { return int(random() % quint32(n)); };

        // One peer of every kind, each found as in the rounds; the Rezize receivers are still loading
        // when the quit comes, the others run.
        std::vector<std::unique_ptr<PeerProcess>> peers;
        QList<Plan> plans;
        for (int n = 0; n < kPeers.size(); ++n) {
            Plan plan;
            plan.nRound = kQuitRound + n;
            plan.peer = kPeers.at(n);
            plans.append(plan);
            peers.push_back(std::make_unique<PeerProcess>());
            QVERIFY(peers.back()->Start(QLatin1String(PeerName(plan.peer)), plan.DeviceId(), {}));
        }
        for (int n = 0; n < kPeers.size(); ++n) {
            PeerProcess &peer = *peers.at(n);
            QVERIFY(QTest::qWaitFor([&]() { return peer.IsReady(); }, kStepTimeoutMs));
            FindPeer(*m_pStage, plans.at(n), peer);
        }
        for (const Plan &plan : qAsConst(plans)) {
            if (!plan.HasLongLoad())
                QVERIFY2(QTest::qWaitFor([&]() { return m_pStage->IsShown(plan.Family(), plan.DeviceId()); },
                                         kStepTimeoutMs),
                         qPrintable(plan.DeviceId()));
        }

        // Each peer dies up to 100 ms before or after the quit.
        QList<int> killAt;
        QStringList offsets;
        for (int n = 0; n < kPeers.size(); ++n) {
            killAt.append(below(201) - 100);
            offsets.append(QString::number(killAt.last()));
        }
        Report(QStringLiteral("quit: the peers die at %1 ms from the quit").arg(offsets.join(QLatin1Char(','))));
        QElapsedTimer clock;
        clock.start();
        bool fQuit = false;
        bool fQuitDelivered = false;
        QVERIFY(QTest::qWaitFor(
            [&]() {
                const qint64 nNow = clock.elapsed() - 100;
                if (!fQuit && nNow >= 0) {
                    fQuit = true;
                    // As the application does when it quits: every controller hears it.
                    fQuitDelivered = QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
                }
                bool fAllDead = true;
                for (int n = 0; n < kPeers.size(); ++n) {
                    if (nNow >= killAt.at(n))
                        peers.at(n)->Kill();
                    fAllDead = fAllDead && peers.at(n)->HasExited();
                }
                return fQuit && fAllDead;
            },
            kStepTimeoutMs));
        QVERIFY(fQuitDelivered);
        QVERIFY(Utils::GetAboutToQuitFlag());

        // Every device has gone, with its rows, and none comes back (a load that ends after the quit
        // is dropped).
        const auto leftovers = [this]() {
            QString sLeft = m_pStage->Leftovers();
            for (const DeviceController::Ptr_t &pController : m_pStage->AllControllers()) {
                if (!pController->GetDeviceIds().isEmpty())
                    sLeft += pController->GetFamily() + QStringLiteral(" still holds devices; ");
            }
            return sLeft;
        };
        QString sLeft;
        QVERIFY2(QTest::qWaitFor(
                     [&]() {
                         sLeft = leftovers();
                         return sLeft.isEmpty();
                     },
                     kStepTimeoutMs),
                 qPrintable(sLeft));
        ConnectorTest::Spin(500);
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers()));
        QVERIFY2(m_sFirstMismatch.isEmpty(), qPrintable(m_sFirstMismatch));
        CheckMessages();
        for (const auto &pPeer : peers)
            pPeer->KillAndReap();
    }
};

QTEST_GUILESS_MAIN(TestFaultRounds)
#include "tst_fault_rounds.moc"
