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
    Q_ASSERT(m_slots.size() == size_t(kSlotCount));
    static_assert(kSlotCount <= 128, "one bit per write in the two words of a SlotMask_t");
    m_alwaysNew.Set(kHeartbeatCounter, true);
    m_alwaysNew.Set(kLastHeartbeat, true);
    for (int id = 0; id < kBatteryVoltage; ++id)
        m_settingWrites.Set(id, true);
}

void HeartbeatMapping::Resolve()
{
    if (m_fResolved && m_nStructureVersion == m_tree.GetStructureVersion())
        return;
    m_knownCurrent.Clear();
    m_sharesAttribute.Clear();
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot_t &slot = m_slots[i];
        // Looked up without the debug line of a missing attribute: the write logs it.
        slot.write.Bind(m_tree.Contains(*slot.pItem) ? m_tree.FindMapItem(*slot.pItem) : nullptr);
        m_bound.Set(int(i), slot.write.GetNode() != nullptr);
    }
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const MapAttributeItem *pNode = m_slots[i].write.GetNode();
        for (size_t j = i + 1; pNode && j < m_slots.size(); ++j) {
            if (m_slots[j].write.GetNode() == pNode) {
                m_sharesAttribute.Set(int(i), true);
                m_sharesAttribute.Set(int(j), true);
            }
        }
    }
    ForgetAheadNodes();
    m_nStructureVersion = m_tree.GetStructureVersion();
    m_fResolved = true;
    m_fAllCurrentKnown = false;
    m_fWritesAtApplyEndKnown = false;
}

void HeartbeatMapping::DiscountWrites(quint64 nWrites)
{
    m_nWritesAtApplyEnd += nWrites;
    m_nAllCurrentAtWrites += nWrites;
}

void HeartbeatMapping::CheckForeignWrites()
{
    if (m_fWritesAtApplyEndKnown && m_nWritesAtApplyEnd == m_tree.GetItemWrites())
        return;
    m_knownCurrent.Clear();
}

bool HeartbeatMapping::IsCurrent(int id)
{
    if (m_knownCurrent.Test(id))
        return true;
    const bool fCurrent = m_slots[id].write.IsCurrent();
    m_knownCurrent.Set(id, fCurrent && !m_sharesAttribute.Test(id));
    return fCurrent;
}

void HeartbeatMapping::NoteAheadOfNextApply()
{
    m_aheadNodes.clear();
    m_likelyWrittenNodes.clear();
    // What is still known current was neither written nor looked at: nothing moved it. The others
    // were looked at or written by this Apply, so these looks find their attributes in the
    // processor's cache, where the next Apply would find them no longer.
    (m_sharesAttribute & ~m_knownCurrent & m_bound).ForEach([this](int id) {
        m_knownCurrent.Set(id, m_slots[id].write.IsCurrent());
    });
    const SlotMask_t likelyWritten = LikelyWritten() & m_bound;
    ((likelyWritten | ~m_knownCurrent) & m_bound).ForEach([&](int id) {
        const MapAttributeItem *pNode = m_slots[id].write.GetNode();
        m_aheadNodes.push_back(pNode);
        if (likelyWritten.Test(id))
            m_likelyWrittenNodes.push_back(pNode);
    });
    // The first heartbeats name nearly every attribute, the later ones a few: the room of the first
    // ones is not kept for each of hundreds of transmitters.
    for (std::vector<const MapAttributeItem *> *pNodes : {&m_aheadNodes, &m_likelyWrittenNodes}) {
        if (pNodes->capacity() > 2 * pNodes->size() + 8)
            pNodes->shrink_to_fit();
    }
}

void HeartbeatMapping::ForgetAheadNodes()
{
    m_aheadNodes.clear();
    m_likelyWrittenNodes.clear();
}

