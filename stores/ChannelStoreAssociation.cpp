// The channel store's association of live receivers and transmitters with the channels that name
// them (see the class comment in ChannelStore.h).

#include "stores/ChannelStore.h"

#include "devices/ReceiverDevice.h"
#include "devices/rezize/TransmitterDevice.h"
#include "devices/TransmitterDevice.h"
#include "devices/zelt/TransmitterDevice.h"
#include "lib/valuecompare/ValueCompare.h"
#include "stores/AppStore.h"
#include "stores/DeviceLookup.h"

#include <QDebug>

namespace Orvo {

namespace {

using Channel = ChannelInventory::Item;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using TransmitterItem = TransmitterDevice::Attributes::Item;

// The transmitters in Rezize receiver slots go by their name (Zelt transmitters by their device id).
const QString &RezizeTransmitterFamily()
{
    // Compared against in TransmitterIdKeyOf, OnTransmitterAttributeUpdated and CreateAssociation,
    // the places where this family is handled differently from Zelt transmitters.
    return Rezize::TransmitterDevice::Attributes::Item::Family::sRezizeTransmitter;
}

// The one attribute that searching for receivers, reading a receiver's identifier and spotting an
// identifier change must agree on; a receiver found by another key would not match the channel's
// "rxId".
const QString &ReceiverIdKey()
{
    return ReceiverDevice::Attributes::Item::DeviceItem::s_sDeviceId;
}

} // namespace

// A channel is associated with a device of a side when the side's uuid attribute holds a value.
struct ChannelStore::AssociationSide_t
{
    // Selects the lookup interface and the sibling table, and keeps CreateAssociation from reading
    // transmitter data for a receiver.
    bool fReceiver;
    // The identifier is what the user sets and stays when a device goes; the uuid and family below
    // name the live device and are written and cleared as a pair.
    QString szIdKey;
    QString szUuidKey;
    QString szFamilyKey;
    // Channels that share an identifier point at different devices.
    QString szSharedIdConflict;
    // Several devices carry one identifier.
    QString szSameDeviceId;
};

// The values are positional. The three keys are all QString, so swapping two of them would still
// compile and would store uuids under the wrong attribute.
const ChannelStore::AssociationSide_t ChannelStore::s_ReceiverSide{
    true,
    Channel::s_szRxUnitDeviceIdKey,
    Channel::s_szRxUnitDeviceUuidKey,
    Channel::s_szRxFamily,
    QStringLiteral("Multiple Receiver Devices associated with a single Channel RX ID"),
    QStringLiteral("Multiple receivers detected with the same Device ID"),
};

const ChannelStore::AssociationSide_t ChannelStore::s_TransmitterSide{
    false,
    Channel::s_szTxDeviceIdKey,
    Channel::s_szTxDeviceUuidKey,
    Channel::s_szTxFamily,
    QStringLiteral("Multiple Transmitter Devices associated with a single Channel RX ID"),
    QStringLiteral("Multiple transmitters detected with the same Device ID"),
};

// Resolved at each call from the parent, so nothing is cached. A missing parent, a parent of
// another type, a null store and a store without the interface all end as null, which callers must
// test.
const ReceiverLookup *ChannelStore::Receivers() const
{
    const AppStore *pAppStore = qobject_cast<const AppStore *>(parent());
    return pAppStore ? dynamic_cast<const ReceiverLookup *>(pAppStore->GetReceiverStore()) : nullptr;
}

const TransmitterLookup *ChannelStore::Transmitters() const
{
    const AppStore *pAppStore = qobject_cast<const AppStore *>(parent());
    return pAppStore ? dynamic_cast<const TransmitterLookup *>(pAppStore->GetTransmitterStore()) : nullptr;
}

// The empty result is a signal, not an error: FindDevices and DeviceIdentifier test it before they
// ask the store, so a new family takes part in association only once it has a key here.
QString ChannelStore::TransmitterIdKeyOf(const QString &szFamily)
{
    if (szFamily == Zelt::TransmitterDevice::Attributes::Item::Family::sZeltTransmitter)
        return MapAttributeItem::Item::sId;
    if (szFamily == RezizeTransmitterFamily())
        return TransmitterItem::sName;
    return QString();
}

QStringList ChannelStore::DeviceFamilies(const AssociationSide_t &side) const
{
    if (side.fReceiver) {
        const ReceiverLookup *pReceivers = Receivers();
        return pReceivers ? pReceivers->GetFamilies() : QStringList();
    }
    const TransmitterLookup *pTransmitters = Transmitters();
    return pTransmitters ? pTransmitters->GetFamilies() : QStringList();
}

// Callers pass a non-empty identifier. The order of the result matters, because AssociateChannel
// takes the first device.
QStringList ChannelStore::FindDevices(const AssociationSide_t &side, const QString &szFamily, const QString &szId) const
{
    if (side.fReceiver) {
        const ReceiverLookup *pReceivers = Receivers();
        return pReceivers ? pReceivers->FindReceiverDevices(szFamily, ReceiverIdKey(), szId) : QStringList();
    }
    // A family that cannot be associated is searched by no attribute and matches nothing.
    const TransmitterLookup *pTransmitters = Transmitters();
    const QString szKey = TransmitterIdKeyOf(szFamily);
    return pTransmitters && !szKey.isEmpty() ? pTransmitters->FindTransmitterDevices(szFamily, szKey, szId)
                                             : QStringList();
}

// Empty stands alike for no device store, a family without a key and a device without a value;
// AssociateDeviceWithChannels then warns and leaves the channels as they are.
QString ChannelStore::DeviceIdentifier(const AssociationSide_t &side, const QString &szFamily,
                                       const QString &szDeviceUuid) const
{
    if (side.fReceiver) {
        const ReceiverLookup *pReceivers = Receivers();
        return pReceivers ? pReceivers->GetReceiverDeviceItemValue(szFamily, szDeviceUuid, ReceiverIdKey()).toString()
                          : QString();
    }
    const TransmitterLookup *pTransmitters = Transmitters();
    const QString szKey = TransmitterIdKeyOf(szFamily);
    return pTransmitters && !szKey.isEmpty()
               ? pTransmitters->GetTransmitterDeviceItemValue(szFamily, szDeviceUuid, szKey).toString()
               : QString();
}

const ChannelStore::AssociationSide_t *ChannelStore::SideOfIdentifier(const QString &szItem)
{
    if (szItem == s_ReceiverSide.szIdKey)
        return &s_ReceiverSide;
    if (szItem == s_TransmitterSide.szIdKey)
        return &s_TransmitterSide;
    return nullptr;
}

// ---- device signals ---------------------------------------------------------------------------

void ChannelStore::OnReceiverDeviceAdded(const QString &szFamily, const QString &szDeviceUuid)
{
    AssociateReceiverWithChannels(szFamily, szDeviceUuid);
}

void ChannelStore::OnReceiverDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid)
{
    // Only the association goes. The channels keep their identifier, so the same device finds them
    // again when it is next announced.
    RemoveAllReceiverAssociations(szFamily, szDeviceUuid);
}

