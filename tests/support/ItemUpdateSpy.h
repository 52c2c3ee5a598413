#pragma once

#include "core/MapAttributeItem.h"

#include <QList>
#include <QVariant>
#include <QVariantList>

namespace TestSupport {

// Records the updates that an attribute announces, in the shape of a QSignalSpy: one entry per
// update holding the item id and the whole sub-item map.
// Ownership: a listener of the item for the spy's lifetime; the item must outlive the spy. Thread:
// the item's.
class ItemUpdateSpy : public QList<QVariantList>
{
public:
    explicit ItemUpdateSpy(Orvo::MapAttributeItem &item) : m_item(item)
    {
        m_nListener =
            item.AddUpdateListener([this](const QString &sItem, const Orvo::AttributeItem::SubItemMap_t &subItemMap) {
                append(QVariantList{sItem, QVariant(subItemMap)});
            });
    }
    ~ItemUpdateSpy() { m_item.RemoveUpdateListener(m_nListener); }
    ItemUpdateSpy(const ItemUpdateSpy &) = delete;
    ItemUpdateSpy &operator=(const ItemUpdateSpy &) = delete;

private:
    Orvo::MapAttributeItem &m_item;
    int m_nListener = 0;
};

} // namespace TestSupport
