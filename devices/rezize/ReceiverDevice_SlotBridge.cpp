// The Rezize receiver's side of its slot transmitters: their ids, the active slot of a channel, the
// reports relayed to them and the answers to their get and set requests.

#include "core/Utils.h"
#include "devices/rezize/DevicePayload.h"
#include "devices/rezize/ReceiverDevice.h"
#include "devices/rezize/TransmitterDevice.h"

namespace Orvo {
namespace Rezize {

namespace {

using Item = ReceiverDevice::Attributes::Item;
using DeviceItem = Item::DeviceItem;
using ChannelItem = Item::ChannelItem;
using SlotItem = Item::SlotItem;
using TxItem = TransmitterDevice::Attributes::Item;
using Collection_t = QMap<QString, QMap<QString, QVariant>>;

// One pair addresses a channel and two address a slot; ParseNestedItems takes the same shapes
// apart again.
AttributeItem::NestedItems_t ChannelPath(const QString &sChannel)
{
    return {{DeviceItem::s_sChannels, sChannel}};
}

AttributeItem::NestedItems_t SlotPath(const QString &sChannel, const QString &sSlot)
{
    return {{DeviceItem::s_sChannels, sChannel}, {ChannelItem::s_sSlots, sSlot}};
}

} // namespace

// The id carries the receiver, channel and slot, and ReadDevicePayload recovers them with
// TransmitterDevice::ParseId. BuildId and ParseId must therefore stay each other's inverse, or
// requests from transmitters are turned away.
QString ReceiverDevice::GetTxId(const QString &sChannel, const QString &sSlot)
{
    return TransmitterDevice::BuildId(GetId(), sChannel, sSlot);
}

// A slot counts as holding a transmitter when its stored model is neither empty nor the unknown
// model. With known models in slots 1 and 4 only, the result is "1", "4". The tree is read afresh
// on each call, so the answer follows the latest stored models.
QStringList ReceiverDevice::GetAllTransmitterSlots(const QString &sChannel)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    QStringList transmitterSlots;
    const QStringList slotIds = GetAllSlots();
    for (const QString &sSlot : slotIds) {
        const QString sModel = pTree->GetValue(SlotPath(sChannel, sSlot), SlotItem::s_sSlotTxModel).toString();
        if (!sModel.isEmpty() && sModel != TxItem::Model::sUnknown)
            transmitterSlots.append(sSlot);
    }
    return transmitterSlots;
}

// Returns what UpdateActiveTransmitterSlot last stored, without checking it against the slots
// again. Empty means that no slot is known to be the one heard.
QString ReceiverDevice::GetActiveTransmitterSlot(const QString &sChannel)
{
    return GetAttributes()->GetValue(ChannelPath(sChannel), ChannelItem::s_sActiveTxSlot).toString();
}

// Finds the slot whose transmitter device id equals the one stored on the channel and records it
// as the active slot. Returns whether there is such a slot. Both ids come from the tree, so it has
// to run after they have been updated there.
bool ReceiverDevice::UpdateActiveTransmitterSlot(const QString &sChannel)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    const AttributeItem::NestedItems_t channelPath = ChannelPath(sChannel);
    const QString sTxDeviceId = pTree->GetValue(channelPath, ChannelItem::s_sTxDeviceId).toString();
    // Handled before any comparison, because an empty id would otherwise match the first slot that
    // has no device id either.
    if (sTxDeviceId.isEmpty()) {
        pTree->SetValue(channelPath, ChannelItem::s_sActiveTxSlot, QString());
        return false;
    }
    const QString sCurrent = GetActiveTransmitterSlot(sChannel);
    // The recorded slot is kept while it still matches. If slots 1 and 3 carry the same id and 3
    // is active, it stays 3; a plain scan would jump to 1.
    if (!sCurrent.isEmpty()
        && pTree->GetValue(SlotPath(sChannel, sCurrent), SlotItem::s_sSlotTxDeviceId).toString() == sTxDeviceId)
        return true;
    const QStringList slotIds = GetAllSlots();
    for (const QString &sSlot : slotIds) {
        if (pTree->GetValue(SlotPath(sChannel, sSlot), SlotItem::s_sSlotTxDeviceId).toString() == sTxDeviceId) {
            pTree->SetValue(channelPath, ChannelItem::s_sActiveTxSlot, sSlot);
            return true;
        }
    }
    // No slot matches, so the old entry is cleared; otherwise channel reports would go on reaching
    // a transmitter that the channel no longer hears.
    pTree->SetValue(channelPath, ChannelItem::s_sActiveTxSlot, QString());
    return false;
}

