#pragma once

#include "core/Inventory.h"
#include "core/QSListModel.h"

#include <QString>

namespace Orvo {
namespace Utils {

// Appends the row of an inventory item to a store's list model: the item's converted attribute map
// (each attribute as its whole sub-item map, each map list as its converted elements) with the
// model's uuid key ("modelUuid") holding the item id as plain text. GUI thread.
void AppendInventoryRow(QSListModel *pModel, const Inventory &inventory, const QString &szUuid);

} // namespace Utils
} // namespace Orvo
