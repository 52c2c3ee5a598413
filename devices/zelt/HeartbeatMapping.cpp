#include "devices/zelt/HeartbeatMapping.h"

#include "core/MapAttributeItem.h"
#include "devices/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"

#include <tuple>
#include <utility>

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

// Every write of the mapping, in the order of the operations.
enum HeartbeatMapping::SlotId_e : int
{
    // UpdateProperties: the values, then the version parts.
    kIsSecured,
    kProductId,
    kHardwareFeatures,
    kRfModemPowerInner,
    kRfModemPowerOuter,
    kLedEnable,
    kFrequencyMin,
    kFrequencyMax,
    kFrequencyStep,
    kPaPowerCount,
    kPaPowerLevel1,
    kPaPowerLevel2,
    kPaPowerLevel3,
    kPaPowerLevel4,
    kPaPowerLevel5,
    kCompandingTableAvailable,
    kCompandingTableSelectedProperty,
    kUiType,
    kBatteryDesignedCapacity,
    kFirmwareVersion,
    kFirmwareSideVersion,
    kHardwareVersion,
    kLowFreqRolloffAvailable,
    kStatLedBrightnessSupported,
    kAudioLedsSupported,
    kFirmwareMajor,
    kFirmwareMinor,
    kFirmwareRevision,
    kHardwareMajor,
    kHardwareMinor,
    kHardwareRevision,
    // UpdateConfigConstraints: the limits that follow the report.
    kNameLengthMax,
    kPaPowerSelectedMax,
    kFrequencyValueMin,
    kFrequencyValueMax,
    kFrequencyValueStep,
    kCompandingTableSelectedMax,
    kLowFreqRolloffSelectedMax,
    kAudioMicGainMin,
    kAudioMicGainMax,
    // UpdateConfig.
    kName,
    kSleepWakeInterval,
    kSleepWakeDuration,
    kPaPowerSelected,
    kFrequency,
    kRfModemChannel,
    kPowerMode,
    kMuteMode,
    kGroupMask,
    kAudioMicGain,
    kLinkId,
    kCompandingTableSelected,
    kLowFreqRolloffSelected,
    kOnOffButtonMode,
    kHeartbeatLedEnabled,
    kStatLedBrightness,
    kAudioLedsMode,
    kAuxButtonMode,
    // UpdateStatus.
    kBatteryVoltage,
    kChargeState,
    kStatusLock,
    kEncryptionEnabled,
    kResetCode,
    kHeartbeatCounter,
    kMcuTemperature,
    kFaultCounter,
    kBatteryStateOfCharge,
    kBatteryAverageCurrent,
    kBatteryTemperature,
    kBatteryAveragePower,
    kBatteryFullAvailableCapacity,
    kBatteryRemainingCapacity,
    kLastHeartbeat,
    kInControlRange,
    kInMonitorRange,
    kSlotCount
};