// Accepts an empty path (device), a valid channel, or a valid channel followed by a valid slot;
// pairs after the second are ignored. The outputs left empty tell the caller which level it was.
// On false sChannel may already be filled, as for {channels, "2"} followed by an antenna, so the
// outputs count only when the result is true.
bool ReceiverDevice::ParseNestedItems(const AttributeItem::NestedItems_t &path, QString &sChannel, QString &sSlot)
{
    sChannel.clear();
    sSlot.clear();
    if (path.isEmpty())
        return true;
    const QPair<QString, QString> &first = path.at(0);
    if (first.first != DeviceItem::s_sChannels || !IsValidChannel(first.second))
        return false;
    sChannel = first.second;
    if (path.size() < 2)
        return true;
    const QPair<QString, QString> &second = path.at(1);
    if (second.first != ChannelItem::s_sSlots || !IsValidSlot(second.second))
        return false;
    sSlot = second.second;
    return true;
}

void ReceiverDevice::LoadTxsModels()
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    const QStringList channels = GetActiveChannels();
    for (const QString &sChannel : channels) {
        const QStringList slotIds = GetAllTransmitterSlots(sChannel);
        for (const QString &sSlot : slotIds) {
            const QString sModel = pTree->GetValue(SlotPath(sChannel, sSlot), SlotItem::s_sSlotTxModel).toString();
            // Sent directly, one payload per slot, since there is a single value and nothing to
            // group.
            BuildSendTxPayload(GetTxId(sChannel, sSlot), {{TxItem::sModel, sModel}});
        }
    }
}

// Sorts the views into one map of values per transmitter id, so that a batch gives each
// transmitter at most one payload of channel values and one of slot values. When a key occurs
// twice for the same transmitter, the later view wins.
void ReceiverDevice::SendToTransmitter(const AttributeItem::ItemViewList_t &transmitterUpdates)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    Collection_t channelRows;
    Collection_t slotRows;
    for (const AttributeItem::ItemView_t &view : transmitterUpdates) {
        QString sChannel;
        QString sSlot;
        // Only the bad view is dropped; the rest of the batch is still relayed.
        if (!ParseNestedItems(view.path, sChannel, sSlot)) {
            Utils::LogWarning({QStringLiteral("Invalid Transmitter ItemView")});
            continue;
        }
        if (sChannel.isEmpty()) {
            // Of the device items only the receiver's name reaches its transmitters.
            if (view.item != TxItem::sRezizeGatewayName)
                continue;
            const QStringList channels = GetActiveChannels();
            for (const QString &sActiveChannel : channels) {
                const QStringList slotIds = GetAllTransmitterSlots(sActiveChannel);
                for (const QString &sTxSlot : slotIds)
                    channelRows[GetTxId(sActiveChannel, sTxSlot)][view.item] = view.value;
            }
            continue;
        }
        if (sSlot.isEmpty()) {
            // A channel view names no slot, so it is meant for the transmitter being heard.
            // Frequency and name are the exceptions handled below.
            sSlot = GetActiveTransmitterSlot(sChannel);
            // The frequency concerns every transmitter linked to the channel, not just the active
            // one. With slots 1 and 2 linked and active and slot 3 in another status, 1 and 2 get
            // the value and 3 does not.
            if (view.item == TxItem::sFrequency) {
                const QStringList slotIds = GetAllTransmitterSlots(sChannel);
                for (const QString &sTxSlot : slotIds) {
                    if (pTree->GetValue(SlotPath(sChannel, sTxSlot), SlotItem::s_sSlotStatus).toString()
                        == TxItem::Status::sLinkedActive)
                        channelRows[GetTxId(sChannel, sTxSlot)][view.item] = view.value;
                }
                continue;
            }
            // A name report also carries the active flag. With an active slot, its transmitter
            // gets true together with the name; without one, every transmitter slot of the channel
            // gets false and the name itself is not relayed.
            if (view.item == TxItem::sName) {
                if (sSlot.isEmpty()) {
                    const QStringList slotIds = GetAllTransmitterSlots(sChannel);
                    for (const QString &sTxSlot : slotIds)
                        channelRows[GetTxId(sChannel, sTxSlot)][TxItem::sActiveTransmitter] = false;
                    continue;
                }
                channelRows[GetTxId(sChannel, sSlot)][TxItem::sActiveTransmitter] = true;
            }
        }
        const QString sId = GetTxId(sChannel, sSlot);
        if (sId.isEmpty())
            continue;
        // The two lookups are independent: a key found in both tables goes into both collections,
        // and one found in neither is dropped.
        if (!FindAttributeKey(s_channelItemMap, view.item).isEmpty())
            channelRows[sId][view.item] = view.value;
        if (!FindAttributeKey(s_slotItemMap, view.item).isEmpty())
            slotRows[sId][view.item] = view.value;
    }
    BuildSendTxPayloads(channelRows);
    BuildSendTxPayloads(slotRows);
}

