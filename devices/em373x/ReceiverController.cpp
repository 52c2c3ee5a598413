/*
 * Turns the connectors reported by the scanner into receiver devices while keeping each device id
 * with one connector. The id is checked when a connector is found and again when its device has
 * finished initialising. If another connector holds the id, the holder is removed when it looks
 * stale; otherwise the newcomer is refused and remembered. The removal of a device offers the
 * connector remembered for its id to the base controller again. Whatever passes these checks is
 * handled by the base controller.
 */
#include "devices/em373x/ReceiverController.h"

#include "core/Utils.h"
#include "devices/em373x/DevicePayload.h"
#include "devices/em373x/ReceiverDevice.h"
#include "devices/em373x/UdpConnector.h"
#include "devices/UdpScanner.h"

namespace Orvo {
namespace Em373x {

using ConnectorItem = Em373x::UdpConnector::Attributes::Item;

ReceiverController::ReceiverController()
    : Orvo::ReceiverController(), m_pScanner(new UdpScanner(this)), m_requesterId(GenerateRequesterId())
{
    // The receiver store starts the scanner.
    m_pScanner->Stop();
    Em373x::UdpConnector::InitSharedSocket(thread(), Em373x::DevicePayload::UdpConstants_t::wSharedSocketPort);

    // Queued, so the slot runs from this object's event loop and not inside the scanner's
    // emission, where it could remove or create devices in the middle of a scan step.
    connect(m_pScanner, &Scanner::ConnectorFound, this, &ReceiverController::OnConnectorFound, Qt::QueuedConnection);
    connect(m_pScanner, &Scanner::ValidateConnectors, this, &DeviceController::ValidateDevicesInTurns);
    connect(this, &DeviceController::DeviceRemoved, this, [this](const QString &, const QString &sDeviceId) {
        // This set only holds back repeated warnings. Clearing it lets a connector that is refused
        // again after a removal be logged once more.
        m_refusedConnectorIds.clear();
        TakeRefused(sDeviceId);
    });

    m_pScanner->SetListener(ReceiverDevice::GetUdpListenerMulticastPort(), ReceiverDevice::GetUdpListenerMulticastIp(),
                            ReceiverDevice::GetExpectedUdpListenerMulticastPacketHeader());
    m_pScanner->SetProbePacket(ReceiverDevice::GetUdpProbeIp(), ReceiverDevice::GetUdpProbePort(),
                               ReceiverDevice::GetUdpProbePacket());
    m_pScanner->SetPeriod(ReceiverDevice::GetKeepAlivePeriod());
    m_pScanner->Stop();
}

ReceiverController::~ReceiverController()
{
    // The pool tasks have ended already (Controller<Family>).
    m_pScanner->Stop();
    // Deleted while the members of this class still exist; a QObject parent would delete it only
    // in its own destructor, after they have gone.
    delete m_pScanner;
}

quint32 ReceiverController::GenerateRequesterId()
{
    const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
    // first() must not be called on an empty list. With several interfaces only the first one
    // decides the id.
    if (interfaces.isEmpty())
        return nFallbackRequesterId;
    return RequesterIdFromAddress(Utils::GetLocalIpAddress(interfaces.first()));
}

quint32 ReceiverController::RequesterIdFromAddress(const QHostAddress &address)
{
    bool fIsIpv4 = false;
    // The result is 0 for an address that cannot be converted, but 0 is also a valid IPv4 value,
    // so the flag decides and not the number.
    const quint32 nAddress = address.toIPv4Address(&fIsIpv4);
    return fIsIpv4 ? nAddress : nFallbackRequesterId;
}

QString ReceiverController::GetFamily() const
{
    return ReceiverDevice::Attributes::Item::Family::sEm373xReceiver;
}

void ReceiverController::SetScannerPeriod(unsigned int period)
{
    m_pScanner->SetPeriod(period);
}

void ReceiverController::StartScanner()
{
    m_pScanner->Start();
}

void ReceiverController::StopScanner()
{
    m_pScanner->Stop();
}

QSharedPointer<DeviceAttributes> ReceiverController::GetDefaultAttributesMap() const
{
    return Orvo::ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
}

bool ReceiverController::IsIdTakenByAnother(const QString &sDeviceId, const QString &sConnectorId) const
{
    const Device::Ptr_t pExisting = FindDevice(sDeviceId);
    // A holder with the same connector id is not another one, so a receiver that is merely found
    // again passes.
    return pExisting && pExisting->GetConnectorId() != sConnectorId;
}

// Returns true only when the holder has been removed and the id is free; in every other case the
// caller has to refuse the newcomer.
bool ReceiverController::RemoveStaleHolder(const QString &sDeviceId, const Connector::Ptr_t &pNewcomer)
{
    const Device::Ptr_t pHolder = FindDevice(sDeviceId);
    const auto pHeld = pHolder ? pHolder->GetConnector().dynamicCast<Em373x::UdpConnector>() : nullptr;
    if (!pHeld || !pNewcomer)
        return false;
    // Only the same listen IP with a different destination port counts as the same receiver having
    // moved. Another IP, or the same port, leaves the holder in place.
    if (pHeld->GetValue(ConnectorItem::sListenIp) != pNewcomer->GetValue(ConnectorItem::sListenIp)
        || pHeld->GetValue(ConnectorItem::sDestinationPort) == pNewcomer->GetValue(ConnectorItem::sDestinationPort))
        return false;
    const qint64 nSilentMs = pHeld->MsSinceOwnPortHeard();
    // A holder is kept only while its silence is from 0 to just below the limit. A negative value,
    // or silence of exactly the limit, lets it be removed.
    if (nSilentMs >= 0 && nSilentMs < s_nStaleHolderMs)
        return false;
    Utils::LogInfo({QStringLiteral("Sennheiser EM373x Receiver answers on another port now"), sDeviceId,
                    pHolder->GetConnectorId(), pNewcomer->GetId()});
    RemoveKnownDevice(sDeviceId);
    // Looks the id up again instead of assuming success: while the old device is still listed, the
    // newcomer must not go on.
    return !FindDevice(sDeviceId);
}

void ReceiverController::Refuse(const QString &sDeviceId, const Connector::Ptr_t &pConnector)
{
    const QString sConnectorId = pConnector->GetId();
    // Stored before the early return, so the latest connector replaces an earlier one for this id
    // even when no warning is due. Ten refusals of one connector store it ten times and warn once.
    m_refusedByDeviceId.insert(sDeviceId, pConnector);
    if (m_refusedConnectorIds.contains(sConnectorId))
        return;
    m_refusedConnectorIds.insert(sConnectorId);
    Utils::LogWarning({QStringLiteral("Sennheiser EM373x Receiver refused: its device id is already in use"), sDeviceId,
                       sConnectorId});
}

void ReceiverController::TakeRefused(const QString &sDeviceId)
{
    // take() removes the entry before the checks, so a remembered connector gets one attempt; if
    // it fails them, it has to be found again.
    const Connector::Ptr_t pRefused = m_refusedByDeviceId.take(sDeviceId);
    if (!pRefused || Utils::GetAboutToQuitFlag() || IsIdTakenByAnother(sDeviceId, pRefused->GetId()))
        return;
    // Calls the base version directly, since the stored connector has already been built for a
    // receiver and the id has just been checked.
    DeviceController::OnConnectorFound(pRefused, {});
}

void ReceiverController::OnConnectorFound(const Connector::Ptr_t &pConnector,
                                          const ExternalDevicePayload::Ptr_t &pPayload)
{
    const Connector::Ptr_t pReceiverConnector = ReceiverDevice::BuildUdpConnectorFromScanner(pConnector, pPayload);
    if (!pReceiverConnector)
        return;
    const QString sDeviceId = pReceiverConnector->GetValue(ConnectorItem::sDeviceId).toString();
    const QString sConnectorId = pReceiverConnector->GetId();
    // The order of the operands matters: RemoveStaleHolder can remove a device, so it may run only
    // once the id is known to be held by another connector.
    if (IsIdTakenByAnother(sDeviceId, sConnectorId) && !RemoveStaleHolder(sDeviceId, pReceiverConnector)) {
        Refuse(sDeviceId, pReceiverConnector);
        return;
    }
    DeviceController::OnConnectorFound(pReceiverConnector, pPayload);
}

// Repeats the check of OnConnectorFound, because another device may have taken the id while this
// one was initialising. A null device goes straight to the base.
void ReceiverController::OnDeviceInitialized(const Device::Ptr_t &pDevice)
{
    // While quitting the base drops every device that finishes its initialisation.
    if (pDevice && !Utils::GetAboutToQuitFlag() && IsIdTakenByAnother(pDevice->GetId(), pDevice->GetConnectorId())
        && !RemoveStaleHolder(pDevice->GetId(), pDevice->GetConnector())) {
        // A copy of its connector's attributes, unregistered, for a later creation.
        Refuse(pDevice->GetId(), QSharedPointer<Em373x::UdpConnector>::create(pDevice->GetConnector()));
        // Closed only after the copy for Refuse has been made from its connector.
        pDevice->Close();
        // Forgotten, so that the receiver is taken once the device now holding the id has gone.
        DeviceController::OnDeviceInitializationFailure(pDevice);
        return;
    }
    DeviceController::OnDeviceInitialized(pDevice);
}

void ReceiverController::CreateDevice(const Connector::Ptr_t &pConnector)
{
    const auto pReceiverConnector = pConnector.dynamicCast<Em373x::UdpConnector>();
    if (!pReceiverConnector)
        return;
    // All devices created by this controller share the one requester id worked out in its
    // constructor.
    const Device::Ptr_t pDevice(new ReceiverDevice(pReceiverConnector, m_requesterId));
    InitializeDevice(pDevice);
}

void ReceiverController::HandOverToControllerThread(const Device::Ptr_t &pDevice)
{
    // The local variable keeps the lock until the function returns, so it covers the whole
    // handover; calling the getter without keeping its result would give the lock up before the
    // next line.
    const UdpConnector::ConnectorMapLock_t pLock = UdpConnector::GetConnectorMapLock();
    DeviceController::HandOverToControllerThread(pDevice);
}

} // namespace Em373x
} // namespace Orvo
