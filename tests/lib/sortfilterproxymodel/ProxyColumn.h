#pragma once

#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"

#include <QString>
#include <QVariantList>

// The values of one role down the proxy's rows, in the proxy's order: what a view of the proxy
// shows in that column.
inline QVariantList Column(const qqsfpm::SortFilterProxyModel &proxy, const QString &role)
{
    QVariantList result;
    for (int row = 0; row < proxy.rowCount(); ++row)
        result << proxy.get(row, role);
    return result;
}
