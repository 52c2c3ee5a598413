/*
 * Builds the attribute trees that receiver families fill, and resets their live flags when a
 * connection ends. The constructor creates the device level with an empty channel list; the static
 * builders then add one channel, one antenna or one slot per call, addressed by a path of list
 * name and element id. The builders work on whatever tree they are given and keep no state of
 * their own. On disconnection, the ids from the virtual GetAllChannels decide which channels are
 * reset.
 */
#include "devices/ReceiverDevice.h"

namespace Orvo {

namespace {
using Value = AttributeItem::ValueType_e;
using DeviceItem = ReceiverDevice::Attributes::Item::DeviceItem;
using ChannelItem = ReceiverDevice::Attributes::Item::ChannelItem;
using AntennaItem = ReceiverDevice::Attributes::Item::AntennaItem;
using SlotItem = ReceiverDevice::Attributes::Item::SlotItem;
} // namespace

// The tree is built while the base class is still waiting for its argument, which works because
// the builder is static and needs no object.
ReceiverDevice::ReceiverDevice(const QString &family, const QString &deviceId)
    : Device(GetDefaultDeviceAttributesMap(family), deviceId)
{}

QStringList ReceiverDevice::GetAllChannels()
{
    // An empty list makes the channel loop in OnDisconnected do nothing, so a family that has
    // channels must override this for their "active" flags to be cleared.
    return {};
}

QStringList ReceiverDevice::GetAllAntennas()
{
    return {};
}

QStringList ReceiverDevice::GetAllSlots()
{
    return {};
}

QSharedPointer<DeviceAttributes> ReceiverDevice::GetDefaultDeviceAttributesMap(const QString &family)
{
    // The family goes in at creation, so the items below add only what is particular to receivers.
    auto pAttributes = QSharedPointer<DeviceAttributes>::create(family);
    DeviceAttributes &tree = *pAttributes;
    // The device's id is a config item here, while in each channel the same key is a property with
    // a starting value.
    tree.AddConfig(DeviceItem::s_sDeviceId, Value::String);
    tree.AddConfig(DeviceItem::s_sFlash, Value::Variant);
    // Variant is declared for items whose value isn't tied here to text, a number or a boolean.
    tree.AddStatus(DeviceItem::s_sEncryptionMode, Value::Variant);
    tree.AddStatus(DeviceItem::s_sQuadversityMode, Value::Variant);
    tree.AddStatus(DeviceItem::s_sRfBand, Value::String);
    tree.AddStatus(DeviceItem::s_sTransmissionMode, Value::Variant);
    tree.AddStatus(DeviceItem::s_sConnected, Value::Boolean);
    tree.AddStatus(DeviceItem::s_sLockStatus, Value::String);
    tree.AddProperty(DeviceItem::s_sModel, Value::String);
    tree.AddProperty(DeviceItem::s_sFirmwareVersion, Value::String);
    tree.AddProperty(DeviceItem::s_sMacAddress, Value::String);
    // Only the list itself is created; its entries come from CreateDefaultChannelAttributesMap,
    // called once per channel id.
    tree.AddMapList(DeviceItem::s_sChannels);
    return pAttributes;
}

// Builds one channel row. The shared pointer is taken by value, but it refers to the caller's
// tree, so the items appear there and nothing has to be returned.
void ReceiverDevice::CreateDefaultChannelAttributesMap(const QString &family, const QString &deviceUuid,
                                                       const QString &deviceId, const QString &channelId,
                                                       QSharedPointer<DeviceAttributes> attributes)
{
    // A null tree turns the call into a no-op; the check must come before the dereference below.
    if (!attributes)
        return;
    DeviceAttributes &tree = *attributes;
    // One step deep: for channel "1" the path is [("channels", "1")], so the frequency item lies
    // under channels, 1, frequency. All items below share this path.
    const AttributeItem::NestedItems_t path{{DeviceItem::s_sChannels, channelId}};
    tree.AddConfig(path, ChannelItem::s_sFlash, Value::Variant);
    tree.AddConfig(path, ChannelItem::s_sMeterRate, Value::UnsignedInteger);
    // Signed, so that a gain below zero can be stored; the meter rate and the frequencies are
    // unsigned.
    tree.AddConfig(path, ChannelItem::s_sAudioGain, Value::SignedInteger);
    tree.AddConfig(path, ChannelItem::s_sAudioMute, Value::Variant);
    tree.AddConfig(path, ChannelItem::s_sChannelName, Value::String);
    tree.AddConfig(path, ChannelItem::s_sFrequency, Value::UnsignedInteger);
    tree.AddConfig(path, ChannelItem::s_sFrequency2, Value::UnsignedInteger);
    tree.AddConfig(path, ChannelItem::s_sSquelchValue, Value::Variant);
    tree.AddConfig(path, ChannelItem::s_sSquelchValueIndex, Value::Variant);
    tree.AddConfig(path, ChannelItem::s_sCommandModeValueIndex, Value::Variant);
    tree.AddConfig(path, ChannelItem::s_sClockValueIndex, Value::Variant);
    tree.AddConfig(path, ChannelItem::s_sLockMode, Value::Variant);
    tree.AddConfig(path, ChannelItem::s_sBoosterFeed, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sEncryptionStatus, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sFdMode, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sGroupChannel, Value::String);
    tree.AddStatus(path, ChannelItem::s_sGroupChannel2, Value::String);
    tree.AddStatus(path, ChannelItem::s_sInterferenceStatus, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sInterferenceStatus2, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sUnregisteredTxStatus, Value::String);
    tree.AddStatus(path, ChannelItem::s_sAntennaStatus, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sAntennaStatusF2, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sAudioLedBitmap, Value::UnsignedInteger);
    // Peak and RMS are signed, while the LED bitmap beside them is unsigned: a negative level is a
    // legal value, a negative bit pattern isn't.
    tree.AddStatus(path, ChannelItem::s_sAudioLevelPeak, Value::SignedInteger);
    tree.AddStatus(path, ChannelItem::s_sAudioLevelRms, Value::SignedInteger);
    tree.AddStatus(path, ChannelItem::s_sChannelQuality, Value::UnsignedInteger);
    tree.AddStatus(path, ChannelItem::s_sTxBatteryBars, Value::UnsignedInteger);
    tree.AddStatus(path, ChannelItem::s_sTxBatteryChargePercent, Value::UnsignedInteger);
    tree.AddStatus(path, ChannelItem::s_sTxBatteryCycleCount, Value::UnsignedInteger);
    tree.AddStatus(path, ChannelItem::s_sTxBatteryHealthPercent, Value::UnsignedInteger);
    tree.AddStatus(path, ChannelItem::s_sTxBatteryMinutes, Value::UnsignedInteger);
    // Both temperatures are signed because readings can fall below zero. They are separate items,
    // and nothing here converts one into the other.
    tree.AddStatus(path, ChannelItem::s_sTxBatteryTemperatureCelsius, Value::SignedInteger);
    tree.AddStatus(path, ChannelItem::s_sTxBatteryTemperatureFahrenheit, Value::SignedInteger);
    tree.AddStatus(path, ChannelItem::s_sTxBatteryType, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sTxDeviceId, Value::String);
    // The transmitter's input pad, offset, polarity and device id are status items on the channel,
    // whereas the matching slot items are config.
    tree.AddStatus(path, ChannelItem::s_sTxInputPad, Value::SignedInteger);
    tree.AddStatus(path, ChannelItem::s_sTxLock, Value::String);
    tree.AddStatus(path, ChannelItem::s_sTxModel, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sTxMuteModeStatus, Value::String);
    tree.AddStatus(path, ChannelItem::s_sTxOffset, Value::SignedInteger);
    tree.AddStatus(path, ChannelItem::s_sTxPolarity, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sTxPowerLevel, Value::UnsignedInteger);
    tree.AddStatus(path, ChannelItem::s_sTxTalkSwitch, Value::String);
    // Starts without a value from here; OnDisconnected sets it to false for the channels that the
    // family lists.
    tree.AddStatus(path, ChannelItem::s_sActive, Value::Boolean);
    tree.AddStatus(path, ChannelItem::s_sAntennaDiversity, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sPeakWarning, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sCommandStatusAf, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sCommandStatusCom, Value::Variant);
    tree.AddStatus(path, ChannelItem::s_sAudioOutLvlSwitch, Value::String);
    // The ids and the family get their values at once, so a channel row can be traced to its
    // device without going up the tree. The other items are declared without a value.
    tree.AddProperty(path, ChannelItem::s_sDeviceId, Value::String, deviceId);
    tree.AddProperty(path, ChannelItem::s_sDeviceUuid, Value::String, deviceUuid);
    // This key comes from DeviceAttributes, not ChannelItem, so a channel names its family under
    // the same key constant as the base tree class provides.
    tree.AddProperty(path, DeviceAttributes::Item::sFamily, Value::String, family);
    tree.AddProperty(path, ChannelItem::s_sSquelchAvailable, Value::Variant);
    tree.AddProperty(path, ChannelItem::s_sCommandModeAvailable, Value::Variant);
    // Every channel carries its antenna and slot lists, empty until entries are built: the list
    // models take their roles from the first row they get.
    if (const NestedMapAttributeItem::Ptr_t pChannel = tree.GetNestedMapAttributeItem(path, true)) {
        for (const QString &sList : {ChannelItem::s_sAntennas, ChannelItem::s_sSlots}) {
            // The check lets the builder run again on an existing channel without disturbing
            // antenna or slot entries already in its lists.
            if (!pChannel->Contains(sList))
                pChannel->AddMapList(sList);
        }
    }
}

// Adds one antenna's items to a channel. A channel with two antennas needs two calls with the same
// channelId and different antenna ids.
void ReceiverDevice::CreateDefaultChannelAntennaAttributesMap(const QString &channelId, const QString &antennaId,
                                                              QSharedPointer<DeviceAttributes> attributes)
{
    if (!attributes)
        return;
    DeviceAttributes &tree = *attributes;
    // Two steps deep: channel "1" and antenna "2" give [("channels", "1"), ("antennas", "2")],
    // which puts the signal strength under channels, 1, antennas, 2, rssi. The order matters, as
    // each step is looked up inside the one before it.
    const AttributeItem::NestedItems_t path{{DeviceItem::s_sChannels, channelId},
                                            {ChannelItem::s_sAntennas, antennaId}};
    // Signal strength is signed, since such readings are commonly negative; the LED bitmap that
    // goes with it is unsigned.
    tree.AddStatus(path, AntennaItem::s_sRssi, Value::SignedInteger);
    tree.AddStatus(path, AntennaItem::s_sRssiLedBitmap, Value::UnsignedInteger);
    tree.AddStatus(path, AntennaItem::s_sRssiF2, Value::SignedInteger);
    tree.AddStatus(path, AntennaItem::s_sRssiLedBitmapF2, Value::UnsignedInteger);
}

// Adds one transmitter slot's items to a channel, in the same way as the antenna builder but under
// the channel's "slots" list.
void ReceiverDevice::CreateDefaultChannelSlotAttributesMap(const QString &channelId, const QString &slotId,
                                                           QSharedPointer<DeviceAttributes> attributes)
{
    if (!attributes)
        return;
    DeviceAttributes &tree = *attributes;
    // Slot ids need to be unique only within their channel: slot "1" of channel "1" and slot "1"
    // of channel "2" have different paths.
    const AttributeItem::NestedItems_t path{{DeviceItem::s_sChannels, channelId}, {ChannelItem::s_sSlots, slotId}};
    tree.AddStatus(path, SlotItem::s_sSlotBatteryBars, Value::UnsignedInteger);
    tree.AddStatus(path, SlotItem::s_sSlotBatteryChargePercent, Value::UnsignedInteger);
    tree.AddStatus(path, SlotItem::s_sSlotBatteryCycleCount, Value::UnsignedInteger);
    tree.AddStatus(path, SlotItem::s_sSlotBatteryHealthPercent, Value::UnsignedInteger);
    tree.AddStatus(path, SlotItem::s_sSlotBatteryMinutes, Value::UnsignedInteger);
    tree.AddStatus(path, SlotItem::s_sSlotShowlinkStatus, Value::Variant);
    tree.AddStatus(path, SlotItem::s_sSlotStatus, Value::String);
    tree.AddStatus(path, SlotItem::s_sSlotRfPower, Value::UnsignedInteger);
    // From here on the items are config, not status: the slot carries transmitter settings as well
    // as readings.
    tree.AddConfig(path, SlotItem::s_sSlotInputPad, Value::SignedInteger);
    tree.AddConfig(path, SlotItem::s_sSlotOffset, Value::SignedInteger);
    tree.AddConfig(path, SlotItem::s_sSlotPolarity, Value::Variant);
    tree.AddConfig(path, SlotItem::s_sSlotRfOutput, Value::Variant);
    tree.AddConfig(path, SlotItem::s_sSlotRfPowerMode, Value::Variant);
    tree.AddConfig(path, SlotItem::s_sSlotTxDeviceId, Value::String);
    // Model and battery type are properties of a slot but status items of a channel, and the
    // battery type is a string here and a variant there. Code that copies between the two levels
    // has to allow for this.
    tree.AddProperty(path, SlotItem::s_sSlotTxModel, Value::Variant);
    tree.AddProperty(path, SlotItem::s_sSlotBatteryType, Value::String);
}

// Resets the flags before the base class reports the disconnection, so whoever reacts to that
// report finds the tree already cleared. Readings such as levels and battery values aren't touched
// and keep their last value.
void ReceiverDevice::OnDisconnected()
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    pAttributes->SetValue(DeviceItem::s_sConnected, false);
    // Virtual, so this yields the ids of the concrete family. They must match the ids under which
    // the channels were built, or the flags of other rows are addressed.
    const QStringList channels = GetAllChannels();
    for (const QString &sChannelId : channels)
        pAttributes->SetValue({{DeviceItem::s_sChannels, sChannelId}}, ChannelItem::s_sActive, false);
    Device::OnDisconnected();
}

} // namespace Orvo
