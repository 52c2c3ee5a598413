/*
 * Supplies the serial-port side of a gateway device: how packets are written, when data is read,
 * and which attributes come from the port. The shared gateway logic lives in the base class, and
 * the overrides here mostly pass on to it or to m_pConnector. The operation mode held by the base
 * decides the line speed, which is applied again ahead of every transfer.
 */
#include "devices/zelt/UsbGatewayDevice.h"

#include "core/Utils.h"

namespace Orvo {
namespace Zelt {

using namespace GatewayDevicePayload;
using Item = GatewayDevice::Attributes::Item;
using ConnectorItem = UsbConnector::Attributes::Item;

// The base is built before m_pConnector exists, so its id comes from the parameter.
// AttachConnector has to wait for the constructor body for the same reason.
UsbGatewayDevice::UsbGatewayDevice(const QSharedPointer<UsbConnector> &pConnector)
    : GatewayDevice(pConnector ? pConnector->GetId() : QString()),
      m_pConnector(QSharedPointer<UsbConnector>::create(pConnector.staticCast<Connector>()))
{
    AttachConnector();
    SetTerminalCapability(true);
}

UsbGatewayDevice::~UsbGatewayDevice()
{
    // GetConnector hands out shared pointers, so the connector may outlive this device.
    // Disconnecting here stops its signals before the members of this class are gone.
    QObject::disconnect(m_pConnector.data(), nullptr, this, nullptr);
}

bool UsbGatewayDevice::Init()
{
    return InitConnectorAndGateway();
}

bool UsbGatewayDevice::IsConnected()
{
    return m_pConnector->IsConnected();
}

void UsbGatewayDevice::Close()
{
    DetachAndCloseConnector();
}

Connector::Ptr_t UsbGatewayDevice::GetConnector() const
{
    return m_pConnector;
}

void UsbGatewayDevice::SetOperationModeBaudRate()
{
    // Reads and writes both pass through here, so a mode change needs no extra call: after a
    // switch from Application to ProbingBootloader, the next packet already goes out at 38400.
    switch (GetOperationMode()) {
    case Terminal:
    case Application:
    case ProbingApplication:
    case ProbingTerminal: m_pConnector->SetBaudRate(nApplicationBaudRate); break;
    case Bootloader:
    case ProbingBootloader: m_pConnector->SetBaudRate(nBootloaderBaudRate); break;
    default: Utils::LogWarning({QStringLiteral("Failed to set baud rate - unknown operation mode"), GetId()}); break;
    }
}

void UsbGatewayDevice::WritePacket(const QByteArray &packet)
{
    SetOperationModeBaudRate();
    // A failed write is only logged; the caller gets no result and the packet is not sent again
    // here.
    if (!m_pConnector->Write(packet))
        Utils::LogWarning({QStringLiteral("Failed to write data to ZELT USB Gateway"), GetId()});
}

void UsbGatewayDevice::OnIncomingData()
{
    // The line speed is set before the buffer's lock is taken.
    SetOperationModeBaudRate();
    ReadConnector(QStringLiteral("Failed to read data from ZELT USB Gateway"));
}

void UsbGatewayDevice::SendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    Q_UNUSED(itemViewList)
    Utils::LogDebug({QStringLiteral("Unknown USB Gateway command")});
}

void UsbGatewayDevice::LoadBootloaderModeAttributes()
{
    // A gateway in bootloader mode is known by its USB serial number.
    const QString sSerial = m_pConnector->GetValue(ConnectorItem::sSerialNumber).toString();
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // The serial number becomes the id of the attribute tree as well as one of its values.
    pTree->SetId(sSerial);
    pTree->SetValues({{Item::sSerialNumber, sSerial}, {Item::sConnectorProtocol, m_pConnector->GetProtocol()}});
}

void UsbGatewayDevice::LoadAttributesFromConnector()
{
    GetAttributes()->SetValues({{Item::sConnectorProtocol, m_pConnector->GetProtocol()},
                                {Item::sSerialPort, m_pConnector->GetValue(ConnectorItem::sPort)}});
}

} // namespace Zelt
} // namespace Orvo
