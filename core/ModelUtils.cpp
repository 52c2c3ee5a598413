#include "core/ModelUtils.h"

#include <QDebug>

namespace Orvo {
namespace Utils {

namespace Detail {

int FindModelRow(const QSListModel *model, const QString &szUuid)
{
    if (!model)
        return -1;
    return model->indexOf(model->getModelUuidKey(), szUuid);
}

void WarnNestedAttribute(const QString &szListName)
{
    qWarning() << QStringLiteral("Ignoring nested attribute") << ": " << szListName;
}

} // namespace Detail

bool SetModelValue(QSListModel *model, const QString &szUuid, const QVariantMap &values)
{
    const int row = Detail::FindModelRow(model, szUuid);
    if (row < 0)
        return false;
    model->setProperties(row, values);
    return true;
}

void RemoveFromModel(QSListModel *model, const QString &szUuid)
{
    const int row = Detail::FindModelRow(model, szUuid);
    if (row >= 0)
        model->remove(row, 1);
}

} // namespace Utils
} // namespace Orvo
