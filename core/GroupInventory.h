#pragma once

#include "core/Inventory.h"

namespace Orvo {

// The numbered channel groups; a group's number is its id read as a decimal integer.
class GroupInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        inline static const QString s_szNameKey = QStringLiteral("name");
        inline static const QString s_szColor = QStringLiteral("color");
        inline static const QString s_szNumber = QStringLiteral("number");
    };

    explicit GroupInventory(QObject *parent = nullptr);
    ~GroupInventory() override;

protected:
    void CreateCustomAttributes(QSharedPointer<Orvo::Attributes> pItem) override;
};

} // namespace Orvo
