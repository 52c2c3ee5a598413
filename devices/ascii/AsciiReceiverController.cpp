#include "devices/ascii/AsciiReceiverController.h"

#include "core/Utils.h"
#include "devices/ascii/AsciiProtocol.h"
#include "devices/ReceiverDevice.h"
#include "devices/UdpConnector.h"

namespace Orvo {
namespace Rezize {

AsciiReceiverController::AsciiReceiverController() : m_scanner(this)
{
    connect(&m_scanner, &Scanner::ConnectorFound, this, &AsciiReceiverController::OnConnectorFound,
            Qt::QueuedConnection);
    connect(&m_scanner, &Scanner::ValidateConnectors, this, &DeviceController::ValidateDevices);
    m_scanner.SetListener(AsciiProtocol::s_nMulticastPort, AsciiProtocol::s_sMulticastGroup);
}

AsciiReceiverController::~AsciiReceiverController()
{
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
    DeviceController::OnConnectorFound(pFound, pPayload);
}

} // namespace Rezize
} // namespace Orvo
