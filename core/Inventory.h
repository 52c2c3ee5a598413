#pragma once

#include "core/Attributes.h"
#include "core/Hydrator.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

namespace Orvo {

// Base of the item inventories: user-made items of one kind, each an attribute tree built from the
// inventory's item schema and keyed by the caller's id. Every list the inventory returns and every
// loop over its items runs in ascending id order.
//
// Persisted form: item id -> the item's raw attribute dictionary without its top-level status items.
//
// The inventory holds the only reference to each item's tree and hands out copies of values and maps.
// Every change path ends in hydratableDataChanged: adds and removals always, attribute changes unless
// they touch status items only. GUI thread only.
class Inventory : public QObject, public Hydrator
{
    Q_OBJECT

public:
    using ItemPtr_t = QSharedPointer<Attributes>;

    explicit Inventory(QObject *parent = nullptr);
    ~Inventory() override;

    Inventory(const Inventory &) = delete;
    Inventory &operator=(const Inventory &) = delete;

    // Empties the inventory, then adds one item per stored entry: schema defaults merged with the
    // stored dictionary. Always true.
    bool Rehydrate(const QVariant &data) override;
    QVariant Dehydrate() const override;
    // Removes every item, in id order, each with its signals. The trees themselves are destroyed
    // after the current event, in slices (Utils::ReleaseLater).
    void Clean() override;

    // A new tree carrying the id (set without a signal) and the schema items; not added.
    ItemPtr_t CreateItemAttributes(const QString &sId);

    // Builds the item from the schema and sets the given values of the schema's keys ("id" excepted:
    // the item always carries the id it is added under).
    bool AddNewItem(const QString &sId, const QVariantMap &values);
    // Adds a built tree under the id; false for an id already present.
    bool AddNewItem(const QString &sId, ItemPtr_t pItem);
    void RemoveItem(const QString &sId);
    bool Contains(const QString &sId) const { return m_items.contains(sId); }

    // True when the attribute afterwards holds a value equal to the requested one.
    bool SetValue(const QString &sId, const Orvo::AttributeItem::NestedItems_t &nestedItems, const QString &sKey,
                  const QVariant &value, bool &fChanged, bool fNotify);
    bool SetValue(const QString &sId, const Orvo::AttributeItem::NestedItems_t &nestedItems, const QString &sKey,
                  const QVariant &value);
    // Sets the attribute on every item and announces the changed items in one signal.
    bool SetValueAll(const Orvo::AttributeItem::NestedItems_t &nestedItems, const QString &sKey, const QVariant &value);
    // Sets several attributes of one item and announces the changed ones in one signal.
    bool SetValues(const QString &sId, const Orvo::AttributeItem::ItemViewList_t &itemViewList);

    QVariantMap GetItemSubMap(const QString &sId, const QString &sKey) const;
    QVariantMap GetItemMap(const QString &sId) const;
    QVariant GetItemValue(const QString &sId, const QString &sKey) const;
    QStringList GetItemIds() const { return m_items.keys(); }
    int Size() const { return static_cast<int>(m_items.size()); }

    // Ids of the items whose top-level single attribute holds an equal "value" (numbers compare by
    // value across types; strings, booleans and numbers never match each other).
    QStringList FindAllIdsOf(const QString &sKey, const QVariant &value) const;
    QString findIdOf(const QString &sKey, const QVariant &value) const;

    // One flat map per item (key -> plain value; a map list gives an invalid value), the row form of
    // spreadsheet export. "id" only when asked for.
    QList<QVariantMap> GetInventoryValues(bool fWithId) const;

Q_SIGNALS:
    void inventoryItemAdded(const QString &szId);
    void inventoryItemAboutToBeRemoved(const QString &szId);
    void inventoryItemRemoved(const QString &szId);
    void inventoryItemAttributeUpdated(const QString &szId,
                                       const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void inventoryItemsAttributeUpdated(const QStringList &ids, const Orvo::AttributeItem::NestedItems_t &nestedItems,
                                        const QString &sItem);
    void hydratableDataChanged();

protected:
    // Adds the inventory's schema items to a new item's tree (its "id" is already set).
    virtual void CreateCustomAttributes(QSharedPointer<Orvo::Attributes> pItem) = 0;

    // The item's tree, or null; for the operations of the concrete inventories.
    ItemPtr_t GetItem(const QString &sId) const { return m_items.value(sId); }

    static void WarnIdNotFound(const QString &sIdOrKey);

private:
    // RemoveItem, handing the removed tree to the caller (null when none was removed).
    ItemPtr_t TakeItem(const QString &sId);
    void OnItemAttributeUpdated(const QString &szId, const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnItemsAttributeUpdated(const QStringList &ids, const Orvo::AttributeItem::NestedItems_t &nestedItems,
                                 const QString &sItem);

    // The item's tree, or null: through the item looked up or added last, which the operations that
    // follow an add (rows, associations, a load's bookkeeping) ask for again and again. Valid until
    // the inventory removes an item.
    Attributes *FindItem(const QString &sId) const;

    QMap<QString, ItemPtr_t> m_items;
    // The id and tree (not owned: m_items holds it) of the item FindItem found or AddNewItem added
    // last; forgotten whenever an item is removed.
    mutable QString m_sLastId;
    mutable Attributes *m_pLastItem = nullptr;
};

} // namespace Orvo
