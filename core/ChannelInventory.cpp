/*
 * Builds the attribute set of a channel, hands out slot indexes and keeps each channel's scene
 * list. A new channel asks GetNextSlotIndex for its default while it is not yet in the inventory,
 * so it does not count itself. Outside a load that means a scan of the channels; during Rehydrate
 * the added signal feeds a running maximum instead, which removals and slot changes invalidate.
 * AddScene and RemoveScene change the list in the channel's tree and announce it, and Dehydrate
 * strips it from the saved form.
 */
#include "core/ChannelInventory.h"

namespace Orvo {

ChannelInventory::ChannelInventory(QObject *parent) : Inventory(parent)
{
    // Connected before any other receiver of the signals, so that the maximum holds the new item
    // before anything else reacts to it.
    connect(this, &Inventory::inventoryItemAdded, this, &ChannelInventory::OnItemAddedWhileLoading);
    // The channel that went may have held the maximum, and the running value cannot tell what the
    // next largest is.
    connect(this, &Inventory::inventoryItemRemoved, this, [this]() { m_fLoadedSlotMaxValid = false; });
    connect(this, &Inventory::inventoryItemAttributeUpdated, this,
            [this](const QString &, const AttributeItem::ItemViewList_t &views) {
                for (const AttributeItem::ItemView_t &view : views) {
                    if (view.path.isEmpty() && view.item == Item::s_szSlotIndexKey)
                        m_fLoadedSlotMaxValid = false;
                }
            });
    // SetValueAll writes each item with fNotify false and then emits this one signal, so a slot
    // index set on all channels shows up here.
    connect(this, &Inventory::inventoryItemsAttributeUpdated, this,
            [this](const QStringList &, const AttributeItem::NestedItems_t &nestedItems, const QString &sItem) {
                if (nestedItems.isEmpty() && sItem == Item::s_szSlotIndexKey)
                    m_fLoadedSlotMaxValid = false;
            });
}

ChannelInventory::~ChannelInventory() = default;

void ChannelInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem)
{
    const QString sEmpty(QLatin1String(""));
    pItem->AddConfig(Item::s_szNameKey, AttributeItem::String, sEmpty);
    pItem->AddConfig(Item::s_szRxUnitDeviceIdKey, AttributeItem::String, sEmpty);
    pItem->AddConfig(Item::s_szRxChannelNumber, AttributeItem::String, sEmpty);
    pItem->AddConfig(Item::s_szTxDeviceIdKey, AttributeItem::String, sEmpty);
    pItem->AddConfig(Item::s_szGroupKey, AttributeItem::UnsignedInteger, 0u);
    // Only a default: Rehydrate and AddNewItem write given values over it afterwards. With slots
    // 1, 2 and 5 in use the new channel starts with 6; the gap at 3 is not filled.
    pItem->AddConfig(Item::s_szSlotIndexKey, AttributeItem::UnsignedInteger, GetNextSlotIndex());
    pItem->AddConfig(Item::s_szFrequencyKey, AttributeItem::Real, 0.0);
    pItem->AddConfig(Item::s_szSettingsLockKey, AttributeItem::Boolean, true);
    pItem->AddConfig(Item::s_szUiTabIndexKey, AttributeItem::UnsignedInteger, 0u);
    pItem->AddConfig(Item::s_szRxPanelVisible, AttributeItem::Boolean, true);
    pItem->AddStatus(Item::s_szRxFamily, AttributeItem::String);
    pItem->AddStatus(Item::s_szRxUnitDeviceUuidKey, AttributeItem::String);
    pItem->AddStatus(Item::s_szTxFamily, AttributeItem::String);
    pItem->AddStatus(Item::s_szTxDeviceUuidKey, AttributeItem::String);
    pItem->AddMapList(Item::s_szScenesKey);
}

unsigned int ChannelInventory::GetNextSlotIndex() const
{
    if (Size() == 0)
        return 1u;
    if (m_fLoading && m_fLoadedSlotMaxValid)
        return m_nLoadedSlotMax + 1u;
    unsigned int nMax = 0u;
    const QStringList ids = GetItemIds();
    for (const QString &sId : ids) {
        // A value that does not convert counts as 0.
        const unsigned int nSlot = GetItemValue(sId, Item::s_szSlotIndexKey).toUInt();
        if (nSlot > nMax)
            nMax = nSlot;
    }
    return nMax + 1u;
}

void ChannelInventory::EmitScenesUpdated(const QString &channelId, const QStringList &sceneIds)
{
    AttributeItem::ItemViewList_t views;
    // The empty path points at the channel itself, and the value is the whole id list after the
    // change, not the one scene that came or went.
    views.emplaceBack(AttributeItem::NestedItems_t(), Item::s_szScenesKey, QVariant(sceneIds));
    emit inventoryItemAttributeUpdated(channelId, views);
}

bool ChannelInventory::AddScene(const QString &sceneId, const QString &channelId)
{
    const ItemPtr_t pChannel = GetItem(channelId);
    if (!pChannel)
        return false;
    const MapListAttributeItem::Ptr_t pScenes = pChannel->GetMapList(Item::s_szScenesKey);
    if (!pScenes)
        return false;
    if (pScenes->GetIdsList().contains(sceneId))
        return true;
    if (!pScenes->AddNestedMap(sceneId))
        return false;
    EmitScenesUpdated(channelId, pScenes->GetIdsList());
    return true;
}

bool ChannelInventory::RemoveScene(const QString &sceneId, const QString &channelId)
{
    const ItemPtr_t pChannel = GetItem(channelId);
    if (!pChannel)
        return false;
    const MapListAttributeItem::Ptr_t pScenes = pChannel->GetMapList(Item::s_szScenesKey);
    if (!pScenes)
        return false;
    if (!pScenes->GetIdsList().contains(sceneId))
        return true;
    if (!pScenes->RemoveNestedMap(sceneId))
        return false;
    EmitScenesUpdated(channelId, pScenes->GetIdsList());
    return true;
}

bool ChannelInventory::Rehydrate(const QVariant &data)
{
    // Emptied first, so that the maximum starts from no channel.
    Clean();
    m_fLoading = true;
    // Set only now, because the removals of Clean would clear it; the base's Rehydrate calls Clean
    // again, but with the inventory empty by now it removes nothing.
    m_fLoadedSlotMaxValid = true;
    m_nLoadedSlotMax = 0u;
    const bool fLoaded = Inventory::Rehydrate(data);
    m_fLoading = false;
    m_fLoadedSlotMaxValid = false;
    return fLoaded;
}

void ChannelInventory::OnItemAddedWhileLoading(const QString &sId)
{
    // Once invalid, the maximum stays out of use until the next load: taking it up again here
    // could miss channels loaded before.
    if (!m_fLoading || !m_fLoadedSlotMaxValid)
        return;
    // A value that does not convert counts as 0, as in the scan.
    const unsigned int nSlot = GetItemValue(sId, Item::s_szSlotIndexKey).toUInt();
    if (nSlot > m_nLoadedSlotMax)
        m_nLoadedSlotMax = nSlot;
}

QVariant ChannelInventory::Dehydrate() const
{
    QVariantMap inventory = Inventory::Dehydrate().toMap();
    for (auto it = inventory.begin(); it != inventory.end(); ++it) {
        // Works on a copy of the map, so the live channels keep their scenes.
        QVariantMap dictionary = it.value().toMap();
        dictionary.remove(Item::s_szScenesKey);
        it.value() = dictionary;
    }
    return QVariant(inventory);
}

} // namespace Orvo
