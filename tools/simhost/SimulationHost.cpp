/*
 * Runs simulated gateways and transmitters grouped into cells, each pairing one gateway controller
 * with one transmitter controller. Start checks the configuration and network, builds the cells,
 * then requests every device and counts the outstanding answers; OnResponse counts them down to
 * Ready or stops at the first Failed. Each transmitter payload also passes through
 * OnTransmitterPayload, which keeps the heartbeat counts. The m_fRunning flag gates the gateway
 * calls and the handling of answers, while the cells and counts outlive Stop until the next Start
 * or the destructor.
 */
#include "tools/simhost/SimulationHost.h"

#include "devices/zelt/simulation/SimulatedGatewayController.h"
#include "devices/zelt/simulation/SimulatedGatewayDevice.h"
#include "devices/zelt/simulation/SimulatedTransmitterController.h"
#include "devices/zelt/simulation/SimulatedTransmitterDevice.h"
#include "devices/zelt/TransmitterPacketParser.h"

namespace Orvo {
namespace SimHost {

namespace {

using GatewaySettingsKeys = Zelt::SimulatedGatewayDevice::Attributes::Settings;
using TransmitterSettingsKeys = Zelt::SimulatedTransmitterDevice::Attributes::Settings;
using TransmitterItem = Zelt::SimulatedTransmitterDevice::Attributes::Item;

// A client beyond the application (a diagnostic tool, a second program in a test) may connect too.
constexpr int nGatewayConnections = 2;

} // namespace

SimulationHost::SimulationHost(const HostConfig &config) : QObject(nullptr), m_config(config)
{
    // Converted once here, so that Start's network check, the gateway settings and GetConfig all
    // see the same form.
    m_config.sNetworkInterface = InterfaceNameOf(m_config.sNetworkInterface);
}

SimulationHost::~SimulationHost()
{
    // The cells are cleared by hand because members are destroyed in reverse order of declaration:
    // left alone, the controllers would outlive the heartbeat hashes that a payload arriving
    // during teardown still writes to.
    Stop();
    // The gateway controllers wait for their threads when they go.
    m_cells.clear();
}

QVariantMap SimulationHost::GatewaySettings(const GatewaySpec &gateway) const
{
    return {{GatewaySettingsKeys::sDeviceId, gateway.sId},
            {GatewaySettingsKeys::sPort, uint(gateway.port)},
            {GatewaySettingsKeys::sMaxConnections, nGatewayConnections},
            {GatewaySettingsKeys::sNetworkInterface, m_config.sNetworkInterface}};
}

QVariantMap SimulationHost::TransmitterSettings(const QString &sTransmitterId) const
{
    QVariantMap settings{{TransmitterSettingsKeys::sDeviceId, sTransmitterId},
                         {TransmitterSettingsKeys::sApplyConfiguration, m_config.fApplyConfiguration}};
    // An interval of 0 or less leaves the key out of the map rather than passing the number on: 0
    // gives two entries, 500 gives three.
    if (m_config.heartbeatIntervalMs > 0)
        settings.insert(TransmitterItem::sSleepWakeInterval, m_config.heartbeatIntervalMs);
    return settings;
}

void SimulationHost::BuildCells()
{
    m_cells.clear();
    const auto makeCell = [this](const QList<GatewaySpec> &gateways, const QStringList &transmitterIds) {
        Cell cell;
        cell.pGateways = QSharedPointer<Zelt::SimulatedGatewayController>::create();
        cell.pTransmitters = QSharedPointer<Zelt::SimulatedTransmitterController>::create();
        cell.gateways = gateways;
        cell.transmitterIds = transmitterIds;
        ConnectCell(cell);
        m_cells.append(cell);
    };
    // With gateway A hearing T1 and T2, and gateway B hearing T3, the shared radio makes one cell
    // of two gateways; otherwise there are two cells, {A; T1, T2} and {B; T3}.
    if (m_config.fSharedRadio) {
        makeCell(m_config.gateways, m_config.GetTransmitterIds());
        return;
    }
    for (const GatewaySpec &gateway : m_config.gateways)
        makeCell({gateway}, gateway.transmitterIds);
}

void SimulationHost::ConnectCell(const Cell &cell)
{
    // Heartbeats to the cell's gateways, relays to the cell's transmitters.
    cell.pGateways->ConnectDevicePayloadAvailable(cell.pTransmitters);
    cell.pTransmitters->ConnectDevicePayloadAvailable(cell.pGateways);
    // Only the transmitters' payloads are watched here, so what the gateways relay never enters
    // the heartbeat counts.
    connect(cell.pTransmitters.data(), &SimulatedDeviceController::DevicePayloadAvailable, this,
            [this](const DevicePayload::Ptr_t &pPayload) {
                if (pPayload)
                    OnTransmitterPayload(pPayload->sourceId, pPayload->data);
            });
    // Both controllers report to the same OnResponse, since readiness is one count over gateways
    // and transmitters. The casts give the list a single element type.
    for (const auto &pController : {cell.pGateways.staticCast<SimulatedDeviceController>(),
                                    cell.pTransmitters.staticCast<SimulatedDeviceController>()})
        connect(pController.data(), &SimulatedDeviceController::OperationCompleted, this,
                [this](const SimulatedDeviceController::Response_t &response) {
                    OnResponse(response.first == SimulatedDeviceController::ResponseOk,
                               response.second.join(QStringLiteral("; ")));
                });
}

bool SimulationHost::Start(QString &sError)
{
    if (m_fRunning) {
        sError = QStringLiteral("the simulation host runs already");
        return false;
    }
    // A refusal here leaves the cells, counts and flags of an earlier run as they were, and Start
    // may be called again.
    if (!m_config.Validate(sError) || !CheckPrivateNetwork(m_config.sNetworkInterface, sError))
        return false;
    BuildCells();
    // Set before the first request, because OnResponse drops every answer while the host is not
    // running.
    m_fRunning = true;
    m_fReady = false;
    m_fFailed = false;
    m_sentHeartbeats.clear();
    m_lastCounters.clear();
    m_nPendingAdds = 0;
    for (const Cell &cell : qAsConst(m_cells)) {
        // The gateways first, so that the first heartbeats find them listening.
        for (const GatewaySpec &gateway : cell.gateways) {
            // Two gateways and three transmitters bring the count to 5. This relies on answers
            // arriving after the loops end: one handled in between could take the count from 1 to
            // 0 and announce Ready too early.
            ++m_nPendingAdds;
            cell.pGateways->RequestAddDevice(GatewaySettings(gateway));
        }
        for (const QString &sTransmitterId : cell.transmitterIds) {
            ++m_nPendingAdds;
            cell.pTransmitters->RequestAddDevice(TransmitterSettings(sTransmitterId));
        }
    }
    return true;
}

void SimulationHost::Stop()
{
    if (!m_fRunning)
        return;
    // Cleared before the controllers shut down, so that answers to the closing are not taken for
    // answers to Start.
    m_fRunning = false;
    m_fReady = false;
    m_nPendingAdds = 0;
    for (const Cell &cell : qAsConst(m_cells)) {
        // The reverse of Start's order: the senders go before the gateways that listen to them.
        cell.pTransmitters->PrepareToQuit();
        cell.pGateways->PrepareToQuit();
    }
}

QSharedPointer<SimulatedDevice> SimulationHost::GetTransmitter(const QString &sTransmitterId) const
{
    for (const Cell &cell : m_cells) {
        if (const SimulatedDevice::Ptr_t pDevice = cell.pTransmitters->GetDevice(sTransmitterId))
            return pDevice;
    }
    return {};
}

void SimulationHost::StopTransmitters()
{
    // The transmitters live on this thread: removal closes them (and stops their timers) right here.
    for (const Cell &cell : qAsConst(m_cells)) {
        // The host still counts as running afterwards, so gateways can be stopped and started, but
        // the transmitters return only with a new Stop and Start.
        for (const QString &sTransmitterId : cell.transmitterIds)
            cell.pTransmitters->RemoveDevice(sTransmitterId);
    }
}

// Fills the gateway argument only on a match. The returned pointer leads into m_cells, so it must
// not be kept past the next Start.
const SimulationHost::Cell *SimulationHost::FindGatewayCell(const QString &sGatewayId, GatewaySpec &gateway) const
{
    for (const Cell &cell : m_cells) {
        for (const GatewaySpec &candidate : cell.gateways) {
            if (candidate.sId == sGatewayId) {
                gateway = candidate;
                return &cell;
            }
        }
    }
    return nullptr;
}

bool SimulationHost::StopGateway(const QString &sGatewayId)
{
    GatewaySpec gateway;
    const Cell *pCell = FindGatewayCell(sGatewayId, gateway);
    // The flag is tested as well because the cells are still found after Stop.
    if (!m_fRunning || !pCell)
        return false;
    // True means only that the removal was requested; IsGatewayRunning tells when it has happened.
    pCell->pGateways->RequestRemoveDevice(sGatewayId);
    return true;
}

bool SimulationHost::IsGatewayRunning(const QString &sGatewayId) const
{
    GatewaySpec gateway;
    const Cell *pCell = FindGatewayCell(sGatewayId, gateway);
    return m_fRunning && pCell && pCell->pGateways->HasDevice(sGatewayId);
}

bool SimulationHost::StartGateway(const QString &sGatewayId)
{
    GatewaySpec gateway;
    const Cell *pCell = FindGatewayCell(sGatewayId, gateway);
    if (!m_fRunning || !pCell)
        return false;
    // The settings come from the stored spec, so the gateway returns with the same id and port.
    pCell->pGateways->RequestAddDevice(GatewaySettings(gateway));
    return true;
}

quint64 SimulationHost::GetSentHeartbeatTotal() const
{
    quint64 total = 0;
    for (const quint64 count : m_sentHeartbeats)
        total += count;
    return total;
}

void SimulationHost::OnResponse(bool fOk, const QString &sMessage)
{
    // Only the adds of Start count towards readiness; later responses (a gateway taken off and put
    // back, removals) are the caller's to watch.
    if (!m_fRunning || m_fReady || m_fFailed || m_nPendingAdds <= 0)
        return;
    if (!fOk) {
        // The first failure is final: later answers are ignored and Ready cannot follow. The host
        // stays running, with whatever devices were added, until Stop.
        m_fFailed = true;
        emit Failed(sMessage);
        return;
    }
    if (--m_nPendingAdds == 0) {
        // Set before the signal, so that a slot asking IsReady gets true.
        m_fReady = true;
        emit Ready();
    }
}

void SimulationHost::OnTransmitterPayload(const QString &sTransmitterId, const QByteArray &frame)
{
    // Read as the application reads it; the simulated transmitters send nothing but heartbeats.
    Zelt::TransmitterPacketParser::CommandId_e command = Zelt::TransmitterPacketParser::CommandId_e::NoCommand;
    uint16_t transactionId = 0;
    uint16_t linkId = 0;
    bool fSecured = false;
    QByteArray payload;
    Zelt::TransmitterPacketParser::Heartbeat_t heartbeat;
    // The order matters: command and payload mean something only once the frame has parsed. Any
    // other frame is dropped without being counted.
    if (!Zelt::TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, fSecured, payload)
        || command != Zelt::TransmitterPacketParser::CommandId_e::Heartbeat
        || !Zelt::TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat))
        return;
    // A new id starts at 0, so its first heartbeat makes 1. This counts frames seen, while the
    // value stored next is the counter the frame itself carries. Both are updated before the
    // signal, so slots read current numbers.
    ++m_sentHeartbeats[sTransmitterId];
    m_lastCounters.insert(sTransmitterId, heartbeat.heartbeatCounter);
    emit HeartbeatSent(sTransmitterId, heartbeat.heartbeatCounter);
}

} // namespace SimHost
} // namespace Orvo