void ChannelStore::OnTransmitterDeviceAdded(const QString &szFamily, const QString &szDeviceUuid)
{
    AssociateTransmitterWithChannels(szFamily, szDeviceUuid);
}

void ChannelStore::OnTransmitterDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid)
{
    RemoveAllTransmitterAssociations(szFamily, szDeviceUuid);
}

void ChannelStore::OnReceiverAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                              const ItemViewList_t &subItemMapViewList)
{
    // A new device id, at whatever level it is reported, moves the receiver to other channels.
    if (ItemView_t::Contains(subItemMapViewList, ReceiverIdKey()))
        ReassociateDevice(s_ReceiverSide, szFamily, szDeviceUuid);
}

void ChannelStore::OnTransmitterAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                                 const ItemViewList_t &subItemMapViewList)
{
    // A Zelt transmitter is known by its device id, which never changes.
    if (szFamily != RezizeTransmitterFamily())
        return;
    // One update may carry both the name and the gateway name; each is then handled in the order
    // of the list.
    for (const ItemView_t &view : subItemMapViewList) {
        if (view.item == TransmitterItem::sName) {
            ReassociateDevice(s_TransmitterSide, szFamily, szDeviceUuid);
        } else if (view.item == TransmitterItem::sRezizeGatewayName) {
            // Written again into the channels' "rxId", which re-associates their receiver.
            RemoveAllTransmitterAssociations(szFamily, szDeviceUuid);
            // The removal has to come first: AssociateDeviceWithChannels stops at a channel whose
            // uuid is still set, even if it is this device's own, and the new gateway would never
            // reach the channel.
            AssociateTransmitterWithChannels(szFamily, szDeviceUuid);
        }
    }
}

