/*
 * Runs the application store against simulated devices and compares its models with the rows those
 * devices should produce. The constructor prepares fake ASCII receivers, fake EM 3732 receivers
 * and a Zelt radio; StartDevices opens them and starts the timers that send heartbeats, samples
 * and stream reports; CreateApp makes the store that should find them. The expected row ids come
 * from the same device lists that drive the traffic, and WaitForEveryDevice polls until the models
 * hold them. The application has to go before the devices, an order the destructor keeps.
 */
#include "tests/support/wholecore/WholeCoreFixture.h"

#include "core/QSListModel.h"
#include "devices/SerialPortList.h"
#include "devices/zelt/simulation/SimulatedTransmitterDevice.h"
#include "stores/AppActionCreator.h"
#include "stores/ChannelStore.h"
#include "stores/FrequencyStore.h"
#include "stores/GroupStore.h"
#include "stores/NoteStore.h"
#include "stores/ReceiverStore.h"
#include "stores/SessionStoreCreators.h"
#include "stores/TransmitterStore.h"
#include "tests/support/ascii/FakeAsciiReceiver.h"
#include "tests/support/em373x/FakeEm3732.h"
#include "tools/simhost/SimulationHost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

namespace TestSupport {

using namespace Orvo;
using Kind = SessionStoreCreators::Kind;

namespace {

// The ASCII receivers listen on the peer's address; the second, fourth and further even-numbered
// EM receivers take the host's.
const QHostAddress s_peer(QStringLiteral("10.213.0.2"));
const QHostAddress s_host(QStringLiteral("10.213.0.1"));

// The engine in which the action creator builds the actions' messages; made once, as the entry
// point makes it once, and kept with the dispatcher it holds until the application object goes.
// It is deleted first thing then (a post routine), as the entry point's engine goes before its
// application: the engine's type loader thread runs until the engine is deleted, and its event loop
// reads the thread data that the application object frees. The action creator holds both by weak
// pointer.
QPointer<QQmlEngine> s_pActionEngine;

QQmlEngine *ActionEngine()
{
    // The initialiser of the static runs once, so later calls return the same engine without
    // registering the signals again. Once the post routine has deleted the engine, the weak
    // pointer and therefore the result are null; a new engine is not made.
    static const bool s_fMade = [] {
        s_pActionEngine = new QQmlEngine;
        AppActionCreator::GetInstance()->registerSignals(s_pActionEngine);
        qAddPostRoutine([] { delete s_pActionEngine.data(); });
        return true;
    }();
    Q_UNUSED(s_fMade);
    return s_pActionEngine;
}

// The simulated Zelt transmitter of that id on the host (which lives on the caller's thread); null
// without a host or such a transmitter.
QSharedPointer<Zelt::SimulatedTransmitterDevice> SimulatedTransmitter(const SimHost::SimulationHost *pHost,
                                                                      const QString &sTransmitterId)
{
    const SimulatedDevice::Ptr_t pDevice = pHost ? pHost->GetTransmitter(sTransmitterId) : nullptr;
    return qSharedPointerObjectCast<Zelt::SimulatedTransmitterDevice>(pDevice);
}

// Null before CreateApp, after DestroyApp, and when the session store of that kind is not a T, so
// callers have to test the result.
template <typename T> T *StoreOf(const AppStore *pApp, Kind kind)
{
    return pApp ? qobject_cast<T *>(pApp->GetSessionStore(kind)) : nullptr;
}

} // namespace

// ---- ZeltRadio --------------------------------------------------------------------------------

ZeltRadio::ZeltRadio(const Config_t &config, QObject *parent) : QObject(parent)
{
    // Only the description of the radio is made here. The host that runs it comes with Start,
    // which can build a new one from the same description.
    m_hostConfig.sNetworkInterface = config.sNetworkInterface;
    m_hostConfig.heartbeatIntervalMs = config.nHeartbeatIntervalMs;
    m_hostConfig.fApplyConfiguration = true;
    m_hostConfig.fSharedRadio = false;
    m_hostConfig.Generate(config.nGateways, config.nTransmittersPerGateway, config.nFirstGatewayId,
                          config.nFirstTransmitterId, config.nFirstPort);
}

ZeltRadio::~ZeltRadio()
{
    // The host closes every device on its thread and waits for the gateway threads as it goes.
    m_pHost.reset();
}

bool ZeltRadio::Start(QString &sError)
{
    // A running radio is refused and left as it is. A stopped or failed one is replaced by a new
    // host made from the kept configuration, so the device objects of the old host must not be
    // used after a restart.
    if (m_pHost && m_pHost->IsRunning()) {
        sError = QStringLiteral("the Zelt radio runs already");
        return false;
    }
    m_pHost = std::make_unique<SimHost::SimulationHost>(m_hostConfig);
    // Connected before the host starts, so that a signal emitted during Start is not missed.
    connect(m_pHost.get(), &SimHost::SimulationHost::Ready, this, &ZeltRadio::Ready);
    connect(m_pHost.get(), &SimHost::SimulationHost::Failed, this, &ZeltRadio::Failed);
    return m_pHost->Start(sError);
}

bool ZeltRadio::IsReady() const
{
    return m_pHost && m_pHost->IsReady();
}

// The host object outlives the stop; it goes with the next successful pass through Start's running
// check or with the radio. Without a host the call does nothing.
void ZeltRadio::Stop()
{
    if (m_pHost)
        m_pHost->Stop();
}

bool ZeltRadio::StopGateway(const QString &sGatewayId)
{
    return m_pHost && m_pHost->StopGateway(sGatewayId);
}

bool ZeltRadio::StartGateway(const QString &sGatewayId)
{
    return m_pHost && m_pHost->StartGateway(sGatewayId);
}

QStringList ZeltRadio::GatewayIds() const
{
    // Read from the configuration and not from the host, so the ids can be asked for before Start.
    QStringList ids;
    for (const SimHost::GatewaySpec &gateway : m_hostConfig.gateways)
        ids.append(gateway.sId);
    return ids;
}

QStringList ZeltRadio::TransmitterIds() const
{
    return m_hostConfig.GetTransmitterIds();
}

QStringList ZeltRadio::TransmitterIdsOf(const QString &sGatewayId) const
{
    for (const SimHost::GatewaySpec &gateway : m_hostConfig.gateways) {
        if (gateway.sId == sGatewayId)
            return gateway.transmitterIds;
    }
    // An unknown gateway gives the same empty list as a gateway without transmitters.
    return QStringList();
}

QVariant ZeltRadio::TransmitterValue(const QString &sTransmitterId, const QString &sKey) const
{
    // The transmitters live on this thread, with the host.
    const SimulatedDevice::Ptr_t pDevice = m_pHost ? m_pHost->GetTransmitter(sTransmitterId) : nullptr;
    // An invalid variant is the answer when there is no host or no transmitter of that id.
    return pDevice ? pDevice->GetAttributes()->GetValue(sKey) : QVariant();
}

bool ZeltRadio::HasTransmitter(const QString &sTransmitterId) const
{
    return m_pHost && m_pHost->GetTransmitter(sTransmitterId);
}

// False means that nothing was changed, because there is no host yet or no Zelt transmitter of
// that id. The setting is made on the device of the present host and not in the configuration, so
// it has to be made again after a restart. The same holds for the two setters that follow.
bool ZeltRadio::SetTransmitterIgnoring(const QString &sTransmitterId, bool fIgnoring)
{
    const auto pTransmitter = SimulatedTransmitter(m_pHost.get(), sTransmitterId);
    if (!pTransmitter)
        return false;
    pTransmitter->SetIgnoringRelays(fIgnoring);
    return true;
}

bool ZeltRadio::SetTransmitterRelayDelay(const QString &sTransmitterId, int nMs)
{
    const auto pTransmitter = SimulatedTransmitter(m_pHost.get(), sTransmitterId);
    if (!pTransmitter)
        return false;
    pTransmitter->SetRelayDelay(nMs);
    return true;
}

bool ZeltRadio::SetTransmitterOutOfRange(const QString &sTransmitterId, bool fOutOfRange)
{
    const auto pTransmitter = SimulatedTransmitter(m_pHost.get(), sTransmitterId);
    if (!pTransmitter)
        return false;
    pTransmitter->SetOutOfRange(fOutOfRange);
    return true;
}

// ---- the application store ----------------------------------------------------------------------

WholeCoreAppStore::WholeCoreAppStore() : AppStore(SessionStoreCreators::ForThisBuild()) {}

// ---- WholeCoreFixture -------------------------------------------------------------------------

const QString WholeCoreFixture::s_szRezizeReceiver = QStringLiteral("rezizeReceiver");
const QString WholeCoreFixture::s_szKv70Receiver = QStringLiteral("kv70SlxdReceiver");
const QString WholeCoreFixture::s_szEmReceiver = QStringLiteral("em373xReceiver");
const QString WholeCoreFixture::s_szZeltGateway = QStringLiteral("zeltGateway");
const QString WholeCoreFixture::s_szZeltTransmitter = QStringLiteral("zeltTransmitter");
const QString WholeCoreFixture::s_szRezizeTransmitter = QStringLiteral("rezizeTransmitter");

// The first call makes the folder and later calls return the same path, so the fixtures of one
// program share their data home, and what one application writes there is still present for the
// next.
QString WholeCoreFixture::DataHome()
{
    // Set before the application store first looks for its folders, which it keeps from then on.
    static QTemporaryDir *s_pHome = [] {
        auto *pDir = new QTemporaryDir;
        qputenv("XDG_DATA_HOME", pDir->path().toLocal8Bit());
        return pDir;
    }();
    return s_pHome->path();
}

WholeCoreFixture::WholeCoreFixture(const WholeCoreConfig_t &config, QObject *parent)
    : QObject(parent), m_config(config), m_pZelt(std::make_unique<ZeltRadio>(config.zelt))
{
    DataHome();
    // The USB scanners never open a port of this machine.
    SerialPortList::SetProvider([]() { return SerialPortList::PortList_t(); });
    m_fSerialPortsHidden = true;

    // One counter runs through the three ASCII kinds, while the device names count within their
    // kind. Two AD4D and one AD4Q receivers get the ids ad4d-1, ad4d-2 and ad4q-3, but the names
    // Stage-D1, Stage-D2 and Stage-Q1. The ids are therefore unique across kinds, which matters
    // because AsciiReceiver returns the first match.
    int nCid = 0;
    const auto nextCid = [&nCid](const QString &sPrefix) { return sPrefix + QString::number(++nCid); };
    for (int i = 0; i < config.nAd4d; ++i) {
        const QString sCid = nextCid(QStringLiteral("ad4d-"));
        m_ascii.push_back(MakeAsciiReceiver(sCid, s_szRezizeReceiver, QStringLiteral("AD4D"),
                                            QStringLiteral("Stage-D%1").arg(i + 1)));
    }
    for (int i = 0; i < config.nAd4q; ++i) {
        const QString sCid = nextCid(QStringLiteral("ad4q-"));
        m_ascii.push_back(MakeAsciiReceiver(sCid, s_szRezizeReceiver, QStringLiteral("AD4Q"),
                                            QStringLiteral("Stage-Q%1").arg(i + 1)));
    }
    for (int i = 0; i < config.nKv70; ++i) {
        const QString sCid = nextCid(QStringLiteral("kv70-"));
        m_ascii.push_back(MakeAsciiReceiver(sCid, s_szKv70Receiver, QStringLiteral("Orvo-KV70"),
                                            QStringLiteral("Stage-K%1").arg(i + 1)));
    }
    for (int i = 0; i < config.nEm3732; ++i) {
        FakeEm3732::Identity_t identity;
        // The number is padded to three digits, so the first receiver is a0b1c2d3e001. The digits
        // that vary lie within the last six characters, which are the part DisplayedEmId keeps.
        identity.sDeviceId = QStringLiteral("a0b1c2d3e%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        // Every other one on the host's side of the pair, so that each address holds at most a few.
        if (i % 2 == 1) {
            identity.address = s_host;
            identity.sInterface = QStringLiteral("sv-veth0");
        }
        auto pEm = std::make_unique<EmReceiver_t>();
        pEm->pFake = std::make_unique<FakeEm3732>(identity);
        m_em.push_back(std::move(pEm));
    }

    // One slot transmitter on the first channel of every Rezize receiver.
    for (const auto &pReceiver : m_ascii) {
        // Needs the receiver lists to be filled already, since LinkSlotTransmitter looks the
        // receiver up by its id.
        if (pReceiver->sFamily == s_szRezizeReceiver)
            LinkSlotTransmitter(pReceiver->sCid, QStringLiteral("1"), QStringLiteral("3"),
                                QStringLiteral("Vox-") + pReceiver->sDeviceId);
    }

    // The timers only get their intervals and slots here. StartDevices starts them once the
    // devices are open, so a fixture that was never started sends nothing by timer.
    m_announceTimer.setInterval(config.nAnnounceIntervalMs);
    connect(&m_announceTimer, &QTimer::timeout, this, &WholeCoreFixture::Announce);
    m_sampleTimer.setInterval(config.nSampleIntervalMs);
    connect(&m_sampleTimer, &QTimer::timeout, this, [this]() {
        // Levels that move, so that every sampled channel shows new readings.
        ++m_nSampleTick;
        for (const auto &pReceiver : m_ascii) {
            if (!pReceiver->fAnnouncing)
                continue;
            // The level stays between 60 and 89. For the id "ad4d-1", six characters long, tick 1
            // gives 60 + (7 + 6) % 30 = 73, tick 2 gives 80, tick 3 gives 87 and tick 4 wraps to
            // 64. Since 7 and 30 have no common factor, a level comes back only after 30 ticks, so
            // two successive samples always differ.
            const int nRssi = 60 + int((m_nSampleTick * 7 + pReceiver->sCid.size()) % 30);
            for (const QString &sChannel : std::as_const(pReceiver->sampledChannels))
                pReceiver->pFake->SendSample(sChannel, pReceiver->pFake->SampleFields(pReceiver->nSampleFields, nRssi));
        }
    });
    m_emTimer.setInterval(config.nEmReportIntervalMs);
    connect(&m_emTimer, &QTimer::timeout, this, &WholeCoreFixture::ReportEm);
}

WholeCoreFixture::~WholeCoreFixture()
{
    // The application goes before the devices it speaks to.
    DestroyApp();
    StopDevices();
    // The provider is a static setting, so without this the empty port list would outlast the
    // fixture.
    if (m_fSerialPortsHidden)
        SerialPortList::SetProvider({});
}

std::unique_ptr<WholeCoreFixture::AsciiReceiver_t> WholeCoreFixture::MakeAsciiReceiver(const QString &sCid,
                                                                                       const QString &sFamily,
                                                                                       const QString &sFunction,
                                                                                       const QString &sDeviceId)
{
    // The family is looked at first and the function second: a KV70 family gets its profile
    // whatever the function says, "AD4Q" gets the AD4Q profile, and any other function falls
    // through to AD4D.
    FakeReceiverProfile profile = sFamily == s_szKv70Receiver           ? FakeProfiles::Kv70()
                                  : sFunction == QStringLiteral("AD4Q") ? FakeProfiles::Ad4q(false)
                                                                        : FakeProfiles::Ad4d();
    auto pReceiver = std::make_unique<AsciiReceiver_t>();
    pReceiver->sCid = sCid;
    pReceiver->sFamily = sFamily;
    pReceiver->sFunction = sFunction;
    pReceiver->sDeviceId = sDeviceId;
    // Copied out of the profile because the fixture needs them later: the channels for the
    // expected row ids, the sampled channels and the field count for the sample timer.
    pReceiver->channels = profile.channels;
    pReceiver->sampledChannels = profile.sampledChannels;
    pReceiver->nSampleFields = profile.nSampleFields;
    pReceiver->pFake = std::make_unique<FakeAsciiReceiver>(profile);
    // The braces are part of the value handed to the fake: Stage-D1 is stored as {Stage-D1}.
    pReceiver->pFake->SetDeviceItem(QStringLiteral("DEVICE_ID"), QStringLiteral("{%1}").arg(sDeviceId));
    pReceiver->pSender = std::make_unique<FakeHeartbeatSender>();
    return pReceiver;
}

bool WholeCoreFixture::StartDevices(QString &sError)
{
    // Checked before a socket is opened, so outside the test network the call fails without side
    // effects on the devices. A later failure also returns at once with sError set and the timers
    // idle, but devices opened before it stay open until StopDevices or the destructor.
    if (qgetenv("SONAVIK_IN_NETNS") != "1") {
        sError = QStringLiteral("outside the private test network");
        return false;
    }
    for (const auto &pReceiver : m_ascii) {
        // With a settings block in the heartbeat the receiver is reached at the heartbeat's source
        // port: the heartbeats go out from the fake's TCP port.
        if (!pReceiver->pFake->Listen(s_peer) || !pReceiver->pSender->Bind(s_peer, pReceiver->pFake->Port())) {
            sError = QStringLiteral("fake receiver %1 cannot listen").arg(pReceiver->sCid);
            return false;
        }
    }
    for (const auto &pEm : m_em) {
        if (!pEm->pFake->Start()) {
            sError = QStringLiteral("fake EM 3732 %1 cannot start").arg(pEm->pFake->Identity().sDeviceId);
            return false;
        }
    }
    if (!m_pZelt->Start(sError))
        return false;
    // The first heartbeats go out at once, so the application need not wait a full interval to
    // discover the receivers. Samples and EM reports begin after their first interval.
    Announce();
    m_announceTimer.start();
    m_sampleTimer.start();
    m_emTimer.start();
    return true;
}

void WholeCoreFixture::StopDevices()
{
    // The timers stop first because their slots walk the lists cleared below. The fakes are
    // destroyed and not paused: pointers obtained from AsciiReceiver or EmReceiver are invalid
    // afterwards, and a later StartDevices brings back the Zelt radio alone.
    m_announceTimer.stop();
    m_sampleTimer.stop();
    m_emTimer.stop();
    m_pZelt->Stop();
    m_ascii.clear();
    m_em.clear();
}

void WholeCoreFixture::Announce()
{
    for (const auto &pReceiver : m_ascii) {
        if (pReceiver->fAnnouncing)
            pReceiver->pSender->Send(FakeHeartbeatSender::Heartbeat(pReceiver->sCid, pReceiver->sFunction,
                                                                    {{QStringLiteral("name"), pReceiver->sCid}}));
    }
}

void WholeCoreFixture::ReportEm()
{
    ++m_nEmReading;
    for (const auto &pEm : m_em) {
        if (!pEm->fReporting)
            continue;
        for (const int nChannel : {1, 2}) {
            FakeEm3732::Channel_t &channel = pEm->pFake->Channel(nChannel);
            // The readings move in different steps, so the two antennas do not change in parallel.
            // At reading 1, channel 1 gets rssiA 40 + 4 = 44, rssiB 35 + 6 = 41 and an audio level
            // of 111. The ranges are 40 to 79, 35 to 74 and 100 to 299; the audio level is the
            // same on both channels.
            channel.rssiA = quint16(40 + (m_nEmReading * 3 + nChannel) % 40);
            channel.rssiB = quint16(35 + (m_nEmReading * 5 + nChannel) % 40);
            channel.audioLevelRms = quint16(100 + (m_nEmReading * 11) % 200);
            pEm->pFake->SendStreamReport(nChannel);
        }
    }
}

// The flag governs both the heartbeats and the samples of that receiver, from the next timer tick
// on. Its sockets are not touched and the expected ids still include it, so a test can let a known
// receiver fall silent. An unknown id is ignored.
void WholeCoreFixture::SetAnnouncing(const QString &sCid, bool fAnnouncing)
{
    if (AsciiReceiver_t *pReceiver = AsciiReceiver(sCid))
        pReceiver->fAnnouncing = fAnnouncing;
}

void WholeCoreFixture::LinkSlotTransmitter(const QString &sCid, const QString &sChannel, const QString &sSlot,
                                           const QString &sName, bool fActive)
{
    AsciiReceiver_t *pReceiver = AsciiReceiver(sCid);
    // Slot transmitters exist only for the Rezize family here; an unknown receiver or one of
    // another family is left alone without a report.
    if (!pReceiver || pReceiver->sFamily != s_szRezizeReceiver)
        return;
    pReceiver->pFake->LinkTransmitter(sChannel, sSlot, sName, QStringLiteral("AD2"), fActive);
    const QString sLinked = sChannel + QLatin1Char(':') + sSlot;
    // A slot is recorded once however often it is linked, so that the expected ids hold no
    // duplicates. Whether the link is active is not recorded: an inactive one is expected as a row
    // too.
    if (!pReceiver->linkedSlots.contains(sLinked))
        pReceiver->linkedSlots.append(sLinked);
}

void WholeCoreFixture::SetEmReporting(FakeEm3732 *pFake, bool fReporting)
{
    for (const auto &pEm : m_em) {
        // Matched by address, so a pointer that is not one of this fixture's fakes changes
        // nothing.
        if (pEm->pFake.get() == pFake)
            pEm->fReporting = fReporting;
    }
}

QList<WholeCoreFixture::AsciiReceiver_t *> WholeCoreFixture::AsciiReceivers() const
{
    // The list holds plain pointers to objects the fixture owns; they end with StopDevices or the
    // fixture.
    QList<AsciiReceiver_t *> receivers;
    for (const auto &pReceiver : m_ascii)
        receivers.append(pReceiver.get());
    return receivers;
}

WholeCoreFixture::AsciiReceiver_t *WholeCoreFixture::AsciiReceiver(const QString &sCid) const
{
    for (const auto &pReceiver : m_ascii) {
        if (pReceiver->sCid == sCid)
            return pReceiver.get();
    }
    return nullptr;
}

QList<FakeEm3732 *> WholeCoreFixture::EmReceivers() const
{
    QList<FakeEm3732 *> receivers;
    for (const auto &pEm : m_em)
        receivers.append(pEm->pFake.get());
    return receivers;
}

FakeEm3732 *WholeCoreFixture::EmReceiver(const QString &sId) const
{
    for (const auto &pEm : m_em) {
        // Both forms of the id are accepted, so a0b1c2d3e001 and EM373-D3E001 find the same fake.
        if (pEm->pFake->Identity().sDeviceId == sId || DisplayedEmId(pEm->pFake.get()) == sId)
            return pEm->pFake.get();
    }
    return nullptr;
}

QString WholeCoreFixture::DisplayedEmId(const FakeEm3732 *pFake)
{
    // The last six characters in capitals: a0b1c2d3e001 becomes EM373-D3E001.
    return QStringLiteral("EM373-") + pFake->Identity().sDeviceId.right(6).toUpper();
}

// ---- the application ----------------------------------------------------------------------------

AppActionCreator *WholeCoreFixture::Actions()
{
    // Called for its effect: the creator must have its signals registered with the engine before
    // an action is emitted.
    ActionEngine();
    return AppActionCreator::GetInstance();
}

AppStore *WholeCoreFixture::CreateApp()
{
    // The previous application goes before the next is made, so the fixture never holds two at
    // once, and a pointer from an earlier call is invalid from here on. The fixture keeps
    // ownership of the returned store.
    DestroyApp();
    Actions();
    m_pApp = std::make_unique<WholeCoreAppStore>();
    m_pApp->InitializeApplication();
    m_pApp->bind(Actions());
    return m_pApp.get();
}

void WholeCoreFixture::DestroyApp()
{
    m_pApp.reset();
}

int WholeCoreFixture::RunUntilClosed()
{
    // Without an application no closing signal could end the event loop, so it is not entered.
    if (!m_pApp)
        return -1;
    // As the entry point wires it; the action leaves once the loop runs.
    const QMetaObject::Connection exit = connect(m_pApp.get(), &AppStore::closing, QCoreApplication::instance(),
                                                 &QCoreApplication::exit, Qt::QueuedConnection);
    // A zero timer fires only once the loop runs. Emitted directly, the action could lead to an
    // exit before exec, which has no effect, and the loop would then not end.
    QTimer::singleShot(0, Actions(), [] { emit AppActionCreator::GetInstance()->CloseApplication(); });
    // exec returns once closing reached exit, after the application announced that it quits.
    const int nReturnCode = QCoreApplication::exec();
    // Without this a second run on the same store would have two connections to exit.
    disconnect(exit);
    return nReturnCode;
}

TransmitterStore *WholeCoreFixture::Transmitters() const
{
    return StoreOf<TransmitterStore>(m_pApp.get(), Kind::Transmitter);
}

ReceiverStore *WholeCoreFixture::Receivers() const
{
    return StoreOf<ReceiverStore>(m_pApp.get(), Kind::Receiver);
}

ChannelStore *WholeCoreFixture::Channels() const
{
    return StoreOf<ChannelStore>(m_pApp.get(), Kind::Channel);
}

FrequencyStore *WholeCoreFixture::Frequencies() const
{
    return StoreOf<FrequencyStore>(m_pApp.get(), Kind::Frequency);
}

GroupStore *WholeCoreFixture::Groups() const
{
    return StoreOf<GroupStore>(m_pApp.get(), Kind::Group);
}

NoteStore *WholeCoreFixture::Notes() const
{
    return StoreOf<NoteStore>(m_pApp.get(), Kind::Note);
}

// ---- what the models must hold ------------------------------------------------------------------

QStringList WholeCoreFixture::ExpectedUnitIds() const
{
    // Taken from the device lists, whether or not a device is announcing at the moment. The result
    // is sorted like that of Keys, so the two can be compared directly.
    QStringList ids;
    for (const auto &pReceiver : m_ascii)
        ids.append(pReceiver->sCid);
    for (const auto &pEm : m_em)
        ids.append(pEm->pFake->Identity().sDeviceId);
    ids.sort();
    return ids;
}

QStringList WholeCoreFixture::ExpectedChannelIds() const
{
    QStringList ids;
    for (const auto &pReceiver : m_ascii) {
        // The row id joins unit and channel with a bar, as in "ad4d-1|1". The channels of an ASCII
        // receiver come from its profile, whereas an EM receiver always counts as two.
        for (const QString &sChannel : pReceiver->channels)
            ids.append(pReceiver->sCid + QLatin1Char('|') + sChannel);
    }
    for (const auto &pEm : m_em) {
        for (const QString &sChannel : {QStringLiteral("1"), QStringLiteral("2")})
            ids.append(pEm->pFake->Identity().sDeviceId + QLatin1Char('|') + sChannel);
    }
    ids.sort();
    return ids;
}

QStringList WholeCoreFixture::ExpectedGatewayIds() const
{
    QStringList ids = m_pZelt->GatewayIds();
    ids.sort();
    return ids;
}

QStringList WholeCoreFixture::ExpectedZeltTransmitterIds() const
{
    QStringList ids = m_pZelt->TransmitterIds();
    ids.sort();
    return ids;
}

QStringList WholeCoreFixture::ExpectedSlotTransmitterIds() const
{
    QStringList ids;
    for (const auto &pReceiver : m_ascii) {
        if (pReceiver->sFamily != s_szRezizeReceiver)
            continue;
        // The recorded slot already contains its channel: "1:3" on receiver ad4d-1 gives the id
        // "ad4d-1:1:3".
        for (const QString &sSlot : pReceiver->linkedSlots)
            ids.append(pReceiver->sCid + QLatin1Char(':') + sSlot);
    }
    ids.sort();
    return ids;
}

QStringList WholeCoreFixture::MissingRows() const
{
    QStringList missing;
    const auto need = [&missing](const QString &sWhat, const QSListModel *pModel, const QStringList &expected) {
        // A missing model is reported as one entry instead of one for each expected key, so the
        // result cannot look complete when there was nothing to search.
        if (!pModel) {
            missing.append(sWhat + QStringLiteral(": no model"));
            return;
        }
        const QStringList keys = Keys(pModel);
        for (const QString &sKey : expected) {
            // The check goes one way: expected rows that are absent are listed, as in "unit
            // ad4d-1", while surplus rows in the model go unnoticed. A test that must exclude
            // extra rows has to compare Keys with the expected ids itself.
            if (!keys.contains(sKey))
                missing.append(sWhat + QLatin1Char(' ') + sKey);
        }
    };
    const ReceiverStore *pReceivers = Receivers();
    const TransmitterStore *pTransmitters = Transmitters();
    if (!pReceivers || !pTransmitters)
        return {QStringLiteral("no application store")};
    need(QStringLiteral("unit"), pReceivers->GetUnitModel(), ExpectedUnitIds());
    need(QStringLiteral("receiver channel"), pReceivers->GetChannelModel(), ExpectedChannelIds());
    need(QStringLiteral("gateway"), pTransmitters->GetConnectedGatewayModel(), ExpectedGatewayIds());
    // Zelt and slot transmitters share one model, so both lists are looked up in it. Their
    // combined order does not matter, because the keys are searched one by one.
    need(QStringLiteral("transmitter"), pTransmitters->GetTxConnectedModel(),
         ExpectedZeltTransmitterIds() + ExpectedSlotTransmitterIds());
    return missing;
}

bool WholeCoreFixture::WaitForEveryDevice(int nTimeoutMs, QString *pMissing) const
{
    QStringList missing;
    // The wait processes events between the checks, which lets the timers and the stores on this
    // thread make progress. A blocking wait would hold up the very traffic it waits for.
    const bool fAll = QTest::qWaitFor(
        [&]() {
            missing = MissingRows();
            return missing.isEmpty();
        },
        nTimeoutMs);
    // Holds the result of the last check: empty on success, otherwise the rows still absent at the
    // timeout, ready for a failure message.
    if (pMissing)
        *pMissing = missing.join(QStringLiteral(", "));
    return fAll;
}

// ---- reading the models -------------------------------------------------------------------------

QStringList WholeCoreFixture::Keys(const QSListModel *pModel)
{
    QStringList keys;
    if (!pModel)
        return keys;
    // Duplicates are kept, so a row id that occurs twice in the model shows up as a difference
    // from the expected list. A row without an id contributes an empty string.
    for (int i = 0; i < pModel->count(); ++i)
        keys.append(pModel->get(i).value(Store::s_szModelUuid).toString());
    keys.sort();
    return keys;
}

QVariantMap WholeCoreFixture::Row(const QSListModel *pModel, const QString &sKey)
{
    if (!pModel)
        return QVariantMap();
    const int row = pModel->indexOf(Store::s_szModelUuid, sKey);
    // An empty map stands for a missing model as well as for an unknown key.
    return row < 0 ? QVariantMap() : pModel->get(row);
}

QVariant WholeCoreFixture::Value(const QSListModel *pModel, const QString &sKey, const QString &sItem,
                                 const QString &sSubItem)
{
    // A gap at any stage ends in an invalid variant: a missing row gives an empty map, whose item
    // is invalid and converts to an empty map again. A role that holds a plain value instead of a
    // map also ends that way, so it has to be read through Row.
    return Row(pModel, sKey).value(sItem).toMap().value(sSubItem);
}

} // namespace TestSupport
