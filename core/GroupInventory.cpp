#include "core/GroupInventory.h"

namespace Orvo {

GroupInventory::GroupInventory(QObject *parent) : Inventory(parent) {}

GroupInventory::~GroupInventory() = default;

void GroupInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem)
{
    pItem->AddConfig(Item::s_szNameKey, AttributeItem::String);
    pItem->AddConfig(Item::s_szColor, AttributeItem::String);
    // 0 when the id is not a decimal number that fits a signed 32-bit int.
    pItem->AddProperty(Item::s_szNumber, AttributeItem::UnsignedInteger, pItem->GetId().toInt(nullptr, 10));
}

} // namespace Orvo
