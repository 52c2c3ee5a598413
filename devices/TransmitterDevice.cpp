/*
 * Builds the attribute tree that a transmitter device starts with and hands it to the Device base.
 * The constructor calls the static builder, which creates a tree for the family, registers
 * properties, version parts, configs, statuses, one command and one map list, and returns the tree
 * by shared pointer. Only names and value types are declared here; no values are passed. The
 * builder keeps nothing between calls, so two devices of the same family start with separate
 * trees.
 */
#include "devices/TransmitterDevice.h"

namespace Orvo {

// The tree is built while the base does not exist yet, which works because the builder is static
// and touches no member. The id goes to Device alone; at this point nothing in the tree tells two
// devices of a family apart.
TransmitterDevice::TransmitterDevice(const QString &family, const QString &id)
    : Device(GetDefaultAttributesMap(family), id)
{}

// The family is passed to the tree and decides nothing else: the same items are registered for
// each family, so a line added here reaches all of their devices.
QSharedPointer<DeviceAttributes> TransmitterDevice::GetDefaultAttributesMap(const QString &family)
{
    using Item = Attributes::Item;
    using Value = AttributeItem::ValueType_e;

    // The shared pointer owns the tree until it is returned; the reference below is a shorthand
    // that is valid only while that pointer holds it.
    auto pAttributes = QSharedPointer<DeviceAttributes>::create(family);
    DeviceAttributes &tree = *pAttributes;

    // Similar names can have different types: sLedEnable below is an UnsignedInteger, while
    // sHeartbeatLedEnabled is a Boolean. Check the type registered here before adding code that
    // writes an item.
    tree.AddProperty(Item::sIsSecured, Value::Boolean);
    tree.AddProperty(Item::sProductId, Value::UnsignedInteger);
    tree.AddProperty(Item::sHardwareFeatures, Value::UnsignedInteger);
    tree.AddProperty(Item::sRfModemPowerInner, Value::UnsignedInteger);
    tree.AddProperty(Item::sRfModemPowerOuter, Value::UnsignedInteger);
    tree.AddProperty(Item::sLedEnable, Value::UnsignedInteger);
    tree.AddProperty(Item::sFrequencyMin, Value::UnsignedInteger);
    tree.AddProperty(Item::sFrequencyMax, Value::UnsignedInteger);
    tree.AddProperty(Item::sFrequencyStep, Value::UnsignedInteger);
    // All five level items are registered whatever value the count later holds, so the presence of
    // an item does not show that its level is in use.
    tree.AddProperty(Item::sPaPowerCount, Value::UnsignedInteger);
    tree.AddProperty(Item::sPaPowerLevel1, Value::UnsignedInteger);
    tree.AddProperty(Item::sPaPowerLevel2, Value::UnsignedInteger);
    tree.AddProperty(Item::sPaPowerLevel3, Value::UnsignedInteger);
    tree.AddProperty(Item::sPaPowerLevel4, Value::UnsignedInteger);
    tree.AddProperty(Item::sPaPowerLevel5, Value::UnsignedInteger);
    tree.AddProperty(Item::sCompandingTableAvailable, Value::UnsignedInteger);
    tree.AddProperty(Item::sBatteryDesignedCapacity, Value::UnsignedInteger);
    tree.AddProperty(Item::sUiType, Value::UnsignedInteger);
    tree.AddProperty(Item::sFirmwareVersion, Value::String);
    tree.AddProperty(Item::sFirmwareSideVersion, Value::String);
    tree.AddProperty(Item::sHardwareVersion, Value::String);
    tree.AddProperty(Item::sLowFreqRolloffAvailable, Value::UnsignedInteger);
    tree.AddProperty(Item::sStatLedBrightnessSupported, Value::Boolean);
    tree.AddProperty(Item::sAudioLedsSupported, Value::Boolean);
    tree.AddProperty(Item::sRezizeGatewayId, Value::String);
    tree.AddProperty(Item::sRezizeGatewayName, Value::String);
    tree.AddProperty(Item::sTxChannelNo, Value::UnsignedInteger);
    tree.AddProperty(Item::sTxSlotNo, Value::UnsignedInteger);
    tree.AddProperty(Item::sTxTransmissionMode, Value::String);
    tree.AddProperty(Item::sModel, Value::String);
    tree.AddProperty(Item::sBatteryType, Value::String);

    // Adds 2 x 3 = 6 numeric sub-items, such as "major" under "firmwareVersion", once both parents
    // are registered above. sFirmwareSideVersion is not in the list and has its string alone.
    for (const QString &sVersionItem : {Item::sFirmwareVersion, Item::sHardwareVersion}) {
        tree.AddSubItem(sVersionItem, Item::SubItem::sMajor, Value::UnsignedInteger);
        tree.AddSubItem(sVersionItem, Item::SubItem::sMinor, Value::UnsignedInteger);
        tree.AddSubItem(sVersionItem, Item::SubItem::sRevision, Value::UnsignedInteger);
    }

    // Configs start here. sPaPowerSelected is registered as a config, while the similarly named
    // sPaPowerLevelSelected is a status further down; they are two items with two keys.
    tree.AddConfig(Item::sName, Value::String);
    tree.AddConfig(Item::sFrequency, Value::UnsignedInteger);
    tree.AddConfig(Item::sSleepWakeInterval, Value::UnsignedInteger);
    tree.AddConfig(Item::sSleepWakeDuration, Value::UnsignedInteger);
    tree.AddConfig(Item::sPaPowerSelected, Value::UnsignedInteger);
    tree.AddConfig(Item::sRfModemChannel, Value::UnsignedInteger);
    // Signed, as is sInputPad below, so that a negative setting can be held; the other numeric
    // configs are unsigned.
    tree.AddConfig(Item::sAudioMicGain, Value::SignedInteger);
    tree.AddConfig(Item::sPowerMode, Value::UnsignedInteger);
    tree.AddConfig(Item::sMuteMode, Value::UnsignedInteger);
    tree.AddConfig(Item::sGroupMask, Value::UnsignedInteger);
    tree.AddConfig(Item::sLinkId, Value::UnsignedInteger);
    tree.AddConfig(Item::sDebugFunction, Value::UnsignedInteger);
    tree.AddConfig(Item::sCompandingTableSelected, Value::UnsignedInteger);
    tree.AddConfig(Item::sLowFreqRolloffSelected, Value::UnsignedInteger);
    tree.AddConfig(Item::sOnOffButtonMode, Value::UnsignedInteger);
    tree.AddConfig(Item::sHeartbeatLedEnabled, Value::Boolean);
    tree.AddConfig(Item::sStatLedBrightness, Value::UnsignedInteger);
    tree.AddConfig(Item::sAudioLedsMode, Value::UnsignedInteger);
    tree.AddConfig(Item::sAuxButtonMode, Value::UnsignedInteger);
    tree.AddConfig(Item::sPolarity, Value::String);
    tree.AddConfig(Item::sInputPad, Value::SignedInteger);
    tree.AddConfig(Item::sHeartbeatLogEnabled, Value::Boolean);
    // Statuses start here. The signed ones can go below zero, as an RSSI of -70 does; registering
    // such an item as unsigned would leave no room for the sign.
    tree.AddStatus(Item::sLastRssi, Value::SignedInteger);
    tree.AddStatus(Item::sBatteryVoltage, Value::UnsignedInteger);
    tree.AddStatus(Item::sChargeState, Value::UnsignedInteger);
    tree.AddStatus(Item::sStatusLock, Value::UnsignedInteger);
    tree.AddStatus(Item::sEncryptionEnabled, Value::UnsignedInteger);
    tree.AddStatus(Item::sResetCode, Value::UnsignedInteger);
    tree.AddStatus(Item::sHeartbeatCounter, Value::UnsignedInteger);
    tree.AddStatus(Item::sMcuTemperature, Value::SignedInteger);
    tree.AddStatus(Item::sFaultCounter, Value::UnsignedInteger);
    tree.AddStatus(Item::sBatteryStateOfCharge, Value::UnsignedInteger);
    tree.AddStatus(Item::sBatteryAverageCurrent, Value::SignedInteger);
    tree.AddStatus(Item::sBatteryTemperature, Value::SignedInteger);
    tree.AddStatus(Item::sBatteryAveragePower, Value::UnsignedInteger);
    tree.AddStatus(Item::sBatteryFullAvailableCapacity, Value::UnsignedInteger);
    tree.AddStatus(Item::sBatteryRemainingCapacity, Value::UnsignedInteger);
    // The one item of the tree that holds a point in time and not a number, text or flag.
    tree.AddStatus(Item::sLastHeartbeat, Value::DateTime);
    tree.AddStatus(Item::sInMonitorRange, Value::Boolean);
    tree.AddStatus(Item::sInControlRange, Value::Boolean);
    tree.AddStatus(Item::sMaxRssi, Value::SignedInteger);
    tree.AddStatus(Item::sMaxRssiGatewayId, Value::String);
    tree.AddStatus(Item::sMaxRssiGatewayRfChannel, Value::UnsignedInteger);
    tree.AddStatus(Item::sShowlinkStatus, Value::SignedInteger);
    tree.AddStatus(Item::sSlotStatus, Value::String);
    tree.AddStatus(Item::sPaPowerLevelSelected, Value::UnsignedInteger);
    // A String, separate from the UnsignedInteger sStatusLock above; writing one does not touch
    // the other here.
    tree.AddStatus(Item::sLock, Value::String);
    tree.AddStatus(Item::sTalkSwitch, Value::String);
    tree.AddStatus(Item::sBatteryBars, Value::UnsignedInteger);
    tree.AddStatus(Item::sBatteryCycleCount, Value::UnsignedInteger);
    tree.AddStatus(Item::sBatteryHealthPercent, Value::UnsignedInteger);
    tree.AddStatus(Item::sBatteryMinutes, Value::UnsignedInteger);
    // A command is registered by name alone, without a value type.
    tree.AddCommand(Item::sIdentifyMe);
    // Only the list itself is registered. The names used inside its elements are in Item::RssiMap
    // and get no type here.
    tree.AddMapList(Item::sRssiList);
    return pAttributes;
}

} // namespace Orvo
