/*
 * Lays out the tree of a receiver item: the inventory id goes in as a config and the rest of the
 * device's identity as properties, without default values and at the top level.
 */
#include "core/ReceiverInventory.h"

namespace Orvo {

ReceiverInventory::ReceiverInventory(QObject *parent) : Inventory(parent) {}

ReceiverInventory::~ReceiverInventory() = default;

void ReceiverInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem)
{
    const AttributeItem::NestedItems_t topLevel;
    pItem->AddConfig(topLevel, Item::s_szInentoryId, AttributeItem::String);
    pItem->AddProperty(topLevel, Item::s_szDeviceUuid, AttributeItem::String);
    pItem->AddProperty(topLevel, Item::s_szFamily, AttributeItem::String);
    pItem->AddProperty(topLevel, Item::s_szModel, AttributeItem::String);
    pItem->AddProperty(topLevel, Item::s_szChannelCount, AttributeItem::UnsignedInteger);
}

} // namespace Orvo