HeartbeatMapping::HeartbeatMapping(Attributes &tree) : m_tree(tree)
{
    const auto sub = [](const QString &sItem, const QString &sSubItem) {
        Slot_t slot;
        slot.pItem = &sItem;
        slot.pSubItem = &sSubItem;
        return slot;
    };
    const auto value = [](const QString &sItem) {
        Slot_t slot;
        slot.pItem = &sItem;
        return slot;
    };
    m_slots = {
        value(Item::sIsSecured),
        value(Item::sProductId),
        value(Item::sHardwareFeatures),
        value(Item::sRfModemPowerInner),
        value(Item::sRfModemPowerOuter),
        value(Item::sLedEnable),
        value(Item::sFrequencyMin),
        value(Item::sFrequencyMax),
        value(Item::sFrequencyStep),
        value(Item::sPaPowerCount),
        value(Item::sPaPowerLevel1),
        value(Item::sPaPowerLevel2),
        value(Item::sPaPowerLevel3),
        value(Item::sPaPowerLevel4),
        value(Item::sPaPowerLevel5),
        value(Item::sCompandingTableAvailable),
        value(Item::sCompandingTableSelected),
        value(Item::sUiType),
        value(Item::sBatteryDesignedCapacity),
        value(Item::sFirmwareVersion),
        value(Item::sFirmwareSideVersion),
        value(Item::sHardwareVersion),
        value(Item::sLowFreqRolloffAvailable),
        value(Item::sStatLedBrightnessSupported),
        value(Item::sAudioLedsSupported),
        sub(Item::sFirmwareVersion, Item::SubItem::sMajor),
        sub(Item::sFirmwareVersion, Item::SubItem::sMinor),
        sub(Item::sFirmwareVersion, Item::SubItem::sRevision),
        sub(Item::sHardwareVersion, Item::SubItem::sMajor),
        sub(Item::sHardwareVersion, Item::SubItem::sMinor),
        sub(Item::sHardwareVersion, Item::SubItem::sRevision),
        sub(Item::sName, Limit::sLengthMax),
        sub(Item::sPaPowerSelected, Limit::sValueMax),
        sub(Item::sFrequency, Limit::sValueMin),
        sub(Item::sFrequency, Limit::sValueMax),
        sub(Item::sFrequency, Limit::sValueStep),
        sub(Item::sCompandingTableSelected, Limit::sValueMax),
        sub(Item::sLowFreqRolloffSelected, Limit::sValueMax),
        sub(Item::sAudioMicGain, Limit::sValueMin),
        sub(Item::sAudioMicGain, Limit::sValueMax),
        value(Item::sName),
        value(Item::sSleepWakeInterval),
        value(Item::sSleepWakeDuration),
        value(Item::sPaPowerSelected),
        value(Item::sFrequency),
        value(Item::sRfModemChannel),
        value(Item::sPowerMode),
        value(Item::sMuteMode),
        value(Item::sGroupMask),
        value(Item::sAudioMicGain),
        value(Item::sLinkId),
        value(Item::sCompandingTableSelected),
        value(Item::sLowFreqRolloffSelected),
        value(Item::sOnOffButtonMode),
        value(Item::sHeartbeatLedEnabled),
        value(Item::sStatLedBrightness),
        value(Item::sAudioLedsMode),
        value(Item::sAuxButtonMode),
        value(Item::sBatteryVoltage),
        value(Item::sChargeState),
        value(Item::sStatusLock),
        value(Item::sEncryptionEnabled),
        value(Item::sResetCode),
        value(Item::sHeartbeatCounter),
        value(Item::sMcuTemperature),
        value(Item::sFaultCounter),
        value(Item::sBatteryStateOfCharge),
        value(Item::sBatteryAverageCurrent),
        value(Item::sBatteryTemperature),
        value(Item::sBatteryAveragePower),
        value(Item::sBatteryFullAvailableCapacity),
        value(Item::sBatteryRemainingCapacity),
        value(Item::sLastHeartbeat),
        value(Item::sInControlRange),
        value(Item::sInMonitorRange),
    };
    Q_ASSERT(m_slots.size() == kSlotCount);
    m_slots[kHeartbeatCounter].fAlwaysNew = true;
    m_slots[kLastHeartbeat].fAlwaysNew = true;
}

void HeartbeatMapping::Resolve()
{
    if (m_fResolved && m_nStructureVersion == m_tree.GetStructureVersion())
        return;
    for (Slot_t &slot : m_slots) {
        // Looked up without the debug line of a missing attribute: the write logs it.
        slot.write.Bind(m_tree.Contains(*slot.pItem) ? m_tree.FindMapItem(*slot.pItem) : nullptr);
    }
    m_nStructureVersion = m_tree.GetStructureVersion();
    m_fResolved = true;
}

void HeartbeatMapping::Store(Slot_t &slot, const QVariant &value, ItemViewList_t &views)
{
    if (slot.pSubItem)
        slot.write.StoreSubItem(*slot.pItem, *slot.pSubItem, value, views);
    else
        slot.write.Store(*slot.pItem, value, views);
}