void ReceiverDevice::BuildSendTxPayloads(const QMap<QString, QMap<QString, QVariant>> &collection)
{
    for (auto it = collection.cbegin(); it != collection.cend(); ++it)
        BuildSendTxPayload(it.key(), it.value());
}

// Wraps the values as a receiver update from this device to one transmitter and hands it out by
// signal. The shared pointer keeps the payload alive for receivers that are reached through a
// queued connection.
void ReceiverDevice::BuildSendTxPayload(const QString &sTransmitterId, const QMap<QString, QVariant> &map)
{
    const auto pPayload = QSharedPointer<DevicePayload>::create();
    pPayload->type = DevicePayload::ReceiverUpdate;
    pPayload->sourceId = GetId();
    pPayload->targetId = sTransmitterId;
    pPayload->destinationIds = QStringList{sTransmitterId};
    pPayload->data = BuildAttributePayload(map);
    emit DevicePayloadAvailable(pPayload);
}

void ReceiverDevice::ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload)
{
    if (!pPayload) {
        Utils::LogDebug({QStringLiteral("Cannot handle empty device payload"), GetId()});
        return;
    }
    QString sReceiverId;
    QString sChannel;
    QString sSlot;
    // The payload is attributed by its sender id alone: channel and slot are taken from there and
    // not from the data. An id that names another receiver, or a channel or slot that is not valid
    // here, ends the request before anything is read or configured.
    TransmitterDevice::ParseId(pPayload->sourceId, sReceiverId, sChannel, sSlot);
    if (sReceiverId != GetId() || !IsValidChannel(sChannel) || !IsValidSlot(sSlot)) {
        Utils::LogDebug({QStringLiteral("Cannot handle device payload sender Id"), pPayload->sourceId, GetId()});
        return;
    }
    switch (pPayload->type) {
    case DevicePayload::GetRequest:
        ParseTransmitterGetRequest(pPayload->sourceId, sChannel, sSlot, ParseItemRequestPayload(pPayload->data));
        break;
    case DevicePayload::SetRequest:
        ParseTransmitterSetRequest(sChannel, sSlot, ParseAttributePayload(pPayload->data));
        break;
    default:
        Utils::LogDebug(
            {QStringLiteral("Cannot handle device payload type"), QString::number(pPayload->type), GetId()});
        break;
    }
}

