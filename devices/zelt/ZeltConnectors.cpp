/*
 * Adds the Ethernet gateway's settings to the generic TCP connectors and leaves the UDP and USB
 * kinds as their bases made them. Construction from an id runs the base constructor first and then
 * appends the extra properties; conversion from another connector goes to the base alone.
 */
#include "devices/zelt/ZeltConnectors.h"

namespace Orvo {
namespace Zelt {

// ---- TCP server ----

TcpServerConnector::TcpServerConnector(const QString &sId) : Orvo::TcpServerConnector(sId)
{
    // A virtual call made by the base constructor cannot reach this override, so the added items
    // need this call of their own. The class name in front fixes which version runs.
    TcpServerConnector::BuildDefaultAttributes();
}

TcpServerConnector::TcpServerConnector(const Connector::Ptr_t &pOther) : Orvo::TcpServerConnector(pOther) {}

TcpServerConnector::~TcpServerConnector() = default;

// Adds only the extra items and does not call the base version, so it relies on the base
// constructor having filled the tree. It can be const because it changes the tree behind the
// pointer, not the pointer.
void TcpServerConnector::BuildDefaultAttributes() const
{
    using Item = Attributes::Item;
    m_pAttributes->AddProperty(Item::sMacAddress, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sSubnetMask, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sGatewayAddress, AttributeItem::String);
}

// ---- TCP socket ----

TcpSocketConnector::TcpSocketConnector(const QString &sId) : Orvo::TcpSocketConnector(sId)
{
    TcpSocketConnector::BuildDefaultAttributes();
}

TcpSocketConnector::TcpSocketConnector(const Connector::Ptr_t &pOther) : Orvo::TcpSocketConnector(pOther) {}

TcpSocketConnector::~TcpSocketConnector() = default;

void TcpSocketConnector::BuildDefaultAttributes() const
{
    using Item = Attributes::Item;
    // The same three texts as the server, followed by the version numbers, which are unsigned
    // integers and not texts.
    m_pAttributes->AddProperty(Item::sMacAddress, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sSubnetMask, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sGatewayAddress, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sFirmwareVersionMajor, AttributeItem::UnsignedInteger);
    m_pAttributes->AddProperty(Item::sFirmwareVersionMinor, AttributeItem::UnsignedInteger);
    m_pAttributes->AddProperty(Item::sFirmwareVersionRevision, AttributeItem::UnsignedInteger);
}

// ---- UDP ----

UdpConnector::UdpConnector(const QString &sId) : Orvo::UdpConnector(sId) {}

UdpConnector::UdpConnector(const Connector::Ptr_t &pOther) : Orvo::UdpConnector(pOther) {}

// The reception choice goes to the base unchanged; being protected, it is open only to derived
// classes.
UdpConnector::UdpConnector(const QString &sId, Reception reception) : Orvo::UdpConnector(sId, reception) {}

UdpConnector::UdpConnector(const Connector::Ptr_t &pOther, Reception reception) : Orvo::UdpConnector(pOther, reception)
{}

UdpConnector::~UdpConnector() = default;

// ---- USB ----

UsbConnector::UsbConnector(const QString &sId) : Orvo::UsbConnector(sId) {}

UsbConnector::UsbConnector(const Connector::Ptr_t &pOther) : Orvo::UsbConnector(pOther) {}

UsbConnector::~UsbConnector() = default;

} // namespace Zelt
} // namespace Orvo