void HeartbeatMapping::Store(SlotId_e id, const QVariant &value, ItemViewList_t &views)
{
    Slot_t &slot = SlotOf(id);
    // What the mapping writes for the first time, or after the attribute had settled, is most likely
    // there to stay (a setting, a version, a limit): its map is shared with the identical ones of
    // other transmitters before its view goes out, so that the store's row holds the shared map too.
    // A reading that moves from one heartbeat to the next keeps a map of its own.
    const auto share = !m_alwaysNew.Test(id) && (!slot.fStored || slot.nIdleApplies == s_nIdleApplies)
                           ? AttributeWriteCache::Share_e::Identical
                           : AttributeWriteCache::Share_e::Own;
    slot.fStored = true;
    if (slot.pSubItem)
        slot.write.StoreSubItem(*slot.pItem, *slot.pSubItem, value, views, share);
    else
        slot.write.Store(*slot.pItem, value, views, share);
    // The other writes into this attribute find its revision moved: what was known of them is not.
    if (m_sharesAttribute.Test(id)) {
        for (size_t i = 0; i < m_slots.size(); ++i) {
            if (int(i) != id && m_slots[i].write.GetNode() == slot.write.GetNode())
                m_knownCurrent.Set(int(i), false);
        }
    }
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
    if (m_alwaysNew.Test(id) || slot.write.Accept(value))
        Store(id, value, views);
    // Written through its cache, or left out because it was current: current now.
    m_knownCurrent.Set(id, !m_sharesAttribute.Test(id));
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
    // Stored through its cache, or left out because it was current: current after this.
    m_knownCurrent.Set(id, !m_sharesAttribute.Test(id));
    if (!slot.write.Accept(QVariant(key)))
        return;
    if (!pMemo) {
        Store(id, makeValue(), views);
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
    Store(id, memo.texts[0], views);
}

bool HeartbeatMapping::Unchanged(SlotId_e id, bool fSameFields)
{
    return m_pLast && fSameFields && IsCurrent(id);
}

template <typename MakeValue>
void HeartbeatMapping::WriteUnlessSame(SlotId_e id, bool fSameFields, MakeValue makeValue, ItemViewList_t &views)
{
    const bool fLeftOut = Unchanged(id, fSameFields);
    m_leftOut.Set(id, fLeftOut);
    if (!fLeftOut)
        Write(id, makeValue(), views);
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

// Every field of the record that UpdateProperties, UpdateConfigConstraints or UpdateConfig read: all
// but the counter, the readings of UpdateStatus and the fields that no operation reads (the last RSSI
// the transmitter heard, the side version byte, the reserved bytes). The status bits hold the power
// and mute modes besides the status flags.
auto SettingFields(const TransmitterDevicePayload::Packet::Payload::Heartbeat_t &h)
{
    return std::tie(h.productId, h.firmwareVersionMajor, h.hardwareVersionMajor, h.statusBits, h.firmwareVersionMinor,
                    h.firmwareVersionRevision, h.hardwareFeatures, h.audioMicGain, h.rfModemChannel,
                    h.rfModemPowerInner, h.ledEnable, h.sleepWakeInterval, h.sleepWakeDuration, h.frequency,
                    h.frequencyMin, h.frequencyMax, h.frequencyStep, h.groupMask, h.uiFeatureBitMask, h.paPowerCount,
                    h.paPowerSelected, h.paPowerLevel1, h.paPowerLevel2, h.paPowerLevel3, h.paPowerLevel4,
                    h.paPowerLevel5, h.compandingTableAvailable, h.compandingTableSelected, h.name, h.uiType,
                    h.batteryDesignedCapacity, h.rfModemPowerOuter, h.hardwareVersionMinor, h.lowFreqRolloff);
}

} // namespace

void HeartbeatMapping::ReadUnknownUiType(const Heartbeat_t &heartbeat)
{
    // (A UI type that the codec knows gives no line, so the mask is read only for one it does not.)
    if (heartbeat.uiType > PushMicrophoneUi) {
        QVariant unused[7];
        ParseUiFeatureMaskProperties(heartbeat.uiType, heartbeat.uiFeatureBitMask, unused[0], unused[1]);
        ParseUiFeatureMaskConfig(heartbeat.uiType, heartbeat.uiFeatureBitMask, unused[2], unused[3], unused[4],
                                 unused[5], unused[6]);
    }
}

bool HeartbeatMapping::AllSlotsUnchanged()
{
    for (int id = 0; id < kSlotCount; ++id) {
        if (!IsCurrent(id))
            return false;
    }
    return true;
}

void HeartbeatMapping::NoteIdleSlots()
{
    // A write left out found its attribute as it had left it: idle, and once counted idle enough,
    // nothing more to do (neither its slot nor the attribute is even looked at).
    (~(m_leftOut & m_settled) & m_bound).ForEach([this](int id) {
        Slot_t &slot = m_slots[id];
        MapAttributeItem *pNode = slot.write.GetNode();
        const quint64 nRevision = pNode->GetRevision();
        if (nRevision != slot.nSeenRevision) {
            slot.nSeenRevision = nRevision;
            slot.nIdleApplies = 0;
            m_settled.Set(id, false);
        } else if (slot.nIdleApplies < s_nIdleApplies && ++slot.nIdleApplies == s_nIdleApplies) {
            m_settled.Set(id, true);
            pNode->ShareIdenticalMap();
        }
    });
}

void HeartbeatMapping::Prefetch() const
{
    // The slots of the writes that Apply is likely to make or look at (the masks tell which), and
    // their attributes.
    ((LikelyWritten() | ~m_knownCurrent) & m_bound).ForEach([this](int id) {
        AttributeWriteCache::PrefetchBytes(&m_slots[id], sizeof(Slot_t));
    });
    for (const MapAttributeItem *pNode : m_aheadNodes)
        AttributeWriteCache::Prefetch(pNode);
}

void HeartbeatMapping::Apply(const Heartbeat_t &heartbeat, bool fSecured, uint16_t linkId, const QDateTime &now,
                             ItemViewList_t &views)
{
    Resolve();
    CheckForeignWrites();
    // Every write of a full mapping, and AllSlotsUnchanged, looks at its attribute first (whether it
    // is current) unless it is known current, and a write looks at what the attribute holds: the
    // attributes are asked for all at once, before the first look, and for those that are likely
    // written what their writes read as well (the attributes themselves are there by then when the
    // caller asked for them ahead, Prefetch).
    const auto prefetch = [this]() {
        if (!m_fLastApplied)
            return;
        (~m_knownCurrent & m_bound).ForEach([this](int id) { m_slots[id].write.Prefetch(); });
        for (const MapAttributeItem *pNode : m_likelyWrittenNodes)
            pNode->PrefetchForWrite();
    };
    const bool fSameButCounter = m_fLastApplied && fSecured == m_fLastSecured && linkId == m_wLastLinkId
                                 && FieldsButCounter(heartbeat) == FieldsButCounter(m_lastHeartbeat);
    // The tree's attributes found all current, and no attribute of the tree written since (by the
    // tree's count of writes): still all current, without a look at each.
    const bool fKnownCurrent = fSameButCounter && m_fAllCurrentKnown && m_nAllCurrentAtWrites == m_tree.GetItemWrites();
    if (!fKnownCurrent)
        prefetch();
    // A heartbeat that repeats the last one but for its counter, into a tree that nothing else
    // changed since: every other write would be left out one by one, so only these four are made.
    // The UI mask is still read, for the debug line of a UI type that the codec does not know.
    if (fSameButCounter && (fKnownCurrent || AllSlotsUnchanged())) {
        ReadUnknownUiType(heartbeat);
        Write(kHeartbeatCounter, Int(heartbeat.heartbeatCounter), views);
        Write(kLastHeartbeat, now, views);
        Write(kInControlRange, true, views);
        Write(kInMonitorRange, true, views);
        // These writes went through the write caches, which stay current: so is every attribute.
        m_fAllCurrentKnown = true;
        m_nAllCurrentAtWrites = m_tree.GetItemWrites();
        if (m_nShortApplies < s_nIdleApplies) {
            ++m_nShortApplies;
            NoteIdleSlots();
            NoteAheadOfNextApply();
        }
    } else {
        m_fAllCurrentKnown = false;
        // Each write whose fields are those of the last record, into an attribute that nothing
        // changed since, is left out before its value is made (Unchanged).
        m_pLast = m_fLastApplied ? &m_lastHeartbeat : nullptr;
        // A record whose settings, versions and limits are those of the last one (only its readings
        // moved), into attributes of theirs that are all known current: each of their writes would be
        // left out one by one, so they are marked left out at once and only the readings are mapped.
        const bool fSettingsSame = m_pLast && fSecured == m_fLastSecured && linkId == m_wLastLinkId
                                   && SettingFields(heartbeat) == SettingFields(m_lastHeartbeat)
                                   && !(m_settingWrites & ~m_knownCurrent).Any();
        if (fSettingsSame) {
            ReadUnknownUiType(heartbeat);
            m_leftOut = m_leftOut | m_settingWrites;
        } else {
            MapProperties(heartbeat, fSecured, views);
            MapConfigConstraints(heartbeat.productId, views);
            MapConfig(heartbeat, linkId, views);
        }
        MapStatus(heartbeat, now, views);
        m_pLast = nullptr;
        m_nShortApplies = 0;
        NoteIdleSlots();
        NoteAheadOfNextApply();
    }
    m_lastHeartbeat = heartbeat;
    m_fLastSecured = fSecured;
    m_wLastLinkId = linkId;
    m_fLastApplied = true;
    m_nWritesAtApplyEnd = m_tree.GetItemWrites();
    m_fWritesAtApplyEndKnown = true;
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
    const Heartbeat_t &h = heartbeat;
    // The record mapped last (for the writes that Unchanged leaves out), or h itself when there is none.
    const Heartbeat_t &l = m_pLast ? *m_pLast : h;
    const bool fUiSame = h.uiType == l.uiType && h.uiFeatureBitMask == l.uiFeatureBitMask;
    const bool fLedsSame = Unchanged(kStatLedBrightnessSupported, fUiSame) && Unchanged(kAudioLedsSupported, fUiSame);
    QVariant statusLedBrightnessSupported;
    QVariant audioLedsSupported;
    // (Read for a UI type that the codec does not know also when nothing is written: its debug line.)
    if (!fLedsSame || h.uiType > PushMicrophoneUi)
        ParseUiFeatureMaskProperties(h.uiType, h.uiFeatureBitMask, statusLedBrightnessSupported, audioLedsSupported);

    WriteUnlessSame(
        kIsSecured, fSecured == m_fLastSecured, [&] { return QVariant(fSecured); }, views);
    WriteUnlessSame(
        kProductId, h.productId == l.productId, [&] { return Int(h.productId); }, views);
    WriteUnlessSame(
        kHardwareFeatures, h.hardwareFeatures == l.hardwareFeatures, [&] { return Int(h.hardwareFeatures); }, views);
    WriteUnlessSame(
        kRfModemPowerInner, h.rfModemPowerInner == l.rfModemPowerInner, [&] { return Int(h.rfModemPowerInner); },
        views);
    WriteUnlessSame(
        kRfModemPowerOuter, h.rfModemPowerOuter == l.rfModemPowerOuter, [&] { return Int(h.rfModemPowerOuter); },
        views);
    WriteUnlessSame(
        kLedEnable, h.ledEnable == l.ledEnable, [&] { return Int(h.ledEnable); }, views);
    WriteUnlessSame(
        kFrequencyMin, h.frequencyMin == l.frequencyMin, [&] { return UInt(h.frequencyMin); }, views);
    WriteUnlessSame(
        kFrequencyMax, h.frequencyMax == l.frequencyMax, [&] { return UInt(h.frequencyMax); }, views);
    WriteUnlessSame(
        kFrequencyStep, h.frequencyStep == l.frequencyStep, [&] { return Int(h.frequencyStep); }, views);
    WriteUnlessSame(
        kPaPowerCount, h.paPowerCount == l.paPowerCount, [&] { return Int(h.paPowerCount); }, views);
    WriteUnlessSame(
        kPaPowerLevel1, h.paPowerLevel1 == l.paPowerLevel1, [&] { return Int(h.paPowerLevel1); }, views);
    WriteUnlessSame(
        kPaPowerLevel2, h.paPowerLevel2 == l.paPowerLevel2, [&] { return Int(h.paPowerLevel2); }, views);
    WriteUnlessSame(
        kPaPowerLevel3, h.paPowerLevel3 == l.paPowerLevel3, [&] { return Int(h.paPowerLevel3); }, views);
    WriteUnlessSame(
        kPaPowerLevel4, h.paPowerLevel4 == l.paPowerLevel4, [&] { return Int(h.paPowerLevel4); }, views);
    WriteUnlessSame(
        kPaPowerLevel5, h.paPowerLevel5 == l.paPowerLevel5, [&] { return Int(h.paPowerLevel5); }, views);
    WriteUnlessSame(
        kCompandingTableAvailable, h.compandingTableAvailable == l.compandingTableAvailable,
        [&] { return Int(h.compandingTableAvailable); }, views);
    WriteUnlessSame(
        kCompandingTableSelectedProperty, h.compandingTableSelected == l.compandingTableSelected,
        [&] { return Int(h.compandingTableSelected); }, views);
    WriteUnlessSame(
        kUiType, h.uiType == l.uiType, [&] { return Int(h.uiType); }, views);
    WriteUnlessSame(
        kBatteryDesignedCapacity, h.batteryDesignedCapacity == l.batteryDesignedCapacity,
        [&] { return Int(h.batteryDesignedCapacity); }, views);
    // The texts are built only when the fields they are made of changed.
    const auto firmwareKeyOf = [](const Heartbeat_t &r) {
        return (quint64(r.productId) << 24) | (quint64(r.firmwareVersionMajor) << 16)
               | (quint64(r.firmwareVersionMinor) << 8) | r.firmwareVersionRevision;
    };
    const quint64 firmwareKey = firmwareKeyOf(h);
    m_leftOut.Set(kFirmwareVersion, Unchanged(kFirmwareVersion, firmwareKey == firmwareKeyOf(l)));
    if (!m_leftOut.Test(kFirmwareVersion))
        WriteBuilt(
            kFirmwareVersion, firmwareKey, [&] { return QVariant(FirmwareVersionText(h)); }, views,
            &m_firmwareVersionTexts);
    // The side version follows the firmware revision; without one the attribute keeps its value
    // (read as a number, so "0" when it had none).
    m_leftOut.Set(kFirmwareSideVersion,
                  Unchanged(kFirmwareSideVersion, h.firmwareVersionRevision == l.firmwareVersionRevision));
    if (!m_leftOut.Test(kFirmwareSideVersion))
        WriteBuilt(
            kFirmwareSideVersion, h.firmwareVersionRevision,
            [&] {
                return QVariant(h.firmwareVersionRevision != 0 ? Decimal(h.firmwareVersionRevision)
                                                               : Decimal(CurrentValue(kFirmwareSideVersion).toUInt()));
            },
            views);
    const auto hardwareKeyOf = [](const Heartbeat_t &r) {
        return (quint64(r.hardwareVersionMajor) << 8) | r.hardwareVersionMinor;
    };
    const quint64 hardwareKey = hardwareKeyOf(h);
    m_leftOut.Set(kHardwareVersion, Unchanged(kHardwareVersion, hardwareKey == hardwareKeyOf(l)));
    if (!m_leftOut.Test(kHardwareVersion))
        WriteBuilt(
            kHardwareVersion, hardwareKey,
            [&] {
                return QVariant(JoinVersion({h.hardwareVersionMajor, h.hardwareVersionMinor}));
            },
            views, &m_hardwareVersionTexts);
    WriteUnlessSame(
        kLowFreqRolloffAvailable, h.lowFreqRolloff == l.lowFreqRolloff,
        [&] { return Int(h.GetLowFreqRolloffAvailable()); }, views);
    m_leftOut.Set(kStatLedBrightnessSupported, fLedsSame);
    m_leftOut.Set(kAudioLedsSupported, fLedsSame);
    if (!fLedsSame) {
        Write(kStatLedBrightnessSupported, statusLedBrightnessSupported, views);
        Write(kAudioLedsSupported, audioLedsSupported, views);
    }

    WriteUnlessSame(
        kFirmwareMajor, h.firmwareVersionMajor == l.firmwareVersionMajor, [&] { return Int(h.firmwareVersionMajor); },
        views);
    WriteUnlessSame(
        kFirmwareMinor, h.firmwareVersionMinor == l.firmwareVersionMinor, [&] { return Int(h.firmwareVersionMinor); },
        views);
    WriteUnlessSame(
        kFirmwareRevision, h.firmwareVersionRevision == l.firmwareVersionRevision,
        [&] { return Int(h.firmwareVersionRevision); }, views);
    WriteUnlessSame(
        kHardwareMajor, h.hardwareVersionMajor == l.hardwareVersionMajor, [&] { return Int(h.hardwareVersionMajor); },
        views);
    WriteUnlessSame(
        kHardwareMinor, h.hardwareVersionMinor == l.hardwareVersionMinor, [&] { return Int(h.hardwareVersionMinor); },
        views);
    WriteUnlessSame(
        kHardwareRevision, true, [] { return Int(0); }, views);
}

void HeartbeatMapping::MapConfigConstraints(uint8_t productId, ItemViewList_t &views)
{
    Resolve();
    // The fixed limits go in once, with the first accepted heartbeat; changed later by other means,
    // they stay changed.
    // (After a mapping, they are there until something else writes "muteMode".)
    const MapAttributeItem *pMuteMode = SlotOf(kMuteMode).write.GetNode();
    const bool fFixedLimitsKnown = m_pLast && SlotOf(kMuteMode).write.IsCurrent();
    const QVariant muteModeMin = fFixedLimitsKnown ? QVariant(0)
                                 : pMuteMode       ? pMuteMode->GetSubItemValue(Limit::sValueMin)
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

    // A limit that copies a property has the same input as last time when this Apply left the
    // property's write out: nothing wrote the property since the last Apply read it.
    const bool fSameProduct = !m_pLast || productId == m_pLast->productId;
    const auto propertyLeftOut = [this](SlotId_e property) { return m_pLast && m_leftOut.Test(property); };
    WriteUnlessSame(
        kNameLengthMax, fSameProduct, [&] { return UInt(NameLengthMax(productId)); }, views);
    WriteUnlessSame(
        kPaPowerSelectedMax, propertyLeftOut(kPaPowerCount), [&] { return CurrentValue(kPaPowerCount); }, views);
    WriteUnlessSame(
        kFrequencyValueMin, propertyLeftOut(kFrequencyMin), [&] { return CurrentValue(kFrequencyMin); }, views);
    WriteUnlessSame(
        kFrequencyValueMax, propertyLeftOut(kFrequencyMax), [&] { return CurrentValue(kFrequencyMax); }, views);
    WriteUnlessSame(
        kFrequencyValueStep, propertyLeftOut(kFrequencyStep), [&] { return CurrentValue(kFrequencyStep); }, views);
    WriteUnlessSame(
        kCompandingTableSelectedMax, true, [] { return Int(255); }, views);
    WriteUnlessSame(
        kLowFreqRolloffSelectedMax, true, [] { return Int(255); }, views);
    WriteUnlessSame(
        kAudioMicGainMin, fSameProduct, [&] { return MicGainMin(productId); }, views);
    WriteUnlessSame(
        kAudioMicGainMax, fSameProduct, [&] { return MicGainMax(productId); }, views);
}

void HeartbeatMapping::MapConfig(const Heartbeat_t &heartbeat, uint16_t linkId, ItemViewList_t &views)
{
    Resolve();
    const Heartbeat_t &h = heartbeat;
    const Heartbeat_t &l = m_pLast ? *m_pLast : h;
    const bool fUiSame = h.uiType == l.uiType && h.uiFeatureBitMask == l.uiFeatureBitMask;
    const bool fUiWritesSame = Unchanged(kOnOffButtonMode, fUiSame) && Unchanged(kHeartbeatLedEnabled, fUiSame)
                               && Unchanged(kStatLedBrightness, fUiSame) && Unchanged(kAudioLedsMode, fUiSame)
                               && Unchanged(kAuxButtonMode, fUiSame);
    QVariant onOffButtonMode;
    QVariant heartbeatLedEnabled;
    QVariant statusLedBrightness;
    QVariant audioLedsMode;
    QVariant auxButtonMode;
    if (!fUiWritesSame || h.uiType > PushMicrophoneUi)
        ParseUiFeatureMaskConfig(h.uiType, h.uiFeatureBitMask, onOffButtonMode, heartbeatLedEnabled,
                                 statusLedBrightness, audioLedsMode, auxButtonMode);

    WriteUnlessSame(
        kName, h.name == l.name, [&] { return QVariant(h.name); }, views);
    WriteUnlessSame(
        kSleepWakeInterval, h.sleepWakeInterval == l.sleepWakeInterval, [&] { return Int(h.sleepWakeInterval); },
        views);
    WriteUnlessSame(
        kSleepWakeDuration, h.sleepWakeDuration == l.sleepWakeDuration, [&] { return Int(h.sleepWakeDuration); },
        views);
    WriteUnlessSame(
        kPaPowerSelected, h.paPowerSelected == l.paPowerSelected, [&] { return Int(h.paPowerSelected); }, views);
    WriteUnlessSame(
        kFrequency, h.frequency == l.frequency, [&] { return UInt(h.frequency); }, views);
    WriteUnlessSame(
        kRfModemChannel, h.rfModemChannel == l.rfModemChannel, [&] { return Int(h.rfModemChannel); }, views);
    WriteUnlessSame(
        kPowerMode, h.GetPowerMode() == l.GetPowerMode(), [&] { return Int(h.GetPowerMode()); }, views);
    WriteUnlessSame(
        kMuteMode, h.GetMuteMode() == l.GetMuteMode(), [&] { return Int(h.GetMuteMode()); }, views);
    WriteUnlessSame(
        kGroupMask, h.groupMask == l.groupMask, [&] { return UInt(h.groupMask); }, views);
    WriteUnlessSame(
        kAudioMicGain, h.audioMicGain == l.audioMicGain, [&] { return Int(h.audioMicGain); }, views);
    WriteUnlessSame(
        kLinkId, linkId == m_wLastLinkId, [&] { return Int(linkId); }, views);
    WriteUnlessSame(
        kCompandingTableSelected, h.compandingTableSelected == l.compandingTableSelected,
        [&] { return Int(h.compandingTableSelected); }, views);
    WriteUnlessSame(
        kLowFreqRolloffSelected, h.GetLowFreqRolloffSelected() == l.GetLowFreqRolloffSelected(),
        [&] { return Int(h.GetLowFreqRolloffSelected()); }, views);
    for (const SlotId_e id :
         {kOnOffButtonMode, kHeartbeatLedEnabled, kStatLedBrightness, kAudioLedsMode, kAuxButtonMode})
        m_leftOut.Set(id, fUiWritesSame);
    if (!fUiWritesSame) {
        Write(kOnOffButtonMode, onOffButtonMode, views);
        Write(kHeartbeatLedEnabled, heartbeatLedEnabled, views);
        Write(kStatLedBrightness, statusLedBrightness, views);
        Write(kAudioLedsMode, audioLedsMode, views);
        Write(kAuxButtonMode, auxButtonMode, views);
    }
}

void HeartbeatMapping::MapStatus(const Heartbeat_t &heartbeat, const QDateTime &now, ItemViewList_t &views)
{
    Resolve();
    const Heartbeat_t &h = heartbeat;
    const Heartbeat_t &l = m_pLast ? *m_pLast : h;
    WriteUnlessSame(
        kBatteryVoltage, h.batteryVoltage == l.batteryVoltage, [&] { return Int(h.batteryVoltage); }, views);
    WriteUnlessSame(
        kChargeState, h.GetChargeState() == l.GetChargeState(), [&] { return Int(h.GetChargeState()); }, views);
    WriteUnlessSame(
        kStatusLock, h.GetStatusLock() == l.GetStatusLock(), [&] { return Int(h.GetStatusLock()); }, views);
    WriteUnlessSame(
        kEncryptionEnabled, h.GetEncryptionEnabled() == l.GetEncryptionEnabled(),
        [&] { return Int(h.GetEncryptionEnabled()); }, views);
    WriteUnlessSame(
        kResetCode, h.resetCode == l.resetCode, [&] { return Int(h.resetCode); }, views);
    Write(kHeartbeatCounter, Int(h.heartbeatCounter), views);
    WriteUnlessSame(
        kMcuTemperature, h.mcuTemperature == l.mcuTemperature, [&] { return Int(h.mcuTemperature); }, views);
    WriteUnlessSame(
        kFaultCounter, h.faultCounter == l.faultCounter, [&] { return Int(h.faultCounter); }, views);
    WriteUnlessSame(
        kBatteryStateOfCharge, h.batteryStateOfCharge == l.batteryStateOfCharge,
        [&] { return Int(h.batteryStateOfCharge); }, views);
    WriteUnlessSame(
        kBatteryAverageCurrent, h.batteryAverageCurrent == l.batteryAverageCurrent,
        [&] { return Int(h.batteryAverageCurrent); }, views);
    WriteUnlessSame(
        kBatteryTemperature, h.batteryTemperature == l.batteryTemperature,
        [&] { return BatteryTemperature(h.batteryTemperature); }, views);
    WriteUnlessSame(
        kBatteryAveragePower, h.batteryAveragePower == l.batteryAveragePower,
        [&] { return Int(h.batteryAveragePower); }, views);
    WriteUnlessSame(
        kBatteryFullAvailableCapacity, h.batteryFullAvailableCapacity == l.batteryFullAvailableCapacity,
        [&] { return Int(h.batteryFullAvailableCapacity); }, views);
    WriteUnlessSame(
        kBatteryRemainingCapacity, h.batteryRemainingCapacity == l.batteryRemainingCapacity,
        [&] { return Int(h.batteryRemainingCapacity); }, views);
    Write(kLastHeartbeat, now, views);
    WriteUnlessSame(
        kInControlRange, true, [] { return QVariant(true); }, views);
    WriteUnlessSame(
        kInMonitorRange, true, [] { return QVariant(true); }, views);
}

} // namespace Zelt
} // namespace Orvo