void ReceiverDevice::ParseTransmitterSetRequest(const QString &sChannel, const QString &sSlot,
                                                const QMap<QString, QVariant> &attributes)
{
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        // The frequency belongs to the channel, so a request from one slot retunes the channel
        // that all its slots share. It is configured on the channel path and never looked up among
        // the slot rows.
        if (it.key() == TxItem::sFrequency) {
            SetConfig(ChannelPath(sChannel), ChannelItem::s_sFrequency, it.value(), false);
            continue;
        }
        // A key that no slot row carries ("activeTransmitter" among them) configures nothing.
        const QString sKey = FindAttributeKey(s_slotItemMap, it.key());
        // The transmitter's key has already been translated into the attribute key, which is why
        // SetConfig is told false.
        if (!sKey.isEmpty())
            SetConfig(SlotPath(sChannel, sSlot), sKey, it.value(), false);
    }
}

void ReceiverDevice::ParseTransmitterGetRequest(const QString &sTransmitterId, const QString &sChannel,
                                                const QString &sSlot, const QList<QString> &items)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    const AttributeItem::NestedItems_t channelPath = ChannelPath(sChannel);
    const AttributeItem::NestedItems_t slotPath = SlotPath(sChannel, sSlot);
    // Decides below which channel values this transmitter may have, since they describe the
    // transmitter being heard. With no active slot recorded, it is false for every valid slot.
    const bool fActive = sSlot == GetActiveTransmitterSlot(sChannel);
    QMap<QString, QVariant> slotAnswer;
    QMap<QString, QVariant> channelAnswer;

    // A list asks for just those items; an empty list asks for everything that has a transmitter
    // key.
    if (!items.isEmpty()) {
        for (const QString &sItem : items) {
            const QString sSlotKey = FindAttributeKey(s_slotItemMap, sItem);
            if (!sSlotKey.isEmpty())
                slotAnswer[sItem] = pTree->GetValue(slotPath, sSlotKey);
            const QString sChannelKey = FindAttributeKey(s_channelItemMap, sItem);
            // When a key exists in both tables, an inactive transmitter gets only its slot value,
            // because the channel value belongs to another transmitter. A key found only in the
            // channel table is answered either way.
            if (!sChannelKey.isEmpty() && (fActive || sSlotKey.isEmpty()))
                channelAnswer[sItem] = pTree->GetValue(channelPath, sChannelKey);
        }
    } else {
        // Device values travel in the channel answer. The channel rows are filled in later, so
        // they win should a key occur in both.
        for (auto it = s_deviceItemMap.cbegin(); it != s_deviceItemMap.cend(); ++it) {
            if (!it.value().sTransmitterKey.isEmpty())
                channelAnswer[it.value().sTransmitterKey] = pTree->GetValue(it.value().sAttributeKey);
        }
        for (auto it = s_slotItemMap.cbegin(); it != s_slotItemMap.cend(); ++it) {
            if (!it.value().sTransmitterKey.isEmpty())
                slotAnswer[it.value().sTransmitterKey] = pTree->GetValue(slotPath, it.value().sAttributeKey);
        }
        for (auto it = s_channelItemMap.cbegin(); it != s_channelItemMap.cend(); ++it) {
            const QString &sTransmitterKey = it.value().sTransmitterKey;
            if (sTransmitterKey.isEmpty())
                continue;
            // A transmitter that the channel does not hear learns nothing of the channel but its
            // frequency: the other keys go as typeless values, which the transmitter skips.
            channelAnswer[sTransmitterKey] = fActive || sTransmitterKey == TxItem::sFrequency
                                                 ? pTree->GetValue(channelPath, it.value().sAttributeKey)
                                                 : QVariant();
        }
        // Written after the loops so that no row can replace it.
        channelAnswer[TxItem::sActiveTransmitter] = fActive;
    }
    // An empty answer is not sent, so a request that names only unknown items gets no reply. The
    // slot values go first; for a key in both tables the active transmitter receives the channel
    // value second.
    if (!slotAnswer.isEmpty())
        BuildSendTxPayload(sTransmitterId, slotAnswer);
    if (!channelAnswer.isEmpty())
        BuildSendTxPayload(sTransmitterId, channelAnswer);
}

} // namespace Rezize
} // namespace Orvo
