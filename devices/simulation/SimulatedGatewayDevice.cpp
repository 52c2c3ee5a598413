/*
 * Builds the attribute tree of a simulated gateway: the schema of GatewayDevice for the family,
 * extended by three properties and four config items.
 */
#include "devices/simulation/SimulatedGatewayDevice.h"

#include "devices/GatewayDevice.h"

namespace Orvo {

// The tree is built before the base class exists, which works because GetDefaultAttributesMap is
// static.
SimulatedGatewayDevice::SimulatedGatewayDevice(const QString &family, const QString &id)
    : SimulatedDevice(GetDefaultAttributesMap(family), id)
{}

SimulatedGatewayDevice::~SimulatedGatewayDevice() = default;

QSharedPointer<DeviceAttributes> SimulatedGatewayDevice::GetDefaultAttributesMap(const QString &family)
{
    const QSharedPointer<DeviceAttributes> pAttributes = GatewayDevice::GetDefaultAttributesMap(family);
    using Item = Attributes::Item;
    // Item is the struct nested in this class, so these keys are the simulator's own.
    pAttributes->AddProperty(Item::sProductId, AttributeItem::UnsignedInteger);
    pAttributes->AddProperty(Item::sModelName, AttributeItem::String);
    pAttributes->AddProperty(Item::sHardwareVersion, AttributeItem::UnsignedInteger);
    pAttributes->AddConfig(Item::sTxMessagesInQueue, AttributeItem::UnsignedInteger);
    pAttributes->AddConfig(Item::sVisibleTransmitters, AttributeItem::UnsignedInteger);
    pAttributes->AddConfig(Item::sEthDnsIp, AttributeItem::String);
    pAttributes->AddConfig(Item::sEthUseDhcp, AttributeItem::Boolean);
    return pAttributes;
}

} // namespace Orvo
