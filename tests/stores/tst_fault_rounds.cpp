// Faults at any point: the peer of a device (a fake receiver, a fake or simulated Zelt gateway with
// its transmitters) runs in a process of its own and is killed (SIGKILL: the kernel cuts its sockets,
// its UDP replies stop) at a random moment of its device's loading, running or removal. The devices
// are found and shown by the program's stores inside the application store, as the user interface
// sees them. After every round, and continuously where the store updates its rows in step with its
// controllers, every model must match its controller's map: each device of the map has its rows and
// no other row is there. A device left half-added shows as a round whose peer, started again, is not
// taken again. Qt's own warnings (a timer or socket used from the wrong thread, an event for an
// object that is gone) fail the test, and so does a crash.
//
// The rounds are drawn from one seed, which the test prints: SONAVIK_FAULT_SEED=<seed> replays a run,
// and SONAVIK_FAULT_ROUND=<n> runs only round n of it. Rounds of different peers run at the same
// time, one of each kind, so that the whole run stays short.

#include "StoreTestSupport.h"

#include "devices/em373x/ReceiverController.h"
#include "devices/em373x/ReceiverDevice.h"
#include "devices/em373x/UdpConnector.h"
#include "devices/kv70slxd/ReceiverController.h"
#include "devices/rezize/ReceiverController.h"
#include "devices/TcpSocketConnector.h"
#include "stores/ReceiverStore.h"
#include "stores/SessionStoreCreators.h"

#include "tests/support/ConnectorTestSupport.h"
#include "tests/support/MessageCatcher.h"

#include <QProcess>
#include <QRegularExpression>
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
// test lowers from the product's 10 s, with the keep-alive pass at the same short period.
constexpr int kEmAliveMs = 500;
constexpr unsigned int kEmScannerPeriodMs = 200;
constexpr quint64 kDefaultSeed = 20261215;
constexpr int kDefaultRounds = 60;

const QString kRezize = QStringLiteral("rezizeReceiver");
const QString kEm = QStringLiteral("em373xReceiver");
const QString kKv70 = QStringLiteral("kv70SlxdReceiver");

enum class Peer
{
    Ad4d,
    Ad4q,
    Kv70,
    Em3732,
};
constexpr int kPeerKinds = 4;

enum class Phase
{
    Loading,
    Running,
    Removal,
};

const char *PeerName(Peer peer)
{
    switch (peer) {
    case Peer::Ad4d:
        return "ad4d";
    case Peer::Ad4q:
        return "ad4q";
    case Peer::Kv70:
        return "kv70";
    case Peer::Em3732:
        return "em3732";
    }
    return "?";
}

const char *PhaseName(Phase phase)
{
    switch (phase) {
    case Phase::Loading:
        return "loading";
    case Phase::Running:
        return "running";
    case Phase::Removal:
        return "removal";
    }
    return "?";
}

// The EM 3732 controller of the program with a short liveness deadline for its receivers (the
// receiver's own test setting); everything else is the product's.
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

// One peer process (tests/support/faultfake).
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
    // Whether "READY <address> <port>" has arrived; reads it once.
    bool IsReady()
    {
        while (!m_fReady && m_process.canReadLine()) {
            const QStringList parts = QString::fromLatin1(m_process.readLine()).trimmed().split(' ');
            if (parts.size() == 3 && parts.at(0) == QLatin1String("READY")) {
                m_address = parts.at(1);
                m_port = parts.at(2).toUShort();
                m_fReady = true;
            }
        }
        return m_fReady;
    }
    bool HasExited() const { return m_process.state() == QProcess::NotRunning; }
    void Kill()
    {
        if (!HasExited())
            m_process.kill();
    }
    // Only for the end of the test: waits for the kill to be reaped.
    void KillAndReap()
    {
        Kill();
        m_process.waitForFinished(kStepTimeoutMs);
    }
    QString Address() const { return m_address; }
    quint16 Port() const { return m_port; }

private:
    QProcess m_process;
    bool m_fReady = false;
    QString m_address;
    quint16 m_port = 0;
};

