/*
 * Turns the heartbeats that the scanner reports into receivers and spaces out the attempts for
 * those that fail to load. OnConnectorFound drops foreign, known and backing-off announcers and
 * hands the others to the base with a priority. The two load-result slots maintain m_failures,
 * which OnConnectorFound looks up by connector id, so both sides must see the same id for one
 * receiver. Each slot updates the record before it calls the base.
 */
#include "devices/ascii/AsciiReceiverController.h"

#include "core/Utils.h"
#include "devices/ascii/AsciiProtocol.h"
#include "devices/ascii/AsciiReceiverDevice.h"
#include "devices/ReceiverDevice.h"
#include "devices/UdpConnector.h"

#include <algorithm>
#include <limits>

namespace Orvo {
namespace Rezize {

AsciiReceiverController::AsciiReceiverController() : m_scanner(this)
{
    // Queued, so that a device is added from the event loop and not inside the scanner's own
    // emission.
    connect(&m_scanner, &Scanner::ConnectorFound, this, &AsciiReceiverController::OnConnectorFound,
            Qt::QueuedConnection);
    connect(&m_scanner, &Scanner::ValidateConnectors, this, &DeviceController::ValidateDevicesInTurns);
    m_scanner.SetListener(AsciiProtocol::s_nMulticastPort, AsciiProtocol::s_sMulticastGroup);
}

AsciiReceiverController::~AsciiReceiverController()
{
    // m_failures is declared after m_scanner and so is destroyed before it; stopping here ends the
    // scan while both still exist.
    m_scanner.Stop();
}

void AsciiReceiverController::SetScannerPeriod(unsigned int period)
{
    m_scanner.SetPeriod(period);
}

void AsciiReceiverController::StartScanner()
{
    m_scanner.Start();
}

void AsciiReceiverController::StopScanner()
{
    m_scanner.Stop();
}

void AsciiReceiverController::RequestSendDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    if (!pPayload) {
        Utils::LogWarning({QStringLiteral("Ignoring an empty device payload"), GetFamily()});
        return;
    }
    if (pPayload->destinationIds.isEmpty()) {
        Utils::LogWarning(
            {QStringLiteral("Ignoring a device payload without destination"), GetFamily(), pPayload->sourceId});
        return;
    }
    DeviceController::RequestSendDevicePayload(pPayload);
}

QSharedPointer<DeviceAttributes> AsciiReceiverController::GetDefaultAttributesMap() const
{
    return Orvo::ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
}

void AsciiReceiverController::OnConnectorFound(const Connector::Ptr_t &pConnector,
                                               const ExternalDevicePayload::Ptr_t &pPayload)
{
    Connector::Ptr_t pFound = pConnector;
    if (pFound && pFound->GetProtocol() == UdpConnector::Attributes::Item::Protocol::sUdp) {
        pFound = BuildTcpConnector(pFound, pPayload);
        // Datagrams of other devices on the group, and heartbeats of other families, end here.
        if (!pFound)
            return;
    }
    if (!pFound || IsConnectorKnown(pFound))
        return;
    // First attempts get 1, 2, 3 and so on; a retry leaves the counter alone, and at the largest
    // int it stays put instead of overflowing.
    int nPriority = m_nNextPriority;
    if (const auto it = m_failures.constFind(pFound->GetId()); it != m_failures.constEnd()) {
        // Its back-off is not over yet: this heartbeat is not followed.
        if (!it->retryAt.hasExpired())
            return;
        nPriority = 0;
    } else if (m_nNextPriority < std::numeric_limits<int>::max()) {
        ++m_nNextPriority;
    }
    AddNewDevice(pFound, nPriority);
}

void AsciiReceiverController::OnDeviceInitialized(const Device::Ptr_t &pDevice)
{
    if (pDevice)
        m_failures.remove(pDevice->GetConnectorId());
    DeviceController::OnDeviceInitialized(pDevice);
}

void AsciiReceiverController::OnDeviceInitializationFailure(const Device::Ptr_t &pDevice)
{
    if (pDevice) {
        if (m_failures.size() >= s_nMaxFailures) {
            m_failures.removeIf([](const QHash<QString, Failure_t>::iterator it) { return it->retryAt.hasExpired(); });
        }
        // A first failure creates the record with a count of 0; the cap of 31 keeps the count from
        // overflowing.
        Failure_t &failure = m_failures[pDevice->GetConnectorId()];
        failure.nFailures = std::min(failure.nFailures + 1, 31);
        const auto pReceiver = pDevice.dynamicCast<AsciiReceiverDevice>();
        const qint64 nLongestMs =
            pReceiver && pReceiver->HasAnswered() ? s_nLongestAnsweringRetryMs : s_nLongestRetryMs;
        // The third failure in a row gives 1000 << 2 = 4000 ms, the seventh reaches 64000 ms and
        // stays there. After a load with answers the second failure already meets the 2000 ms
        // limit.
        const qint64 nBackOffMs =
            std::min<qint64>(qint64(s_nFirstRetryMs) << std::min(failure.nFailures - 1, 16), nLongestMs);
        failure.retryAt = QDeadlineTimer(nBackOffMs);
        Utils::LogDebug({QStringLiteral("Receiver failed to load, next attempt not before"),
                         QStringLiteral("%1 ms").arg(nBackOffMs), GetFamily(), pDevice->GetConnectorId()});
    }
    DeviceController::OnDeviceInitializationFailure(pDevice);
}

} // namespace Rezize
} // namespace Orvo
