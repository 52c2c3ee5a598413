/*
 * Adds to the attributes it is handed a text and a pinned flag as config, and a last-update time
 * without a value as property.
 */
#include "core/NoteInventory.h"

namespace Orvo {

NoteInventory::NoteInventory(QObject *parent) : Inventory(parent) {}

NoteInventory::~NoteInventory() = default;

void NoteInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem)
{
    pItem->AddConfig(Item::s_szText, AttributeItem::String, QString(QLatin1String("")));
    pItem->AddConfig(Item::s_szPinned, AttributeItem::Boolean, false);
    pItem->AddProperty(Item::s_szLastUpdate, AttributeItem::DateTime);
}

} // namespace Orvo
