/*
 * Finds Zelt gateways over USB and UDP and creates a device for each kind of connection. Both
 * scanners report to OnConnectorFound, which replaces the scanner's connector with one of the
 * gateway's own kind before the base controller handles it. CreateDevice then chooses by protocol
 * between a USB and a TCP device, so a gateway discovered over UDP is driven over TCP. USB devices
 * that fail to initialize and are no gateways end up as generic devices.
 */
#include "devices/zelt/GatewayController.h"

#include "core/Utils.h"
#include "devices/GenericDevice.h"
#include "devices/ReadPacer.h"
#include "devices/UdpConnector.h"
#include "devices/UdpScanner.h"
#include "devices/UsbScanner.h"
#include "devices/zelt/TcpGatewayDevice.h"
#include "devices/zelt/UsbGatewayDevice.h"

namespace Orvo {
namespace Zelt {

namespace {

using UsbItem = Orvo::UsbConnector::Attributes::Item;

const QString &UdpProtocol()
{
    return Orvo::UdpConnector::Attributes::Item::Protocol::sUdp;
}

} // namespace

GatewayController::GatewayController()
    : m_pUsbScanner(new UsbScanner(this)),
      m_pUdpScanner(new UdpScanner(this)),
      m_pReadTick(std::make_shared<ReadPacer>())
{
    // Queued, so that a find is handled from the controller's event loop after the scanner's emit
    // has returned, even when both share a thread.
    connect(m_pUsbScanner, &Scanner::ConnectorFound, this, &GatewayController::OnConnectorFound, Qt::QueuedConnection);
    connect(m_pUdpScanner, &Scanner::ConnectorFound, this, &GatewayController::OnConnectorFound, Qt::QueuedConnection);
    // The keep-alive pass of every gateway, USB ones included, runs at the UDP scanner's period.
    connect(m_pUdpScanner, &Scanner::ValidateConnectors, this, &DeviceController::ValidateDevicesInTurns);

    m_pUdpScanner->SetListener(TcpGatewayDevice::GetUdpListenerPort());
    m_pUdpScanner->SetProbePacket(TcpGatewayDevice::GetUdpProbeIp(), TcpGatewayDevice::GetUdpProbePort(),
                                  TcpGatewayDevice::GetUdpProbePacket());
}

GatewayController::~GatewayController()
{
    // Stopped in the destructor body, while the members and the base class the scanners report to
    // still exist.
    m_pUsbScanner->Stop();
    m_pUdpScanner->Stop();
}

QString GatewayController::GetFamily() const
{
    return GatewayDevice::Attributes::Item::Family::sZeltGateway;
}

// The UDP period also sets the pace of the keep-alive pass, so a change here affects gateways
// already connected.
void GatewayController::SetScannerPeriod(unsigned int period)
{
    m_pUdpScanner->SetPeriod(period);
    m_pUsbScanner->SetPeriod(period);
}

void GatewayController::StartScanner()
{
    m_pUdpScanner->Start();
    m_pUsbScanner->Start();
}

void GatewayController::StopScanner()
{
    m_pUdpScanner->Stop();
    m_pUsbScanner->Stop();
}

QSharedPointer<DeviceAttributes> GatewayController::GetDefaultAttributesMap() const
{
    return Orvo::GatewayDevice::GetDefaultAttributesMap(QString());
}

// A UDP find may yield null and is then dropped. Connectors of any protocol other than UDP and USB
// go on to the base unchanged.
void GatewayController::OnConnectorFound(const Connector::Ptr_t &pConnector,
                                         const ExternalDevicePayload::Ptr_t &pPayload)
{
    if (!pConnector)
        return;
    Connector::Ptr_t pGatewayConnector = pConnector;
    const QString sProtocol = pConnector->GetProtocol();
    if (sProtocol == UdpProtocol())
        pGatewayConnector = TcpGatewayDevice::BuildTcpConnectorFromScanner(pConnector, pPayload);
    else if (sProtocol == UsbItem::Protocol::sUsb)
        pGatewayConnector = QSharedPointer<UsbConnector>::create(pConnector);
    // A datagram that is not a gateway's configuration reply names no gateway.
    if (pGatewayConnector)
        DeviceController::OnConnectorFound(pGatewayConnector, pPayload);
}

// The protocol text selects the branch and the cast confirms the class. If they disagree, or the
// connector is null, only the log line below is reached and no device is created.
void GatewayController::CreateDevice(const Connector::Ptr_t &pConnector)
{
    const QString sProtocol = pConnector ? pConnector->GetProtocol() : QString();
    if (sProtocol == UsbItem::Protocol::sUsb) {
        if (const auto pUsbConnector = qSharedPointerDynamicCast<UsbConnector>(pConnector)) {
            CreateUsbDevice(pUsbConnector);
            return;
        }
    } else if (sProtocol == TcpSocketConnector::Attributes::Item::Protocol::sTcp) {
        if (const auto pTcpConnector = qSharedPointerDynamicCast<TcpSocketConnector>(pConnector)) {
            CreateTcpDevice(pTcpConnector);
            return;
        }
    }
    Utils::LogDebug({QStringLiteral("Unknown connector type at ZELT Gateway device creation"), sProtocol});
}

void GatewayController::CreateUsbDevice(const QSharedPointer<UsbConnector> &pConnector)
{
    InitializeDevice(Device::Ptr_t(new UsbGatewayDevice(pConnector)));
}

void GatewayController::CreateTcpDevice(const QSharedPointer<TcpSocketConnector> &pConnector)
{
    // Every TCP gateway is given the same ReadPacer; USB gateways get none.
    InitializeDevice(Device::Ptr_t(new TcpGatewayDevice(pConnector, m_pReadTick)));
}

void GatewayController::OnDeviceInitializationFailure(const Device::Ptr_t &pDevice)
{
    // The description separates a real gateway that failed, which gets the base handling, from a
    // foreign device on a serial port.
    if (pDevice && pDevice->GetConnectorProtocol() == UsbItem::Protocol::sUsb
        && pDevice->GetConnectorValue(UsbItem::sDescription).toString() != GatewayDevice::GetExpectedUsbDescription()) {
        // Some other serial device: kept as a generic device, so that its port is not probed again.
        const Device::Ptr_t pGeneric(new GenericDevice(pDevice->GetConnectorId()));
        Utils::LogDebug({QStringLiteral("Generic USB device initialized"), pGeneric->GetId()});
        // Announced as initialized although the gateway attempt failed; the return keeps the base
        // from treating the same connector as a failure.
        emit DeviceInitialized(pGeneric);
        return;
    }
    DeviceController::OnDeviceInitializationFailure(pDevice);
}

} // namespace Zelt
} // namespace Orvo