void HeartbeatMapping::Write(SlotId_e id, const QVariant &value, ItemViewList_t &views)
{
    Slot_t &slot = SlotOf(id);
    if (!slot.write.GetNode()) {
        if (slot.pSubItem)
            views.append(m_tree.SetSubItemValues({{*slot.pItem, *slot.pSubItem, value}}, false));
        else
            views.append(m_tree.SetValues({{*slot.pItem, value}}, false));
        return;
    }
    if (slot.fAlwaysNew || slot.write.Accept(value))
        Store(slot, value, views);
}

template <typename MakeValue>
void HeartbeatMapping::WriteBuilt(SlotId_e id, quint64 key, MakeValue makeValue, ItemViewList_t &views,
                                  TextMemo_t *pMemo)
{
    Slot_t &slot = SlotOf(id);
    if (!slot.write.GetNode()) {
        Write(id, makeValue(), views);
        return;
    }
    if (!slot.write.Accept(QVariant(key)))
        return;
    if (!pMemo) {
        Store(slot, makeValue(), views);
        return;
    }
    TextMemo_t &memo = *pMemo;
    if (!Utils::IsValidValue(memo.texts[0]) || memo.nKeys[0] != key) {
        std::swap(memo.nKeys[0], memo.nKeys[1]);
        memo.texts[0].swap(memo.texts[1]);
        if (!Utils::IsValidValue(memo.texts[0]) || memo.nKeys[0] != key) {
            memo.nKeys[0] = key;
            memo.texts[0] = makeValue();
        }
    }
    Store(slot, memo.texts[0], views);
}

QVariant HeartbeatMapping::CurrentValue(SlotId_e id) const
{
    const Slot_t &slot = m_slots[id];
    const MapAttributeItem *pNode = slot.write.GetNode();
    return pNode ? pNode->GetValue() : m_tree.GetValue(*slot.pItem);
}

namespace {

// Every field of the record but the counter.
auto FieldsButCounter(const TransmitterDevicePayload::Packet::Payload::Heartbeat_t &h)
{
    return std::tie(h.productId, h.firmwareVersionMajor, h.hardwareVersionMajor, h.lastRssi, h.statusBits,
                    h.batteryVoltage, h.resetCode, h.firmwareVersionMinor, h.firmwareVersionRevision,
                    h.firmwareSideVersion, h.hardwareFeatures, h.audioMicGain, h.rfModemChannel, h.rfModemPowerInner,
                    h.ledEnable, h.sleepWakeInterval, h.sleepWakeDuration, h.frequency, h.frequencyMin, h.frequencyMax,
                    h.frequencyStep, h.groupMask, h.uiFeatureBitMask, h.reserved32, h.paPowerCount, h.paPowerSelected,
                    h.paPowerLevel1, h.paPowerLevel2, h.paPowerLevel3, h.paPowerLevel4, h.paPowerLevel5,
                    h.compandingTableAvailable, h.compandingTableSelected, h.name, h.reserved8, h.uiType,
                    h.batteryStateOfCharge, h.batteryAverageCurrent, h.batteryTemperature, h.batteryAveragePower,
                    h.batteryDesignedCapacity, h.batteryFullAvailableCapacity, h.batteryRemainingCapacity,
                    h.rfModemPowerOuter, h.mcuTemperature, h.hardwareVersionMinor, h.faultCounter, h.lowFreqRolloff);
}

} // namespace

bool HeartbeatMapping::AllSlotsUnchanged() const
{
    for (const Slot_t &slot : m_slots) {
        if (!slot.write.IsCurrent())
            return false;
    }
    return true;
}

void HeartbeatMapping::NoteIdleSlots()
{
    for (Slot_t &slot : m_slots) {
        MapAttributeItem *pNode = slot.write.GetNode();
        if (!pNode)
            continue;
        const quint64 nRevision = pNode->GetRevision();
        if (nRevision != slot.nSeenRevision) {
            slot.nSeenRevision = nRevision;
            slot.nIdleApplies = 0;
        } else if (slot.nIdleApplies < s_nIdleApplies && ++slot.nIdleApplies == s_nIdleApplies) {
            pNode->ShareIdenticalMap();
        }
    }
}

