// Loading and configuration of the Rezize receiver.

#include "core/Utils.h"
#include "devices/rezize/ReceiverDevice.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QDebug>

namespace Orvo {
namespace Rezize {

namespace {

using Item = ReceiverDevice::Attributes::Item;
using DeviceItem = Item::DeviceItem;
using ChannelItem = Item::ChannelItem;

// Selects how LoadLevel treats a level: which table rows it skips, the wording of the failure
// message and its log severity. Slot has no wording of its own and shares the one used for Device.
enum class Level_e
{
    Device,
    Channel,
    Antenna,
    Slot,
};

} // namespace

bool ReceiverDevice::LoadAttributes()
{
    // Has to come first: the channel and antenna lists used below rest on the model and
    // quadversity mode that this step brings in.
    if (!LoadDeviceAttributes())
        return false;

    // The device items (MODEL and QUADVERSITY_MODE among them) have been reported by now.
    const QStringList active = GetActiveChannels();
    const QStringList channels = GetAllChannels();
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    for (const QString &sChannel : channels) {
        // The element must exist before anything else is done with the channel, since the active
        // flag is written into it and LoadChannelAttributes fails when it finds none. Inactive
        // channels get one too.
        CreateChannelAttributes(sChannel);
        const AttributeItem::NestedItems_t path{{DeviceItem::s_sChannels, sChannel}};
        // An inactive channel is only marked as such. No request is sent for it, so its silence
        // cannot fail the load.
        if (!active.contains(sChannel, Qt::CaseSensitive)) {
            pTree->SetValue(path, ChannelItem::s_sActive, false);
            continue;
        }
        // The first unanswered item ends the whole load, not just this channel. Channels handled
        // earlier keep what they have already stored in the tree.
        if (!LoadChannelAttributes(sChannel))
            return false;
        const QStringList antennas = GetActiveAntennas();
        for (const QString &sAntenna : antennas) {
            if (!LoadAntennasAttributes(sChannel, sAntenna))
                return false;
        }
        const QStringList slotIds = GetAllSlots();
        for (const QString &sSlot : slotIds) {
            if (!LoadSlotsAttributes(sChannel, sSlot))
                return false;
        }
        // Set last, so that a channel is marked active here only after its own items and those of
        // its antennas and slots have all been answered.
        pTree->SetValue(path, ChannelItem::s_sActive, true);
    }
    return true;
}

namespace {

// The rows of one level in item order, each requested and waited for; false at the first that does
// not answer, after logging it in the level's words.
template <typename Send>
bool LoadLevel(ReceiverDevice &device, const NestedMapAttributeItem::Ptr_t &pElement,
               const ReceiverDevice::ItemMap_t &table, Level_e level, const Send &send)
{
    // A row flagged both fLoadOnInit and fSecondFrequency is skipped for channels and antennas but
    // would still be requested for the device or a slot. Without the skip, an unanswered
    // second-frequency item would fail the load.
    const auto take = [level](const ReceiverDevice::ItemMapping_t &row) {
        return row.fLoadOnInit && !((level == Level_e::Channel || level == Level_e::Antenna) && row.fSecondFrequency);
    };
    QString sItem;
    // On failure sItem holds the protocol item that went unanswered, which the message below names
    // after the device id.
    if (device.LoadItems(pElement, table, take, send, sItem))
        return true;
    const QStringList parts{
        level == Level_e::Channel   ? QStringLiteral("Rezize Receiver channel attribute failed to load")
        : level == Level_e::Antenna ? QStringLiteral("Rezize Receiver antenna attribute failed to load")
                                    : QStringLiteral("Rezize Receiver device attribute failed to load"),
        device.GetId(), sItem};
    if (level == Level_e::Channel || level == Level_e::Antenna)
        Utils::LogWarning(parts);
    else
        Utils::LogDebug(parts);
    return false;
}

// Looks up an element by its path from the root of the tree. The result can be null, which
// LoadChannelAttributes tests for.
NestedMapAttributeItem::Ptr_t Element(const QSharedPointer<DeviceAttributes> &pTree,
                                      const AttributeItem::NestedItems_t &path)
{
    return pTree->GetNestedMapAttributeItem(path, false);
}

} // namespace

bool ReceiverDevice::LoadDeviceAttributes()
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // The tree itself serves as the element here, because device items sit at its root and need no
    // path.
    if (!LoadLevel(*this, pTree, s_deviceItemMap, Level_e::Device,
                   [this](const QString &sItem) { SendDeviceRequest(sItem); }))
        return false;
    // Reached only when every requested device item was answered, so a failed load does not set
    // the connected flag here.
    pTree->SetValue(DeviceItem::s_sConnected, true);
    return true;
}

bool ReceiverDevice::LoadChannelAttributes(const QString &sChannelId)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    const NestedMapAttributeItem::Ptr_t pChannel = Element(pTree, {{DeviceItem::s_sChannels, sChannelId}});
    // Checked before any request goes out, so a channel without an element fails at once instead
    // of waiting for answers that have nowhere to go.
    if (!pChannel) {
        qWarning() << "Rezize Receiver channel attribute failed to load"
                   << ": " << sChannelId;
        return false;
    }
    return LoadLevel(*this, pChannel, s_channelItemMap, Level_e::Channel,
                     [this, sChannelId](const QString &sItem) { SendChannelRequest(sItem, sChannelId); });
}

