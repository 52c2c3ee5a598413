/*
 * Adds the network and firmware properties that a gateway's discovery reply fills in to the
 * general TCP socket connector when it is made from an id; the converting constructor adds none
 * itself.
 */
#include "devices/zelt/TcpSocketConnector.h"

namespace Orvo {
namespace Zelt {

TcpSocketConnector::TcpSocketConnector(const QString &sId) : Orvo::TcpSocketConnector(sId)
{
    // The base constructor has run by now, so its attribute set is there to extend.
    TcpSocketConnector::BuildDefaultAttributes();
}

TcpSocketConnector::TcpSocketConnector(const Connector::Ptr_t &pOther) : Orvo::TcpSocketConnector(pOther) {}

TcpSocketConnector::~TcpSocketConnector() = default;

void TcpSocketConnector::BuildDefaultAttributes() const
{
    using Item = Attributes::Item;
    m_pAttributes->AddProperty(Item::sMacAddress, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sSubnetMask, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sGatewayAddress, AttributeItem::String);
    // Kept as three separate numbers, which the gateway device copies one by one into its firmware
    // version attribute.
    m_pAttributes->AddProperty(Item::sFirmwareVersionMajor, AttributeItem::UnsignedInteger);
    m_pAttributes->AddProperty(Item::sFirmwareVersionMinor, AttributeItem::UnsignedInteger);
    m_pAttributes->AddProperty(Item::sFirmwareVersionRevision, AttributeItem::UnsignedInteger);
}

} // namespace Zelt
} // namespace Orvo
