/*
 * Adds MAC address, subnet mask and gateway address as text properties to the general TCP server
 * connector when it is made from an id; the converting constructor adds none itself.
 */
#include "devices/zelt/TcpServerConnector.h"

namespace Orvo {
namespace Zelt {

TcpServerConnector::TcpServerConnector(const QString &sId) : Orvo::TcpServerConnector(sId)
{
    // Named with its class because virtual dispatch does not reach further derived classes during
    // construction.
    TcpServerConnector::BuildDefaultAttributes();
}

TcpServerConnector::TcpServerConnector(const Connector::Ptr_t &pOther) : Orvo::TcpServerConnector(pOther) {}

TcpServerConnector::~TcpServerConnector() = default;

void TcpServerConnector::BuildDefaultAttributes() const
{
    using Item = Attributes::Item;
    m_pAttributes->AddProperty(Item::sMacAddress, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sSubnetMask, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sGatewayAddress, AttributeItem::String);
}

} // namespace Zelt
} // namespace Orvo
