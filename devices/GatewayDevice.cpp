/*
 * Builds the attribute tree that a gateway starts with and hands it to the Device base. Properties
 * come first, then the parts of the two version items, then configs and commands.
 */
#include "devices/GatewayDevice.h"

namespace Orvo {

// The tree is made before the base class exists, which works because GetDefaultAttributesMap is
// static and touches no member.
GatewayDevice::GatewayDevice(const QString &family, const QString &id) : Device(GetDefaultAttributesMap(family), id) {}

QSharedPointer<DeviceAttributes> GatewayDevice::GetDefaultAttributesMap(const QString &family)
{
    using Item = Attributes::Item;
    using Value = AttributeItem::ValueType_e;

    auto pAttributes = QSharedPointer<DeviceAttributes>::create(family);
    DeviceAttributes &tree = *pAttributes;

    tree.AddProperty(Item::sSerialNumber, Value::String);
    tree.AddProperty(Item::sHasTerminalMode, Value::Boolean);
    tree.AddProperty(Item::sFirmwareVersion, Value::String);
    tree.AddProperty(Item::sBootloaderVersion, Value::String);
    tree.AddProperty(Item::sConnectorProtocol, Value::String);
    tree.AddProperty(Item::sEthIpAddress, Value::String);
    tree.AddProperty(Item::sEthMacAddress, Value::String);
    tree.AddProperty(Item::sEthGatewayIp, Value::String);
    tree.AddProperty(Item::sEthSubnetMask, Value::String);
    tree.AddProperty(Item::sSerialPort, Value::UnsignedInteger);
    tree.AddProperty(Item::sBroadcastStopSupport, Value::Boolean);

    // These parts hang under the two version properties added above, so the loop has to follow
    // them. Each version gets three numbers, six sub-items in all.
    for (const QString &sVersionItem : {Item::sFirmwareVersion, Item::sBootloaderVersion}) {
        tree.AddSubItem(sVersionItem, Item::SubItem::sMajor, Value::UnsignedInteger);
        tree.AddSubItem(sVersionItem, Item::SubItem::sMinor, Value::UnsignedInteger);
        tree.AddSubItem(sVersionItem, Item::SubItem::sRevision, Value::UnsignedInteger);
    }

    tree.AddConfig(Item::sName, Value::String);
    tree.AddConfig(Item::sRfChannel, Value::UnsignedInteger);
    tree.AddConfig(Item::sRfPower, Value::UnsignedInteger);
    tree.AddConfig(Item::sRetryCount, Value::UnsignedInteger);
    tree.AddConfig(Item::sRetryInterval, Value::UnsignedInteger);
    // Declared as a number although its key reads like a switch; sBacklightEnable below is the
    // Boolean one.
    tree.AddConfig(Item::sEthDisconnectOnIdle, Value::UnsignedInteger);
    tree.AddConfig(Item::sEthIdleDisconnectTime, Value::UnsignedInteger);
    tree.AddConfig(Item::sVisibleTxrExpireTime, Value::UnsignedInteger);
    tree.AddConfig(Item::sBacklightEnable, Value::Boolean);

    // Commands are declared by key alone, without a value type.
    tree.AddCommand(Item::sCmdReboot);
    tree.AddCommand(Item::sCmdNetworkSettings);
    return pAttributes;
}

} // namespace Orvo
