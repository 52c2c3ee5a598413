#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

namespace Orvo {

// Abstract node of an attribute tree. It holds no data itself; it declares the value types and the
// views in which attribute values and changes travel through the system.
//
// A node is not a QObject: the containers (nested maps and map lists) are, and carry the thread
// affinity of the tree; an attribute (MapAttributeItem) is a plain object that its containers hear
// from by direct calls, so that a tree of a thousand attributes costs no thousand QObjects. Nodes are
// owned by shared pointers only and used on the thread of the tree that holds them.
class AttributeItem
{
public:
    // The type every write of "value", "requestedValue" and "failedRequestValue" is converted to.
    // In sub-item maps it is stored as an unsigned number.
    enum ValueType_e : int
    {
        Variant = 0,
        SignedInteger = 1,
        UnsignedInteger = 2,
        Real = 3,
        String = 4,
        Boolean = 5,
        DateTime = 6
    };

    using Ptr_t = QSharedPointer<AttributeItem>;

    // Sub-item key to value, ordered by key.
    using SubItemMap_t = QVariantMap;

    // A path into nested lists: (map-list id, element id) pairs, outermost first; empty for the top level.
    using NestedItems_t = QList<QPair<QString, QString>>;

    struct ItemView_t;
    using ItemViewList_t = QList<ItemView_t>;

    // One attribute value or change in transit. In batches handed to a tree the value is the plain new
    // value; in update signals and batch results it is the attribute's whole sub-item map.
    struct ItemView_t
    {
        ItemView_t() = default;
        ItemView_t(const QString &sItem, const QVariant &value) : item(sItem), value(value) {}
        // A value made for the view (a sub-item map wrapped on the way) is moved in, not copied.
        ItemView_t(const QString &sItem, QVariant &&value) : item(sItem), value(std::move(value)) {}
        ItemView_t(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value)
            : path(nestedItems), item(sItem), value(value)
        {}
        ItemView_t(const NestedItems_t &nestedItems, const QString &sItem, QVariant &&value)
            : path(nestedItems), item(sItem), value(std::move(value))
        {}

        NestedItems_t path;
        QString item;
        QVariant value;

        // Whether any view names the item id (paths are not compared).
        static bool Contains(const ItemViewList_t &views, const QString &sItem);
        // The value of the first view naming the item id (paths are not compared), else the fallback.
        static QVariant GetValue(const ItemViewList_t &views, const QString &sItem, const QVariant &fallback);
        // From a list [ignored, item id, value]: sets item id and value, keeps the path.
        static bool UpdateFromList(ItemView_t &view, const QVariantList &list);
    };

    // One sub-item value in transit.
    struct SubItemView_t
    {
        SubItemView_t() = default;
        SubItemView_t(const QString &sItem, const QString &sSubItem, const QVariant &value)
            : item(sItem), subItem(sSubItem), value(value)
        {}
        SubItemView_t(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                      const QVariant &value)
            : path(nestedItems), item(sItem), subItem(sSubItem), value(value)
        {}

        NestedItems_t path;
        QString item;
        QString subItem;
        QVariant value;
    };
    using SubItemViewList_t = QList<SubItemView_t>;

    AttributeItem() = default;
    virtual ~AttributeItem();
    AttributeItem(const AttributeItem &) = delete;
    AttributeItem &operator=(const AttributeItem &) = delete;

    // The node as raw attribute data.
    virtual QVariant Convert() const = 0;

protected:
    // Whether the container pContainer can take a node whose thread-bound part is pChild (null when
    // it has none): an object of another thread would not follow the tree when its root moves, so it
    // is refused with a warning naming sChildName.
    static bool CanAdopt(const QObject *pContainer, const QObject *pChild, const QString &sChildName);
};

} // namespace Orvo

Q_DECLARE_METATYPE(Orvo::AttributeItem::ItemView_t)
Q_DECLARE_METATYPE(Orvo::AttributeItem::SubItemView_t)
