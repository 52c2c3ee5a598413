#include "core/SorterInventory.h"

namespace Orvo {

SorterInventory::SorterInventory(QObject *parent) : Inventory(parent) {}

SorterInventory::~SorterInventory() = default;

void SorterInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem)
{
    // "-" is the role name the views show as no role.
    pItem->AddConfig(Item::s_szRoleName, AttributeItem::String, QStringLiteral("-"));
    pItem->AddConfig(Item::s_szSortOrder, AttributeItem::UnsignedInteger, 0u);
    pItem->AddConfig(Item::s_szEnabled, AttributeItem::Boolean, false);
    pItem->AddConfig(Item::s_szPriority, AttributeItem::UnsignedInteger, 0u);
}

} // namespace Orvo