// The stores under test and their controllers.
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
    }

    ReceiverStore *Receivers() const { return m_pReceivers; }
    QList<DeviceController::Ptr_t> ReceiverControllers() const
    {
        return {m_rezize.toStrongRef(), m_em.toStrongRef(), m_kv70.toStrongRef()};
    }
    DeviceController::Ptr_t ReceiverController(const QString &sFamily) const
    {
        return sFamily == kRezize ? m_rezize.toStrongRef()
               : sFamily == kEm   ? m_em.toStrongRef()
                                  : m_kv70.toStrongRef();
    }

    // Whether the device is in its controller's map and has its unit row.
    bool IsShown(const QString &sFamily, const QString &sId) const
    {
        const DeviceController::Ptr_t pController = ReceiverController(sFamily);
        return pController && pController->GetDeviceIds().contains(sId)
               && m_pReceivers->GetUnitModel()->indexOf(Store::s_szModelUuid, sId) >= 0;
    }
    // Whether neither the map nor a model holds anything of the device.
    bool IsGone(const QString &sFamily, const QString &sId) const
    {
        const DeviceController::Ptr_t pController = ReceiverController(sFamily);
        if (pController && pController->GetDeviceIds().contains(sId))
            return false;
        if (m_pReceivers->GetUnitModel()->indexOf(Store::s_szModelUuid, sId) >= 0)
            return false;
        const QString sPrefix = sId + QLatin1Char('|');
        for (const QString &sKey : Keys(m_pReceivers->GetChannelModel())) {
            if (sKey.startsWith(sPrefix))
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
            if (!pController)
                continue;
            for (const QString &sId : pController->GetDeviceIds()) {
                units.append(sId);
                const QSharedPointer<DeviceAttributes> pTree = pController->GetAttributes(sId);
                for (const QString &sChannel : pTree->GetIdsList(QStringLiteral("channels")))
                    channels.append(m_pReceivers->GetChannelId(sId, sChannel));
            }
        }
        QString sMismatch = Difference(QStringLiteral("receiver units"), units, Keys(m_pReceivers->GetUnitModel()));
        sMismatch += Difference(QStringLiteral("receiver channels"), channels, Keys(m_pReceivers->GetChannelModel()));
        return sMismatch;
    }
    QString Mismatch() const { return ReceiverMismatch(); }
    bool IsEmpty() const
    {
        for (const DeviceController::Ptr_t &pController : ReceiverControllers()) {
            if (pController && !pController->GetDeviceIds().isEmpty())
                return false;
        }
        return m_pReceivers->GetUnitModel()->count() == 0 && m_pReceivers->GetChannelModel()->count() == 0;
    }

    // As the program's about-to-quit signal does, for every controller.
    void PrepareToQuit()
    {
        for (const DeviceController::Ptr_t &pController : ReceiverControllers())
            pController->PrepareToQuit();
    }

    static QStringList Keys(const QSListModel *pModel)
    {
        QStringList keys;
        for (int row = 0; row < pModel->count(); ++row)
            keys.append(pModel->get(row).value(Store::s_szModelUuid).toString());
        return keys;
    }

private:
    static QString Difference(const QString &sWhat, QStringList expected, QStringList actual)
    {
        expected.sort();
        actual.sort();
        if (expected == actual)
            return QString();
        return QStringLiteral("%1: the maps hold [%2], the model [%3]; ")
            .arg(sWhat, expected.join(QLatin1Char(',')), actual.join(QLatin1Char(',')));
    }

    QWeakPointer<DeviceController> m_rezize;
    QWeakPointer<DeviceController> m_em;
    QWeakPointer<DeviceController> m_kv70;
    std::unique_ptr<TestSupport::AppStoreUnderTest> m_pApp;
    ReceiverStore *m_pReceivers = nullptr;
};

// What one round does, drawn from the seed and the round's number.
struct Plan
{
    int nRound = 0;
    Peer peer = Peer::Ad4d;
    Phase phase = Phase::Loading;
    // Loading: the peer kills itself on this request, or this long after it is ready (whichever
    // comes first).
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

    QString Family() const { return peer == Peer::Em3732 ? kEm : peer == Peer::Kv70 ? kKv70 : kRezize; }
    QString DeviceId() const
    {
        // EM 3732 ids are twelve hex digits; the others are the connector ids the test gives.
        return peer == Peer::Em3732 ? QStringLiteral("fa17%1").arg(nRound, 8, 16, QLatin1Char('0'))
                                    : QStringLiteral("F%1").arg(nRound);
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
        plan.peer = Peer(nRound % kPeerKinds);
        plan.phase = Phase(below(3));
        // Up to about the requests and the time a load takes: the kill falls anywhere in it, and
        // now and then just after it.
        const int nLoadRequests = plan.peer == Peer::Em3732 ? 6 : plan.peer == Peer::Ad4d ? 60 : 120;
        plan.nDieAfterRequests = 1 + below(nLoadRequests);
        plan.nDieAfterMs = below(400);
        plan.nRunMs = below(300);
        plan.nKillOffsetMs = below(81) - 40;
        plan.fRequest = below(2) == 0;
        plan.fRevive = plan.phase == Phase::Loading || below(3) == 0;
        return plan;
    }
};

