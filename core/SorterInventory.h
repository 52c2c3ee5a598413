/*
 * Declares an inventory whose items each hold a role name, a sort order, an enabled flag and a
 * priority; the override adds these four as configs, so a new item starts with their defaults.
 */
#pragma once

#include "core/Inventory.h"

namespace Orvo {

// The sort keys of the channel list.
class SorterInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        inline static const QString s_szRoleName = QStringLiteral("roleName");
        inline static const QString s_szSortOrder = QStringLiteral("sortOrder");
        inline static const QString s_szEnabled = QStringLiteral("enabled");
        inline static const QString s_szPriority = QStringLiteral("priority");
    };

    explicit SorterInventory(QObject *parent = nullptr);
    ~SorterInventory() override;

protected:
    void CreateCustomAttributes(QSharedPointer<Orvo::Attributes> pItem) override;
};

} // namespace Orvo
