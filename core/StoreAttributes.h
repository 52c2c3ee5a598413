#pragma once

#include "core/Attributes.h"

namespace Orvo {

// The settings tree of a store. Besides its own "id" it always holds the store's identity: the
// properties "storeId" and "storeVersion", which survive clearing the tree.
class StoreAttributes : public Attributes
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<StoreAttributes>;

    struct Item : MapAttributeItem::Item
    {
        inline static const QString szStoreId = QStringLiteral("storeId");
        inline static const QString szStoreVersion = QStringLiteral("storeVersion");
    };

    // An empty tree holding the store's identity.
    StoreAttributes(const QString &sStoreId, int nVersion);
    // A tree built from a raw attribute dictionary as it stands; nothing is added.
    explicit StoreAttributes(const QVariantMap &rawAttributeDictionary);
    ~StoreAttributes() override;

    // Adds "storeId" (String) and "storeVersion" (SignedInteger) as properties.
    void BuildDefaultItems(const QString &sStoreId, int nVersion);

    // Removes every setting but keeps "id", "storeId" and "storeVersion" with their values.
    void RemoveAllItems() override;
};

} // namespace Orvo
