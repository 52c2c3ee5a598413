/*
 * Turns an inventory item into a model row, and reads an inventory's Excel sheet when the import
 * request names that inventory.
 */
#include "stores/InventoryRows.h"

#include "core/excel/ExcelUtils.h"
#include "stores/ActionMessage.h"

namespace Orvo {
namespace Utils {

void AppendInventoryRow(QSListModel *pModel, const Inventory &inventory, const QString &szUuid)
{
    QVariantMap row = inventory.GetItemMap(szUuid);
    row.insert(pModel->getModelUuidKey(), szUuid);
    pModel->append(row);
}

bool ReadInventorySheet(const QString &szFilePath, const QStringList &inventoryIds, const QString &szInventoryId,
                        QList<QVariantMap> &records)
{
    if (!ActionMessage::NamesInventory(inventoryIds, szInventoryId))
        return false;
    bool fRead = false;
    // Overwrites records even when the read fails, so callers may use them only after a true
    // result.
    records = ImportExcelFileSheet(szFilePath, szInventoryId, fRead);
    return fRead;
}

} // namespace Utils
} // namespace Orvo