void ChannelStore::TestChannelIdentifiers(const QString &szUuid, const ItemViewList_t &views)
{
    // An update that writes an association carries both of its attributes and starts nothing.
    for (const AssociationSide_t *pSide : {&s_ReceiverSide, &s_TransmitterSide}) {
        // Example: associating a Rezize transmitter can write "txFamily", "txUuid", "rxId" and
        // "rxChannelNumber" in one update. The receiver side sees its identifier without its uuid
        // and family, so it counts as edited; the transmitter side sees no "txId" and stays quiet.
        const bool fEdited =
            ItemView_t::Contains(views, pSide->szIdKey)
            && !(ItemView_t::Contains(views, pSide->szUuidKey) && ItemView_t::Contains(views, pSide->szFamilyKey));
        if (fEdited) {
            // Cleared first, because AssociateChannel leaves the attributes untouched when it
            // finds no device, and the channel would keep the device of its old identifier. The
            // clearing update carries no identifier, so it does not start this again.
            RemoveAssociation(*pSide, szUuid);
            AssociateChannel(*pSide, szUuid, false);
        }
    }
}

// ---- either side ------------------------------------------------------------------------------

void ChannelStore::AssociateDeviceWithChannels(const AssociationSide_t &side, const QString &szFamily,
                                               const QString &szDeviceUuid)
{
    const QString szId = DeviceIdentifier(side, szFamily, szDeviceUuid);
    if (szId.isEmpty()) {
        qWarning() << QStringLiteral("Failed to find a Device ID for device with UUID:") << szDeviceUuid;
        return;
    }
    // The list is fixed before the loop, since each association updates the inventory and can
    // re-enter the store.
    const QStringList channels = m_pChannelInventory->FindAllIdsOf(side.szIdKey, szId);
    for (const QString &szChannel : channels) {
        // The first device with an identifier keeps it. Example: receivers A and B both report "7"
        // and two channels name "7". A takes both channels; when B arrives, the first channel
        // already holds A, so B gets a warning and none of the channels.
        if (m_pChannelInventory->GetItemValue(szChannel, side.szUuidKey).isValid()) {
            qWarning() << side.szSameDeviceId << ": " << szId;
            return;
        }
        CreateAssociation(side, szChannel, szFamily, szDeviceUuid);
    }
}

void ChannelStore::RemoveAllAssociations(const AssociationSide_t &side, const QString &szFamily,
                                         const QString &szDeviceUuid)
{
    const QStringList channels = m_pChannelInventory->FindAllIdsOf(side.szUuidKey, szDeviceUuid);
    for (const QString &szChannel : channels) {
        // The uuid alone does not identify the device: a channel that holds the same uuid under
        // another family keeps its association.
        if (Utils::IsSameValue(m_pChannelInventory->GetItemValue(szChannel, side.szFamilyKey), szFamily))
            RemoveAssociation(side, szChannel);
    }
}

