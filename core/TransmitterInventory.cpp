/*
 * Leaves a transmitter item's tree as it receives it, since the override adds no attributes.
 */
#include "core/TransmitterInventory.h"

namespace Orvo {

TransmitterInventory::TransmitterInventory(QObject *parent) : Inventory(parent) {}

TransmitterInventory::~TransmitterInventory() = default;

void TransmitterInventory::CreateCustomAttributes(QSharedPointer<Attributes> pItem)
{
    Q_UNUSED(pItem)
}

} // namespace Orvo
