/*
 * Declares an inventory whose items carry one attribute of their own, under the key "frequency";
 * storage, signals and saving come from the base.
 */
#pragma once

#include "core/Inventory.h"

namespace Orvo {

// The frequency list.
class FrequencyInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        inline static const QString s_szfrequencydKey = QStringLiteral("frequency");
    };

    explicit FrequencyInventory(QObject *parent = nullptr);
    ~FrequencyInventory() override;

protected:
    void CreateCustomAttributes(QSharedPointer<Orvo::Attributes> pItem) override;
};

} // namespace Orvo
