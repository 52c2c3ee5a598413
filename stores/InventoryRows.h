#pragma once

#include "core/Inventory.h"
#include "core/QSListModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Orvo {
namespace Utils {

// Appends the row of an inventory item to a store's list model: the item's converted attribute map
// (each attribute as its whole sub-item map, each map list as its converted elements) with the
// model's uuid key ("modelUuid") holding the item id as plain text. GUI thread.
void AppendInventoryRow(QSListModel *pModel, const Inventory &inventory, const QString &szUuid);

// The records of an inventory's sheet (named like the inventory) for an import request. False when
// the request does not name the inventory, or when the sheet could not be read (the Excel layer
// warns): the inventory is then to stay as it is. A sheet without records is read and gives true.
bool ReadInventorySheet(const QString &szFilePath, const QStringList &inventoryIds, const QString &szInventoryId,
                        QList<QVariantMap> &records);

} // namespace Utils
} // namespace Orvo