// One round as a sequence of steps, each a condition that ends it (with a deadline), driven by the
// event loop so that rounds of several peers run at once.
class Round
{
public:
    Round(const Plan &plan, Stage &stage) : m_plan(plan), m_stage(stage)
    {
        Build();
        m_clock.start();
    }
    qint64 Elapsed() const { return m_nEndMs; }
    QStringList StepLog() const { return m_stepLog; }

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
                    m_nStep = m_steps.size();
                }
                return m_nStep >= m_steps.size();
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
    // Whether the device had been shown before its peer died (the kill fell after the loading).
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
    // A step that waits without a condition, on the event loop.
    void Wait(int nMs)
    {
        auto pClock = std::make_shared<QElapsedTimer>();
        Then(QStringLiteral("a pause"), [pClock, nMs]() {
            if (!pClock->isValid())
                pClock->start();
            return pClock->elapsed() >= nMs;
        });
    }
    PeerProcess &Peer() { return *m_peers.back(); }

    QStringList PeerOptions(bool fDies) const
    {
        if (!fDies)
            return {};
        return {QStringLiteral("--die-after-requests"), QString::number(m_plan.nDieAfterRequests),
                QStringLiteral("--die-after-ms"), QString::number(m_plan.nDieAfterMs)};
    }

    // Starts a peer and makes it known to its controller (the EM 3732 receivers are found by their
    // own discovery).
    void StartPeer(bool fDies)
    {
        Then(QStringLiteral("the peer process starts"), [this, fDies]() {
            m_peers.push_back(std::make_unique<PeerProcess>());
            if (!Peer().Start(QLatin1String(PeerName(m_plan.peer)), m_plan.DeviceId(), PeerOptions(fDies)))
                Fail(QStringLiteral("the peer did not start"));
            return true;
        });
        Then(QStringLiteral("the peer is ready"), [this]() { return Peer().IsReady(); });
        Then(QStringLiteral("the peer is found"), [this]() {
            if (m_plan.peer != Peer::Em3732) {
                auto pConnector = QSharedPointer<TcpSocketConnector>::create(m_plan.DeviceId());
                pConnector->SetValues({{TcpSocketConnector::Attributes::Item::sIp, Peer().Address()},
                                       {TcpSocketConnector::Attributes::Item::sPort, Peer().Port()}});
                m_stage.ReceiverController(m_plan.Family())
                    ->OnConnectorFound(pConnector, ExternalDevicePayload::Ptr_t::create());
            }
            return true;
        });
    }
    bool IsShown() const { return m_stage.IsShown(m_plan.Family(), m_plan.DeviceId()); }
    void Kill()
    {
        Then(QStringLiteral("the kill"), [this]() {
            Peer().Kill();
            return true;
        });
    }
    void Request()
    {
        Then(QStringLiteral("a request"), [this]() {
            // A metering rate for every channel: requests on their way when the link goes.
            m_stage.Receivers()->SetMeteringRateRequest(m_plan.Family(), m_plan.DeviceId(), 150);
            return true;
        });
    }
    void WaitGone()
    {
        Then(QStringLiteral("the peer has exited"), [this]() { return Peer().HasExited(); });
        Then(QStringLiteral("the device and its rows have gone"),
             [this]() { return m_stage.IsGone(m_plan.Family(), m_plan.DeviceId()); });
    }

    void Build()
    {
        switch (m_plan.phase) {
        case Phase::Loading:
            StartPeer(true);
            // It dies by itself; should the load need fewer requests than drawn, it dies once its
            // time has come.
            Then(QStringLiteral("the peer kills itself"), [this]() {
                if (IsShown())
                    m_fShownBeforeDeath = true;
                return Peer().HasExited();
            });
            break;
        case Phase::Running:
            StartPeer(false);
            Then(QStringLiteral("the device is shown"), [this]() { return IsShown(); });
            Wait(m_plan.nRunMs);
            if (m_plan.fRequest)
                Request();
            Kill();
            m_fShownBeforeDeath = true;
            break;
        case Phase::Removal:
            StartPeer(false);
            Then(QStringLiteral("the device is shown"), [this]() { return IsShown(); });
            Wait(m_plan.nRunMs);
            if (m_plan.fRequest)
                Request();
            if (m_plan.nKillOffsetMs < 0) {
                Kill();
                Wait(-m_plan.nKillOffsetMs);
            }
            Then(QStringLiteral("the removal"), [this]() {
                m_stage.ReceiverController(m_plan.Family())->RemoveKnownDevice(m_plan.DeviceId());
                return true;
            });
            if (m_plan.nKillOffsetMs >= 0) {
                Wait(m_plan.nKillOffsetMs);
                Kill();
            }
            m_fShownBeforeDeath = true;
            break;
        }
        WaitGone();
        if (m_plan.fRevive) {
            // Nothing of the first device may stand in the way of the same receiver coming back.
            StartPeer(false);
            Then(QStringLiteral("the revived device is shown"), [this]() { return IsShown(); });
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

// Qt's own complaints: an object used from a thread it does not live on, a timer or socket of an
// object that is gone, an event posted to a deleted receiver.
bool IsQtComplaint(const QString &sMessage)
{
    static const QRegularExpression qtClass(QStringLiteral("^Q[A-Z][A-Za-z]+(::[A-Za-z]+)?: "));
    static const QRegularExpression thread(QStringLiteral("(different|another) thread|destroyed|deleted"),
                                           QRegularExpression::CaseInsensitiveOption);
    return qtClass.match(sMessage).hasMatch() || thread.match(sMessage).hasMatch();
}

// Past the message catcher, which takes every message of the run.
void Report(const QString &sLine)
{
    std::printf("QINFO  : %s\n", qPrintable(sLine));
    std::fflush(stdout);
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
    std::unique_ptr<TestSupport::MessageCatcher> m_pMessages;
    std::unique_ptr<Stage> m_pStage;
    quint64 m_seed = kDefaultSeed;
    QString m_sFirstMismatch;
    QTimer m_watch;

    // Runs the rounds, those of different peers at the same time, checking the models after each
    // group of rounds has ended.
    void RunRounds(const QList<int> &rounds)
    {
        int nShownBeforeDeath = 0;
        QElapsedTimer clock;
        clock.start();
        for (int nFirst = 0; nFirst < rounds.size(); nFirst += kPeerKinds) {
            std::vector<std::unique_ptr<Round>> group;
            for (int n = nFirst; n < qMin(nFirst + kPeerKinds, int(rounds.size())); ++n)
                group.push_back(std::make_unique<Round>(Plan::Draw(m_seed, rounds.at(n)), *m_pStage));
            const bool fEnded = QTest::qWaitFor(
                [&]() {
                    bool fAll = true;
                    for (const auto &pRound : group)
                        fAll = pRound->Advance() && fAll;
                    return fAll;
                },
                kStepTimeoutMs * 8);
            for (const auto &pRound : group) {
                if (!pRound->IsDone())
                    QFAIL(qPrintable(pRound->GetPlan().Describe() + QStringLiteral(": did not end")));
                QVERIFY2(pRound->Failure().isEmpty(), qPrintable(pRound->Failure()));
                nShownBeforeDeath += pRound->WasShownBeforeDeath() ? 1 : 0;
                Report(QStringLiteral("%1: %2 ms%3")
                           .arg(pRound->GetPlan().Describe())
                           .arg(pRound->Elapsed())
                           .arg(pRound->WasShownBeforeDeath() ? QStringLiteral(", shown before the kill")
                                                              : QString()));
                if (qEnvironmentVariableIsSet("SONAVIK_FAULT_VERBOSE"))
                    Report(QStringLiteral("    ") + pRound->StepLog().join(QStringLiteral("; ")));
            }
            QVERIFY(fEnded);
            QVERIFY2(m_sFirstMismatch.isEmpty(), qPrintable(m_sFirstMismatch));
            // Settled: nothing of any round is left.
            QVERIFY2(m_pStage->Mismatch().isEmpty(), qPrintable(m_pStage->Mismatch()));
            QVERIFY2(m_pStage->IsEmpty(), qPrintable(Stage::Keys(m_pStage->Receivers()->GetUnitModel()).join(',')));
            CheckMessages();
        }
        Report(QStringLiteral("%1 rounds in %2 ms, %3 of them killed after their device was shown")
                   .arg(rounds.size())
                   .arg(clock.elapsed())
                   .arg(nShownBeforeDeath));
    }

    void CheckMessages()
    {
        QStringList complaints;
        for (const QString &sMessage : m_pMessages->Messages()) {
            if (IsQtComplaint(sMessage))
                complaints.append(sMessage);
        }
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join('\n')));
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
        // Where the store updates its rows in step with its controllers, they agree between any two
        // events of the GUI thread.
        connect(&m_watch, &QTimer::timeout, this, [this]() {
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
        m_watch.stop();
        m_pStage.reset();
        if (m_pMessages)
            CheckMessages();
        m_pMessages.reset();
    }

    void KilledWhileLoadingRunningOrRemoved()
    {
        QList<int> rounds;
        bool fOk = false;
        const int nOnly = qEnvironmentVariable("SONAVIK_FAULT_ROUND").toInt(&fOk);
        if (fOk) {
            rounds.append(nOnly);
            Report(Plan::Draw(m_seed, nOnly).Describe());
        } else {
            for (int n = 0; n < kDefaultRounds; ++n)
                rounds.append(n);
        }
        RunRounds(rounds);
    }

    // Last, since the quit is for the whole process: the program quits while peers load, run and die.
    void QuitWhilePeersLoadRunAndDie()
    {
    }
};

QTEST_GUILESS_MAIN(TestFaultRounds)
#include "tst_fault_rounds.moc"
