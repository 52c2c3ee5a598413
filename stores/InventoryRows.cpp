#include "stores/InventoryRows.h"

namespace Orvo {
namespace Utils {

void AppendInventoryRow(QSListModel *pModel, const Inventory &inventory, const QString &szUuid)
{
    QVariantMap row = inventory.GetItemMap(szUuid);
    row.insert(pModel->getModelUuidKey(), szUuid);
    pModel->append(row);
}

} // namespace Utils
} // namespace Orvo
