#include "devices/zelt/HeartbeatMapping.h"

#include "core/MapAttributeItem.h"
#include "devices/TransmitterDevice.h"

namespace Orvo {
namespace Zelt {

using namespace TransmitterDevicePayload;
using namespace TransmitterDevicePayload::Packet::Payload;
using Item = Orvo::TransmitterDevice::Attributes::Item;
using Limit = MapAttributeItem::Item::SubItem;
using ItemView_t = AttributeItem::ItemView_t;
using SubItemView_t = AttributeItem::SubItemView_t;
using SubItemViewList_t = AttributeItem::SubItemViewList_t;

namespace {

// The value kinds of the mapping: int for a signed integer value, uint for an unsigned one.
QVariant Int(int value)
{
    return QVariant(value);
}

QVariant UInt(uint value)
{
    return QVariant(value);
}

QString Decimal(uint value)
{
    return QString::number(value);
}

QString JoinVersion(std::initializer_list<uint> parts)
{
    QString text;
    for (const uint part : parts) {
        if (!text.isEmpty())
            text += Attributes::sVersionSeparator;
        text += Decimal(part);
    }
    return text;
}

bool HasThreePartFirmwareVersion(uint8_t productId)
{
    return productId == HvB14 || productId == HvKv70;
}

// Name length and microphone gain limits by product.
uint NameLengthMax(uint8_t productId)
{
    return (productId == Hv320 || productId == HvB14 || productId == HvKv70) ? 16 : 0;
}

QVariant MicGainMin(uint8_t productId)
{
    if (productId == HvB14 || productId == HvKv70)
        return Int(-12);
    return productId == Hv320 ? Int(0) : QVariant();
}

QVariant MicGainMax(uint8_t productId)
{
    if (productId == HvB14 || productId == HvKv70)
        return Int(21);
    return productId == Hv320 ? Int(63) : QVariant();
}

} // namespace

HeartbeatMapping::HeartbeatMapping(Attributes &tree) : m_tree(tree) {}

void HeartbeatMapping::Apply(const Heartbeat_t &heartbeat, bool fSecured, uint16_t linkId, const QDateTime &now,
                             ItemViewList_t &views) const
{
    UpdateProperties(heartbeat, fSecured, views);
    UpdateConfigConstraints(heartbeat.productId, views);
    UpdateConfig(heartbeat, linkId, views);
    UpdateStatus(heartbeat, now, views);
}

QString HeartbeatMapping::FirmwareVersionText(const Heartbeat_t &heartbeat)
{
    if (HasThreePartFirmwareVersion(heartbeat.productId))
        return JoinVersion(
            {heartbeat.firmwareVersionMajor, heartbeat.firmwareVersionMinor, heartbeat.firmwareVersionRevision});
    return JoinVersion({heartbeat.firmwareVersionMajor, heartbeat.firmwareVersionMinor});
}

QVariant HeartbeatMapping::BatteryTemperature(int8_t temperature)
{
    if (temperature > 0)
        return Int(int(temperature) - 1);
    if (temperature < 0)
        return Int(temperature);
    return QVariant();
}

void HeartbeatMapping::UpdateProperties(const Heartbeat_t &heartbeat, bool fSecured, ItemViewList_t &views) const
{
    // The side version follows the firmware revision; without one the attribute keeps its value
    // (read as a number, so "0" when it had none).
    const QString sSideVersion = heartbeat.firmwareVersionRevision != 0
                                     ? Decimal(heartbeat.firmwareVersionRevision)
                                     : Decimal(m_tree.GetValue(Item::sFirmwareSideVersion).toUInt());
    QVariant statusLedBrightnessSupported;
    QVariant audioLedsSupported;
    ParseUiFeatureMaskProperties(heartbeat.uiType, heartbeat.uiFeatureBitMask, statusLedBrightnessSupported,
                                 audioLedsSupported);

    const ItemViewList_t properties{
        {Item::sIsSecured, QVariant(fSecured)},
        {Item::sProductId, Int(heartbeat.productId)},
        {Item::sHardwareFeatures, Int(heartbeat.hardwareFeatures)},
        {Item::sRfModemPowerInner, Int(heartbeat.rfModemPowerInner)},
        {Item::sRfModemPowerOuter, Int(heartbeat.rfModemPowerOuter)},
        {Item::sLedEnable, Int(heartbeat.ledEnable)},
        {Item::sFrequencyMin, UInt(heartbeat.frequencyMin)},
        {Item::sFrequencyMax, UInt(heartbeat.frequencyMax)},
        {Item::sFrequencyStep, Int(heartbeat.frequencyStep)},
        {Item::sPaPowerCount, Int(heartbeat.paPowerCount)},
        {Item::sPaPowerLevel1, Int(heartbeat.paPowerLevel1)},
        {Item::sPaPowerLevel2, Int(heartbeat.paPowerLevel2)},
        {Item::sPaPowerLevel3, Int(heartbeat.paPowerLevel3)},
        {Item::sPaPowerLevel4, Int(heartbeat.paPowerLevel4)},
        {Item::sPaPowerLevel5, Int(heartbeat.paPowerLevel5)},
        {Item::sCompandingTableAvailable, Int(heartbeat.compandingTableAvailable)},
        {Item::sCompandingTableSelected, Int(heartbeat.compandingTableSelected)},
        {Item::sUiType, Int(heartbeat.uiType)},
        {Item::sBatteryDesignedCapacity, Int(heartbeat.batteryDesignedCapacity)},
        {Item::sFirmwareVersion, FirmwareVersionText(heartbeat)},
        {Item::sFirmwareSideVersion, sSideVersion},
        {Item::sHardwareVersion, JoinVersion({heartbeat.hardwareVersionMajor, heartbeat.hardwareVersionMinor})},
        {Item::sLowFreqRolloffAvailable, Int(heartbeat.GetLowFreqRolloffAvailable())},
        {Item::sStatLedBrightnessSupported, statusLedBrightnessSupported},
        {Item::sAudioLedsSupported, audioLedsSupported},
    };
    views.append(m_tree.SetValues(properties, false));

    const SubItemViewList_t versionParts{
        {Item::sFirmwareVersion, Item::SubItem::sMajor, Int(heartbeat.firmwareVersionMajor)},
        {Item::sFirmwareVersion, Item::SubItem::sMinor, Int(heartbeat.firmwareVersionMinor)},
        {Item::sFirmwareVersion, Item::SubItem::sRevision, Int(heartbeat.firmwareVersionRevision)},
        {Item::sHardwareVersion, Item::SubItem::sMajor, Int(heartbeat.hardwareVersionMajor)},
        {Item::sHardwareVersion, Item::SubItem::sMinor, Int(heartbeat.hardwareVersionMinor)},
        {Item::sHardwareVersion, Item::SubItem::sRevision, Int(0)},
    };
    views.append(m_tree.SetSubItemValues(versionParts, false));
}

void HeartbeatMapping::UpdateConfigConstraints(uint8_t productId, ItemViewList_t &views) const
{
    // The fixed limits go in once, with the first accepted heartbeat; changed later by other means,
    // they stay changed.
    if (!m_tree.GetSubItemValue(Item::sMuteMode, Limit::sValueMin).isValid()) {
        const SubItemViewList_t fixedLimits{
            {Item::sSleepWakeInterval, Limit::sValueMin, Int(1000)},
            {Item::sSleepWakeInterval, Limit::sValueMax, Int(10000)},
            {Item::sSleepWakeDuration, Limit::sValueMin, Int(50)},
            {Item::sSleepWakeDuration, Limit::sValueMax, Int(50)},
            {Item::sRfModemChannel, Limit::sValueMin, Int(0)},
            {Item::sRfModemChannel, Limit::sValueMax, Int(15)},
            {Item::sPowerMode, Limit::sValueMin, Int(0)},
            {Item::sPowerMode, Limit::sValueMax, Int(4)},
            {Item::sMuteMode, Limit::sValueMin, Int(0)},
            {Item::sMuteMode, Limit::sValueMax, Int(1)},
            {Item::sPaPowerSelected, Limit::sValueMin, Int(0)},
            {Item::sCompandingTableSelected, Limit::sValueMin, Int(0)},
            {Item::sLowFreqRolloffSelected, Limit::sValueMin, Int(0)},
        };
        views.append(m_tree.SetSubItemValues(fixedLimits, false));
    }

    const SubItemViewList_t reportedLimits{
        {Item::sName, Limit::sLengthMax, UInt(NameLengthMax(productId))},
        {Item::sPaPowerSelected, Limit::sValueMax, m_tree.GetValue(Item::sPaPowerCount)},
        {Item::sFrequency, Limit::sValueMin, m_tree.GetValue(Item::sFrequencyMin)},
        {Item::sFrequency, Limit::sValueMax, m_tree.GetValue(Item::sFrequencyMax)},
        {Item::sFrequency, Limit::sValueStep, m_tree.GetValue(Item::sFrequencyStep)},
        {Item::sCompandingTableSelected, Limit::sValueMax, Int(255)},
        {Item::sLowFreqRolloffSelected, Limit::sValueMax, Int(255)},
        {Item::sAudioMicGain, Limit::sValueMin, MicGainMin(productId)},
        {Item::sAudioMicGain, Limit::sValueMax, MicGainMax(productId)},
    };
    views.append(m_tree.SetSubItemValues(reportedLimits, false));
}

void HeartbeatMapping::UpdateConfig(const Heartbeat_t &heartbeat, uint16_t linkId, ItemViewList_t &views) const
{
    QVariant onOffButtonMode;
    QVariant heartbeatLedEnabled;
    QVariant statusLedBrightness;
    QVariant audioLedsMode;
    QVariant auxButtonMode;
    ParseUiFeatureMaskConfig(heartbeat.uiType, heartbeat.uiFeatureBitMask, onOffButtonMode, heartbeatLedEnabled,
                             statusLedBrightness, audioLedsMode, auxButtonMode);

    const ItemViewList_t config{
        {Item::sName, heartbeat.name},
        {Item::sSleepWakeInterval, Int(heartbeat.sleepWakeInterval)},
        {Item::sSleepWakeDuration, Int(heartbeat.sleepWakeDuration)},
        {Item::sPaPowerSelected, Int(heartbeat.paPowerSelected)},
        {Item::sFrequency, UInt(heartbeat.frequency)},
        {Item::sRfModemChannel, Int(heartbeat.rfModemChannel)},
        {Item::sPowerMode, Int(heartbeat.GetPowerMode())},
        {Item::sMuteMode, Int(heartbeat.GetMuteMode())},
        {Item::sGroupMask, UInt(heartbeat.groupMask)},
        {Item::sAudioMicGain, Int(heartbeat.audioMicGain)},
        {Item::sLinkId, Int(linkId)},
        {Item::sCompandingTableSelected, Int(heartbeat.compandingTableSelected)},
        {Item::sLowFreqRolloffSelected, Int(heartbeat.GetLowFreqRolloffSelected())},
        {Item::sOnOffButtonMode, onOffButtonMode},
        {Item::sHeartbeatLedEnabled, heartbeatLedEnabled},
        {Item::sStatLedBrightness, statusLedBrightness},
        {Item::sAudioLedsMode, audioLedsMode},
        {Item::sAuxButtonMode, auxButtonMode},
    };
    views.append(m_tree.SetValues(config, false));
}

void HeartbeatMapping::UpdateStatus(const Heartbeat_t &heartbeat, const QDateTime &now, ItemViewList_t &views) const
{
    const ItemViewList_t status{
        {Item::sBatteryVoltage, Int(heartbeat.batteryVoltage)},
        {Item::sChargeState, Int(heartbeat.GetChargeState())},
        {Item::sStatusLock, Int(heartbeat.GetStatusLock())},
        {Item::sEncryptionEnabled, Int(heartbeat.GetEncryptionEnabled())},
        {Item::sResetCode, Int(heartbeat.resetCode)},
        {Item::sHeartbeatCounter, Int(heartbeat.heartbeatCounter)},
        {Item::sMcuTemperature, Int(heartbeat.mcuTemperature)},
        {Item::sFaultCounter, Int(heartbeat.faultCounter)},
        {Item::sBatteryStateOfCharge, Int(heartbeat.batteryStateOfCharge)},
        {Item::sBatteryAverageCurrent, Int(heartbeat.batteryAverageCurrent)},
        {Item::sBatteryTemperature, BatteryTemperature(heartbeat.batteryTemperature)},
        {Item::sBatteryAveragePower, Int(heartbeat.batteryAveragePower)},
        {Item::sBatteryFullAvailableCapacity, Int(heartbeat.batteryFullAvailableCapacity)},
        {Item::sBatteryRemainingCapacity, Int(heartbeat.batteryRemainingCapacity)},
        {Item::sLastHeartbeat, now},
        {Item::sInControlRange, true},
        {Item::sInMonitorRange, true},
    };
    views.append(m_tree.SetValues(status, false));
}

} // namespace Zelt
} // namespace Orvo