bool ReceiverDevice::LoadAntennasAttributes(const QString &sChannelId, const QString &sAntennaId)
{
    const NestedMapAttributeItem::Ptr_t pAntenna =
        Element(GetAttributes(), {{DeviceItem::s_sChannels, sChannelId}, {ChannelItem::s_sAntennas, sAntennaId}});
    return LoadLevel(*this, pAntenna, s_antennaItemMap, Level_e::Antenna,
                     [this, sChannelId, sAntennaId](const QString &sItem) {
                         SendChannelAntennaRequest(sItem, sChannelId, sAntennaId);
                     });
}

bool ReceiverDevice::LoadSlotsAttributes(const QString &sChannelId, const QString &sSlotId)
{
    const NestedMapAttributeItem::Ptr_t pSlot =
        Element(GetAttributes(), {{DeviceItem::s_sChannels, sChannelId}, {ChannelItem::s_sSlots, sSlotId}});
    return LoadLevel(*this, pSlot, s_slotItemMap, Level_e::Slot, [this, sChannelId, sSlotId](const QString &sItem) {
        SendChannelSlotRequest(sItem, sChannelId, sSlotId);
    });
}

// Each view becomes a separate request, in list order. The keys are attribute keys, hence the
// false.
void ReceiverDevice::SetConfig(const AttributeItem::ItemViewList_t &itemViewList)
{
    for (const AttributeItem::ItemView_t &view : itemViewList)
        SetConfig(view.path, view.item, view.value, false);
}

void ReceiverDevice::SetConfig(const AttributeItem::NestedItems_t &path, const QString &sKey, const QVariant &value,
                               bool byTransmitterKey)
{
    QString sText;
    // True means the request is finished with. On false, sText holds the value to send and the
    // path must have at least two pairs, because both are read below without a size check.
    if (SetDeviceOrChannelConfig(path, sKey, value, s_deviceItemMap, s_channelItemMap, byTransmitterKey, sText))
        return;
    const QString &sChannel = path.first().second;
    const QPair<QString, QString> &second = path.at(1);
    // Only slot paths go on: {channels, "2"}, {slots, "3"} leads to a command for channel 2, slot
    // 3, while a path whose second pair names an antenna ends here with nothing sent.
    if (second.first != ChannelItem::s_sSlots || !IsValidSlot(second.second))
        return;
    const QString sItem = FindProtocolItem(s_slotItemMap, sKey, byTransmitterKey);
    // An empty result means that no slot row carries the key, so there is no command to send.
    if (!sItem.isEmpty())
        SendChannelSlotConfigSet(sItem, sChannel, second.second, sText);
}

// Sends nothing to the receiver, whatever the list holds, and logs one debug line per call.
void ReceiverDevice::SendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    Q_UNUSED(itemViewList)
    Utils::LogDebug({QStringLiteral("Unknown Rezize Receiver command")});
}

} // namespace Rezize
} // namespace Orvo
