/*
 * Builds scene items and edits each scene's list of member channels. Lookups run both ways: a
 * scene's channels come straight from its list, while a channel's scenes are found by going
 * through the lists of all scenes. Adding and removing test the list first, so their signals mark
 * real changes only, and the constructor passes both signals on as hydratableDataChanged.
 */
#include "core/SceneInventory.h"

namespace Orvo {

SceneInventory::SceneInventory(QObject *parent) : Inventory(parent)
{
    connect(this, &SceneInventory::sceneChannelAdded, this, &Inventory::hydratableDataChanged);
    connect(this, &SceneInventory::sceneChannelRemoved, this, &Inventory::hydratableDataChanged);
}

SceneInventory::~SceneInventory() = default;

void SceneInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem)
{
    pItem->AddConfig(Item::s_szNameKey, AttributeItem::String);
    pItem->AddConfig(Item::s_szColor, AttributeItem::String);
    // A new scene goes last: its position is the number of scenes already there. Loaded scenes take
    // their stored position instead.
    pItem->AddProperty(Item::s_szIndex, AttributeItem::UnsignedInteger, static_cast<uint>(Size()));
    pItem->AddMapList(Item::s_szChannels);
}

QStringList SceneInventory::FindScenes(const QString &channelId) const
{
    QStringList scenes;
    const QStringList ids = GetItemIds();
    for (const QString &sId : ids) {
        if (GetItem(sId)->GetIdsList(Item::s_szChannels).contains(channelId))
            scenes.append(sId);
    }
    return scenes;
}

QStringList SceneInventory::FindChannels(const QString &sceneId) const
{
    const ItemPtr_t pScene = GetItem(sceneId);
    return pScene ? pScene->GetIdsList(Item::s_szChannels) : QStringList();
}

bool SceneInventory::AddChannel(const QString &sceneId, const QString &channelId)
{
    const ItemPtr_t pScene = GetItem(sceneId);
    const MapListAttributeItem::Ptr_t pChannels =
        pScene ? pScene->GetMapList(Item::s_szChannels) : MapListAttributeItem::Ptr_t();
    // Null covers both an unknown scene and a scene without the list.
    if (!pChannels)
        return false;
    // Being a member already counts as success but stays silent: adding the same channel twice
    // returns true twice and signals once.
    if (pChannels->GetIdsList().contains(channelId))
        return true;
    if (!pChannels->AddNestedMap(channelId))
        return false;
    emit sceneChannelAdded(sceneId, channelId);
    return true;
}

bool SceneInventory::RemoveChannel(const QString &sceneId, const QString &channelId)
{
    const ItemPtr_t pScene = GetItem(sceneId);
    const MapListAttributeItem::Ptr_t pChannels =
        pScene ? pScene->GetMapList(Item::s_szChannels) : MapListAttributeItem::Ptr_t();
    if (!pChannels)
        return false;
    // A channel that is not a member needs no removal, so the answer is true and no signal goes
    // out.
    if (!pChannels->GetIdsList().contains(channelId))
        return true;
    if (!pChannels->RemoveNestedMap(channelId))
        return false;
    emit sceneChannelRemoved(sceneId, channelId);
    return true;
}

} // namespace Orvo
