#include "core/StoreAttributes.h"

namespace Orvo {

StoreAttributes::StoreAttributes(const QString &sStoreId, int nVersion)
{
    BuildDefaultItems(sStoreId, nVersion);
}

StoreAttributes::StoreAttributes(const QVariantMap &rawAttributeDictionary) : Attributes(rawAttributeDictionary) {}

StoreAttributes::~StoreAttributes() = default;

void StoreAttributes::BuildDefaultItems(const QString &sStoreId, int nVersion)
{
    AddProperty(Item::szStoreId, String, sStoreId);
    AddProperty(Item::szStoreVersion, SignedInteger, nVersion);
}

void StoreAttributes::RemoveAllItems()
{
    const QString sStoreId = GetValue(Item::szStoreId).toString();
    // Read back as unsigned and handed on as int: the same bits, so every int version survives.
    const uint nVersion = GetValue(Item::szStoreVersion).toUInt();
    Attributes::RemoveAllItems();
    BuildDefaultItems(sStoreId, static_cast<int>(nVersion));
}

} // namespace Orvo