// With fSearchDevices false, siblings are asked first and the devices only when there are none;
// with true, the devices are searched directly. Nothing is cleared here, so callers remove an
// outdated association beforehand.
void ChannelStore::AssociateChannel(const AssociationSide_t &side, const QString &szChannelUuid, bool fSearchDevices)
{
    const QString szId = m_pChannelInventory->GetItemValue(szChannelUuid, side.szIdKey).toString();
    if (szId.isEmpty())
        return;
    const QStringList siblings = SiblingsOf(side, szId, szChannelUuid);

    if (!fSearchDevices && !siblings.isEmpty()) {
        // The channels that name the same device share its association, without a search.
        const QString szUuid = m_pChannelInventory->GetItemValue(siblings.first(), side.szUuidKey).toString();
        const QString szFamily = m_pChannelInventory->GetItemValue(siblings.first(), side.szFamilyKey).toString();
        // The first sibling decides; the rest are only compared to warn about a conflict. With
        // sibling uuids A, A, B the channel gets A and one warning is logged.
        for (int i = 1; i < siblings.size(); ++i) {
            if (m_pChannelInventory->GetItemValue(siblings.at(i), side.szUuidKey).toString() != szUuid) {
                qWarning() << side.szSharedIdConflict << ": " << szId;
                break;
            }
        }
        // Siblings without a device end the attempt too: the identifier counts as already
        // searched, and a device that arrives later picks up these channels itself.
        if (!szUuid.isEmpty())
            CreateAssociation(side, szChannelUuid, szFamily, szUuid);
        return;
    }

    // The first family, in family order, that has such a device.
    const QStringList families = DeviceFamilies(side);
    // Example: if the first family has no match and the second has two, the channel gets the first
    // of those two, the duplicate is warned about and later families are not searched.
    for (const QString &szFamily : families) {
        const QStringList devices = FindDevices(side, szFamily, szId);
        if (devices.isEmpty())
            continue;
        CreateAssociation(side, szChannelUuid, szFamily, devices.first());
        if (devices.size() > 1)
            qWarning() << side.szSameDeviceId << ": " << szId;
        return;
    }
}

// The order counts, because AssociateChannel copies from the first entry. The channel itself must
// not appear, or it would copy its own cleared association.
QStringList ChannelStore::SiblingsOf(const AssociationSide_t &side, const QString &szId,
                                     const QString &szChannelUuid) const
{
    if (m_fLoadingChannels) {
        // The channel itself joins its table only after its association.
        return (side.fReceiver ? m_loadedByRxId : m_loadedByTxId).value(szId);
    }
    QStringList siblings = m_pChannelInventory->FindAllIdsOf(side.szIdKey, szId);
    siblings.removeAll(szChannelUuid);
    return siblings;
}

// Must run after the channel's association, both to keep the channel out of its own siblings and
// because a Rezize transmitter may have rewritten "rxId" by then; the table needs the final value.
void ChannelStore::NoteLoadedChannel(const QString &szChannelUuid)
{
    for (const AssociationSide_t *pSide : {&s_ReceiverSide, &s_TransmitterSide}) {
        // The scan compares by the project's value rule: only a text matches a text.
        const QVariant id = m_pChannelInventory->GetItemValue(szChannelUuid, pSide->szIdKey);
        // A number 12 would convert to "12" and join a group that the inventory scan for the text
        // "12" leaves out. Empty identifiers are skipped because AssociateChannel never looks for
        // them.
        if (id.typeId() != QMetaType::QString || id.toString().isEmpty())
            continue;
        (pSide->fReceiver ? m_loadedByRxId : m_loadedByTxId)[id.toString()].append(szChannelUuid);
    }
}

