/*
 * Provides the thread check for containers adopting a child, plus linear lookups and list
 * conversion for attribute views. Failures are logged as warnings and reported by a false result.
 */
#include "core/AttributeItem.h"

#include "core/Utils.h"

#include <QObject>

namespace Orvo {

AttributeItem::~AttributeItem() = default;

bool AttributeItem::CanAdopt(const QObject *pContainer, const QObject *pChild, const QString &sChildName)
{
    // A null child passes before the container is dereferenced.
    if (!pChild || pChild->thread() == pContainer->thread())
        return true;
    Utils::LogWarning({QStringLiteral("Cannot add an attribute node that lives in another thread"), sChildName});
    return false;
}

bool AttributeItem::ItemView_t::Contains(const ItemViewList_t &views, const QString &sItem)
{
    for (const ItemView_t &view : views) {
        if (view.item == sItem)
            return true;
    }
    return false;
}

QVariant AttributeItem::ItemView_t::GetValue(const ItemViewList_t &views, const QString &sItem,
                                             const QVariant &fallback)
{
    for (const ItemView_t &view : views) {
        // The first match wins even if its value is invalid; the fallback covers only a missing
        // item.
        if (view.item == sItem)
            return view.value;
    }
    return fallback;
}

bool AttributeItem::ItemView_t::UpdateFromList(ItemView_t &view, const QVariantList &list)
{
    // Checked before any write, so a rejected list leaves the view unchanged.
    if (list.size() != 3) {
        Utils::LogWarning({QStringLiteral("Failed to update ItemView_t from list - invalid list size")});
        return false;
    }
    view.item = list.at(1).toString();
    view.value = list.at(2);
    return true;
}

} // namespace Orvo