void HeartbeatMapping::Apply(const Heartbeat_t &heartbeat, bool fSecured, uint16_t linkId, const QDateTime &now,
                             ItemViewList_t &views)
{
    Resolve();
    // A heartbeat that repeats the last one but for its counter, into a tree that nothing else
    // changed since: every other write would be left out one by one, so only these four are made.
    // The UI mask is still read, for the debug line of a UI type that the codec does not know.
    if (m_fLastApplied && fSecured == m_fLastSecured && linkId == m_wLastLinkId
        && FieldsButCounter(heartbeat) == FieldsButCounter(m_lastHeartbeat) && AllSlotsUnchanged()) {
        // (A UI type that the codec knows gives no line, so the mask is read only for one it does not.)
        if (heartbeat.uiType > PushMicrophoneUi) {
            QVariant unused[7];
            ParseUiFeatureMaskProperties(heartbeat.uiType, heartbeat.uiFeatureBitMask, unused[0], unused[1]);
            ParseUiFeatureMaskConfig(heartbeat.uiType, heartbeat.uiFeatureBitMask, unused[2], unused[3], unused[4],
                                     unused[5], unused[6]);
        }
        Write(kHeartbeatCounter, Int(heartbeat.heartbeatCounter), views);
        Write(kLastHeartbeat, now, views);
        Write(kInControlRange, true, views);
        Write(kInMonitorRange, true, views);
        if (m_nShortApplies < s_nIdleApplies) {
            ++m_nShortApplies;
            NoteIdleSlots();
        }
    } else {
        MapProperties(heartbeat, fSecured, views);
        MapConfigConstraints(heartbeat.productId, views);
        MapConfig(heartbeat, linkId, views);
        MapStatus(heartbeat, now, views);
        m_nShortApplies = 0;
        NoteIdleSlots();
    }
    m_lastHeartbeat = heartbeat;
    m_fLastSecured = fSecured;
    m_wLastLinkId = linkId;
    m_fLastApplied = true;
}

// Called on their own, the operations leave the last record behind: the next Apply maps in full.
void HeartbeatMapping::UpdateProperties(const Heartbeat_t &heartbeat, bool fSecured, ItemViewList_t &views)
{
    m_fLastApplied = false;
    MapProperties(heartbeat, fSecured, views);
}

void HeartbeatMapping::UpdateConfigConstraints(uint8_t productId, ItemViewList_t &views)
{
    m_fLastApplied = false;
    MapConfigConstraints(productId, views);
}

void HeartbeatMapping::UpdateConfig(const Heartbeat_t &heartbeat, uint16_t linkId, ItemViewList_t &views)
{
    m_fLastApplied = false;
    MapConfig(heartbeat, linkId, views);
}

