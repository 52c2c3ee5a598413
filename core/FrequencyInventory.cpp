/*
 * Gives each new item a single config attribute of type Real, added without a start value.
 */
#include "core/FrequencyInventory.h"

namespace Orvo {

FrequencyInventory::FrequencyInventory(QObject *parent) : Inventory(parent) {}

FrequencyInventory::~FrequencyInventory() = default;

void FrequencyInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem)
{
    pItem->AddConfig(Item::s_szfrequencydKey, AttributeItem::Real);
}

} // namespace Orvo