void ChannelStore::CreateAssociation(const AssociationSide_t &side, const QString &szChannelUuid,
                                     const QString &szFamily, const QString &szDeviceUuid)
{
    // Family and uuid travel in one update, since TestChannelIdentifiers recognises an association
    // by seeing both.
    ItemViewList_t views{ItemView_t(side.szFamilyKey, szFamily), ItemView_t(side.szUuidKey, szDeviceUuid)};
    // A transmitter in a Rezize receiver's slot decides the channel's receiver and receiver channel.
    const TransmitterLookup *pTransmitters = side.fReceiver ? nullptr : Transmitters();
    if (pTransmitters && szFamily == RezizeTransmitterFamily()) {
        // A missing value turns into empty text below, so a transmitter without a gateway empties
        // the channel's "rxId". RemoveAssociation does not undo these two attributes when the
        // transmitter goes.
        const QVariant gateway =
            pTransmitters->GetTransmitterDeviceItemValue(szFamily, szDeviceUuid, TransmitterItem::sRezizeGatewayName);
        const QVariant channelNumber =
            pTransmitters->GetTransmitterDeviceItemValue(szFamily, szDeviceUuid, TransmitterItem::sTxChannelNo);
        views.append(ItemView_t(Channel::s_szRxUnitDeviceIdKey, gateway.toString()));
        views.append(ItemView_t(Channel::s_szRxChannelNumber, channelNumber.toString()));
    }
    // One update holding the attributes that really changed.
    m_pChannelInventory->SetValues(szChannelUuid, views);
}

// Invalid values, not empty texts, mark the side as free: AssociateDeviceWithChannels tests the
// uuid with isValid, and an empty text would still count as taken.
void ChannelStore::RemoveAssociation(const AssociationSide_t &side, const QString &szChannelUuid)
{
    m_pChannelInventory->SetValues(szChannelUuid,
                                   {ItemView_t(side.szFamilyKey, QVariant()), ItemView_t(side.szUuidKey, QVariant())});
}

// All are cleared before any is associated, so that none copies a sibling's outdated device. The
// channels must share one identifier, with the lowest uuid first: that one searches, and the
// others read the first sibling in uuid order.
void ChannelStore::ReassociateChannels(const AssociationSide_t &side, const QStringList &channelIds)
{
    for (const QString &szChannel : channelIds)
        RemoveAssociation(side, szChannel);
    for (int i = 0; i < channelIds.size(); ++i)
        AssociateChannel(side, channelIds.at(i), i == 0);
}

void ChannelStore::ReassociateDevice(const AssociationSide_t &side, const QString &szFamily,
                                     const QString &szDeviceUuid)
{
    // Collected before the removal, after which no channel holds this uuid any more. Example: a
    // device goes from "7" to "9". Its channels naming "7" are freed, those naming "9" get it, and
    // the freed ones then look for another device called "7".
    const QStringList former = m_pChannelInventory->FindAllIdsOf(side.szUuidKey, szDeviceUuid);
    RemoveAllAssociations(side, szFamily, szDeviceUuid);
    AssociateDeviceWithChannels(side, szFamily, szDeviceUuid);
    // The first former channel looks for a device of its own; the others then share what it found.
    for (int i = 0; i < former.size(); ++i)
        AssociateChannel(side, former.at(i), i == 0);
}

// ---- the operations by side -------------------------------------------------------------------

void ChannelStore::AssociateReceiverWithChannels(const QString &szFamily, const QString &szDeviceUuid)
{
    AssociateDeviceWithChannels(s_ReceiverSide, szFamily, szDeviceUuid);
}

void ChannelStore::AssociateTransmitterWithChannels(const QString &szFamily, const QString &szDeviceUuid)
{
    AssociateDeviceWithChannels(s_TransmitterSide, szFamily, szDeviceUuid);
}

void ChannelStore::RemoveAllReceiverAssociations(const QString &szFamily, const QString &szDeviceUuid)
{
    RemoveAllAssociations(s_ReceiverSide, szFamily, szDeviceUuid);
}

void ChannelStore::RemoveAllTransmitterAssociations(const QString &szFamily, const QString &szDeviceUuid)
{
    RemoveAllAssociations(s_TransmitterSide, szFamily, szDeviceUuid);
}

void ChannelStore::AssociateChannelWithReceiver(const QString &szChannelUuid, bool fSearchDevices)
{
    AssociateChannel(s_ReceiverSide, szChannelUuid, fSearchDevices);
}

// For a Rezize transmitter this may also rewrite the channel's "rxId" and so change its receiver
// association.
void ChannelStore::AssociateChannelWithTransmitter(const QString &szChannelUuid, bool fSearchDevices)
{
    AssociateChannel(s_TransmitterSide, szChannelUuid, fSearchDevices);
}

} // namespace Orvo