void HeartbeatMapping::UpdateStatus(const Heartbeat_t &heartbeat, const QDateTime &now, ItemViewList_t &views)
{
    m_fLastApplied = false;
    MapStatus(heartbeat, now, views);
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

void HeartbeatMapping::MapProperties(const Heartbeat_t &heartbeat, bool fSecured, ItemViewList_t &views)
{
    Resolve();
    QVariant statusLedBrightnessSupported;
    QVariant audioLedsSupported;
    ParseUiFeatureMaskProperties(heartbeat.uiType, heartbeat.uiFeatureBitMask, statusLedBrightnessSupported,
                                 audioLedsSupported);

    Write(kIsSecured, QVariant(fSecured), views);
    Write(kProductId, Int(heartbeat.productId), views);
    Write(kHardwareFeatures, Int(heartbeat.hardwareFeatures), views);
    Write(kRfModemPowerInner, Int(heartbeat.rfModemPowerInner), views);
    Write(kRfModemPowerOuter, Int(heartbeat.rfModemPowerOuter), views);
    Write(kLedEnable, Int(heartbeat.ledEnable), views);
    Write(kFrequencyMin, UInt(heartbeat.frequencyMin), views);
    Write(kFrequencyMax, UInt(heartbeat.frequencyMax), views);
    Write(kFrequencyStep, Int(heartbeat.frequencyStep), views);
    Write(kPaPowerCount, Int(heartbeat.paPowerCount), views);
    Write(kPaPowerLevel1, Int(heartbeat.paPowerLevel1), views);
    Write(kPaPowerLevel2, Int(heartbeat.paPowerLevel2), views);
    Write(kPaPowerLevel3, Int(heartbeat.paPowerLevel3), views);
    Write(kPaPowerLevel4, Int(heartbeat.paPowerLevel4), views);
    Write(kPaPowerLevel5, Int(heartbeat.paPowerLevel5), views);
    Write(kCompandingTableAvailable, Int(heartbeat.compandingTableAvailable), views);
    Write(kCompandingTableSelectedProperty, Int(heartbeat.compandingTableSelected), views);
    Write(kUiType, Int(heartbeat.uiType), views);
    Write(kBatteryDesignedCapacity, Int(heartbeat.batteryDesignedCapacity), views);
    // The texts are built only when the fields they are made of changed.
    const quint64 firmwareKey = (quint64(heartbeat.productId) << 24) | (quint64(heartbeat.firmwareVersionMajor) << 16)
                                | (quint64(heartbeat.firmwareVersionMinor) << 8) | heartbeat.firmwareVersionRevision;
    WriteBuilt(
        kFirmwareVersion, firmwareKey, [&] { return QVariant(FirmwareVersionText(heartbeat)); }, views,
        &m_firmwareVersionTexts);
    // The side version follows the firmware revision; without one the attribute keeps its value
    // (read as a number, so "0" when it had none).
    WriteBuilt(
        kFirmwareSideVersion, heartbeat.firmwareVersionRevision,
        [&] {
            return QVariant(heartbeat.firmwareVersionRevision != 0
                                ? Decimal(heartbeat.firmwareVersionRevision)
                                : Decimal(CurrentValue(kFirmwareSideVersion).toUInt()));
        },
        views);
    WriteBuilt(
        kHardwareVersion, (quint64(heartbeat.hardwareVersionMajor) << 8) | heartbeat.hardwareVersionMinor,
        [&] {
            return QVariant(JoinVersion({heartbeat.hardwareVersionMajor, heartbeat.hardwareVersionMinor}));
        },
        views, &m_hardwareVersionTexts);
    Write(kLowFreqRolloffAvailable, Int(heartbeat.GetLowFreqRolloffAvailable()), views);
    Write(kStatLedBrightnessSupported, statusLedBrightnessSupported, views);
    Write(kAudioLedsSupported, audioLedsSupported, views);

    Write(kFirmwareMajor, Int(heartbeat.firmwareVersionMajor), views);
    Write(kFirmwareMinor, Int(heartbeat.firmwareVersionMinor), views);
    Write(kFirmwareRevision, Int(heartbeat.firmwareVersionRevision), views);
    Write(kHardwareMajor, Int(heartbeat.hardwareVersionMajor), views);
    Write(kHardwareMinor, Int(heartbeat.hardwareVersionMinor), views);
    Write(kHardwareRevision, Int(0), views);
}

void HeartbeatMapping::MapConfigConstraints(uint8_t productId, ItemViewList_t &views)
{
    Resolve();
    // The fixed limits go in once, with the first accepted heartbeat; changed later by other means,
    // they stay changed.
    const MapAttributeItem *pMuteMode = SlotOf(kMuteMode).write.GetNode();
    const QVariant muteModeMin = pMuteMode ? pMuteMode->GetSubItemValue(Limit::sValueMin)
                                           : m_tree.GetSubItemValue(Item::sMuteMode, Limit::sValueMin);
    if (!muteModeMin.isValid()) {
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

    Write(kNameLengthMax, UInt(NameLengthMax(productId)), views);
    Write(kPaPowerSelectedMax, CurrentValue(kPaPowerCount), views);
    Write(kFrequencyValueMin, CurrentValue(kFrequencyMin), views);
    Write(kFrequencyValueMax, CurrentValue(kFrequencyMax), views);
    Write(kFrequencyValueStep, CurrentValue(kFrequencyStep), views);
    Write(kCompandingTableSelectedMax, Int(255), views);
    Write(kLowFreqRolloffSelectedMax, Int(255), views);
    Write(kAudioMicGainMin, MicGainMin(productId), views);
    Write(kAudioMicGainMax, MicGainMax(productId), views);
}

void HeartbeatMapping::MapConfig(const Heartbeat_t &heartbeat, uint16_t linkId, ItemViewList_t &views)
{
    Resolve();
    QVariant onOffButtonMode;
    QVariant heartbeatLedEnabled;
    QVariant statusLedBrightness;
    QVariant audioLedsMode;
    QVariant auxButtonMode;
    ParseUiFeatureMaskConfig(heartbeat.uiType, heartbeat.uiFeatureBitMask, onOffButtonMode, heartbeatLedEnabled,
                             statusLedBrightness, audioLedsMode, auxButtonMode);

    Write(kName, heartbeat.name, views);
    Write(kSleepWakeInterval, Int(heartbeat.sleepWakeInterval), views);
    Write(kSleepWakeDuration, Int(heartbeat.sleepWakeDuration), views);
    Write(kPaPowerSelected, Int(heartbeat.paPowerSelected), views);
    Write(kFrequency, UInt(heartbeat.frequency), views);
    Write(kRfModemChannel, Int(heartbeat.rfModemChannel), views);
    Write(kPowerMode, Int(heartbeat.GetPowerMode()), views);
    Write(kMuteMode, Int(heartbeat.GetMuteMode()), views);
    Write(kGroupMask, UInt(heartbeat.groupMask), views);
    Write(kAudioMicGain, Int(heartbeat.audioMicGain), views);
    Write(kLinkId, Int(linkId), views);
    Write(kCompandingTableSelected, Int(heartbeat.compandingTableSelected), views);
    Write(kLowFreqRolloffSelected, Int(heartbeat.GetLowFreqRolloffSelected()), views);
    Write(kOnOffButtonMode, onOffButtonMode, views);
    Write(kHeartbeatLedEnabled, heartbeatLedEnabled, views);
    Write(kStatLedBrightness, statusLedBrightness, views);
    Write(kAudioLedsMode, audioLedsMode, views);
    Write(kAuxButtonMode, auxButtonMode, views);
}

void HeartbeatMapping::MapStatus(const Heartbeat_t &heartbeat, const QDateTime &now, ItemViewList_t &views)
{
    Resolve();
    Write(kBatteryVoltage, Int(heartbeat.batteryVoltage), views);
    Write(kChargeState, Int(heartbeat.GetChargeState()), views);
    Write(kStatusLock, Int(heartbeat.GetStatusLock()), views);
    Write(kEncryptionEnabled, Int(heartbeat.GetEncryptionEnabled()), views);
    Write(kResetCode, Int(heartbeat.resetCode), views);
    Write(kHeartbeatCounter, Int(heartbeat.heartbeatCounter), views);
    Write(kMcuTemperature, Int(heartbeat.mcuTemperature), views);
    Write(kFaultCounter, Int(heartbeat.faultCounter), views);
    Write(kBatteryStateOfCharge, Int(heartbeat.batteryStateOfCharge), views);
    Write(kBatteryAverageCurrent, Int(heartbeat.batteryAverageCurrent), views);
    Write(kBatteryTemperature, BatteryTemperature(heartbeat.batteryTemperature), views);
    Write(kBatteryAveragePower, Int(heartbeat.batteryAveragePower), views);
    Write(kBatteryFullAvailableCapacity, Int(heartbeat.batteryFullAvailableCapacity), views);
    Write(kBatteryRemainingCapacity, Int(heartbeat.batteryRemainingCapacity), views);
    Write(kLastHeartbeat, now, views);
    Write(kInControlRange, true, views);
    Write(kInMonitorRange, true, views);
}

} // namespace Zelt
} // namespace Orvo
