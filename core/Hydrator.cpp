#include "core/Hydrator.h"

#include <QVariantList>
#include <QVariantMap>

namespace Orvo {

QVariant Hydrator::WithoutJsonNulls(const QVariant &data)
{
    switch (data.typeId()) {
    case QMetaType::Nullptr: return QVariant();
    case QMetaType::QVariantMap: {
        QVariantMap map = data.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = WithoutJsonNulls(it.value());
        return QVariant(map);
    }
    case QMetaType::QVariantList: {
        QVariantList list = data.toList();
        for (QVariant &element : list)
            element = WithoutJsonNulls(element);
        return QVariant(list);
    }
    default: return data;
    }
}

} // namespace Orvo
