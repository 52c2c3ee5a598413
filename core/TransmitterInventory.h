#pragma once

#include "core/Inventory.h"

namespace Orvo {

// Transmitter items; they hold only the "id" that every tree has.
class TransmitterInventory : public Inventory
{
    Q_OBJECT

public:
    explicit TransmitterInventory(QObject *parent = nullptr);
    ~TransmitterInventory() override;

protected:
    void CreateCustomAttributes(QSharedPointer<Orvo::Attributes> pItem) override;
};

} // namespace Orvo
