#pragma once

#include "core/NestedMapAttributeItem.h"

#include <QStringList>

namespace Orvo {

// The root of an attribute tree: path-based access to every attribute, typed schema building, single
// and batch writes, and one AttributesUpdated signal for every change.
//
// An item id alone means the top level; a path names the nested map inside nested lists that holds
// the attribute. Operations on a missing attribute return an empty result and change nothing.
class Attributes : public NestedMapAttributeItem
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<Attributes>;
    using ItemView_t = AttributeItem::ItemView_t;
    using ItemViewList_t = AttributeItem::ItemViewList_t;
    using SubItemView_t = AttributeItem::SubItemView_t;
    using SubItemViewList_t = AttributeItem::SubItemViewList_t;

    // Join the parts of compound ids, of version texts and of composed messages.
    inline static const QString sIdSeparator = QStringLiteral("::");
    inline static const QString sVersionSeparator = QStringLiteral(".");
    inline static const QString sWordSeparator = QStringLiteral(" - ");

    Attributes();
    // An independent tree with the same content; no signal connection is copied.
    Attributes(const Attributes &other);
    explicit Attributes(const QVariantMap &rawAttributeDictionary);
    ~Attributes() override;

    Attributes &operator=(const Attributes &) = delete;

    using NestedMapAttributeItem::Update;

    // Path resolution. With fCreate, missing lists and elements on the way are added.
    NestedMapAttributeItem::Ptr_t GetNestedMapAttributeItem(const NestedItems_t &nestedItems, bool fCreate) const;
    MapAttributeItem::Ptr_t GetMapAttributeItem(const NestedItems_t &nestedItems, const QString &sItem) const;

    QVariantMap GetMap() const { return ConvertMap(); }

    bool Contains(const QString &sItem) const { return NestedMapAttributeItem::Contains(sItem); }
    bool Contains(const NestedItems_t &nestedItems, const QString &sItem) const;
    bool Contains(const NestedItems_t &nestedItems) const;

    bool IsConfig(const QString &sItem) const { return IsConfig({}, sItem); }
    bool IsConfig(const NestedItems_t &nestedItems, const QString &sItem) const;
    bool IsProperty(const QString &sItem) const { return IsProperty({}, sItem); }
    bool IsProperty(const NestedItems_t &nestedItems, const QString &sItem) const;
    bool IsStatus(const QString &sItem) const { return IsStatus({}, sItem); }
    bool IsStatus(const NestedItems_t &nestedItems, const QString &sItem) const;
    // Whether a top-level "command" item has that id.
    bool IsCommand(const QString &sItem) const;

    ValueType_e GetValueType(const QString &sItem) const { return GetValueType({}, sItem); }
    ValueType_e GetValueType(const NestedItems_t &nestedItems, const QString &sItem) const;

    SubItemMap_t GetSubItemMap(const QString &sItem) const { return GetSubItemMap({}, sItem); }
    SubItemMap_t GetSubItemMap(const NestedItems_t &nestedItems, const QString &sItem) const;

    bool AddItem(const NestedItems_t &nestedItems, const QString &sItem, const QString &sAttributeType,
                 ValueType_e valueType, const QVariant &defaultValue);
    bool AddCommand(const QString &sItem);
    bool AddConfig(const QString &sItem, ValueType_e valueType, const QVariant &defaultValue = QVariant());
    bool AddConfig(const NestedItems_t &nestedItems, const QString &sItem, ValueType_e valueType,
                   const QVariant &defaultValue = QVariant());
    bool AddProperty(const QString &sItem, ValueType_e valueType, const QVariant &defaultValue = QVariant());
    bool AddProperty(const NestedItems_t &nestedItems, const QString &sItem, ValueType_e valueType,
                     const QVariant &defaultValue = QVariant());
    bool AddStatus(const QString &sItem, ValueType_e valueType, const QVariant &defaultValue = QVariant());
    bool AddStatus(const NestedItems_t &nestedItems, const QString &sItem, ValueType_e valueType,
                   const QVariant &defaultValue = QVariant());

    QVariant GetValue(const QString &sItem) const { return GetValue({}, sItem); }
    QVariant GetValue(const NestedItems_t &nestedItems, const QString &sItem) const;

    QVariant SetValue(const QString &sItem, const QVariant &value);
    QVariant SetValue(const QString &sItem, const QVariant &value, bool &fChanged);
    QVariant SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value);
    QVariant SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value, bool &fChanged);
    QVariant SetValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value, bool &fChanged,
                      bool fEmit);

    // Writes plain values; the result lists the changed items with their whole sub-item maps.
    ItemViewList_t SetValues(const ItemViewList_t &itemViewList);
    ItemViewList_t SetValues(const ItemViewList_t &itemViewList, bool fEmit);
    // Emits AttributesUpdated with the root's id for views of changes that the caller wrote without
    // emitting (as a batch with emitting would have emitted them); nothing for an empty list.
    void NotifyUpdated(const ItemViewList_t &changedViews);

    QVariant GetRequestedValue(const QString &sItem) const { return GetRequestedValue({}, sItem); }
    QVariant GetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem) const;

    QVariant SetRequestedValue(const QString &sItem, const QVariant &value);
    QVariant SetRequestedValue(const QString &sItem, const QVariant &value, bool &fChanged);
    QVariant SetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value);
    QVariant SetRequestedValue(const NestedItems_t &nestedItems, const QString &sItem, const QVariant &value,
                               bool &fChanged);

    ItemViewList_t SetRequestedValues(const ItemViewList_t &itemViewList);

    bool AddSubItem(const QString &sItem, const QString &sSubItem, ValueType_e valueType,
                    const QVariant &value = QVariant());
    bool AddSubItem(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                    ValueType_e valueType, const QVariant &value = QVariant());

    QVariant GetSubItemValue(const QString &sItem, const QString &sSubItem) const
    {
        return GetSubItemValue({}, sItem, sSubItem);
    }
    QVariant GetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem) const;

    QVariant SetSubItemValue(const QString &sItem, const QString &sSubItem, const QVariant &value);
    QVariant SetSubItemValue(const QString &sItem, const QString &sSubItem, const QVariant &value, bool &fChanged);
    QVariant SetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                             const QVariant &value);
    QVariant SetSubItemValue(const NestedItems_t &nestedItems, const QString &sItem, const QString &sSubItem,
                             const QVariant &value, bool &fChanged);

    ItemViewList_t SetSubItemValues(const SubItemViewList_t &subItemViewList);
    ItemViewList_t SetSubItemValues(const SubItemViewList_t &subItemViewList, bool fEmit);

    bool RemoveItem(const QString &sItem) override;
    bool RemoveItem(const NestedItems_t &nestedItems, const QString &sItem);
    void RemoveAllItems() override;

    QStringList GetIdsList(const QString &sListId) const { return GetIdsList({}, sListId); }
    QStringList GetIdsList(const NestedItems_t &nestedItems, const QString &sListId) const;

Q_SIGNALS:
    void AttributesUpdated(const QString &sDeviceId, const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);

protected Q_SLOTS:
    void OnNestedMapAttributeItemUpdated(const QString &sId, const Orvo::AttributeItem::NestedItems_t &nestedItems,
                                         const QString &sItem, const Orvo::AttributeItem::SubItemMap_t &subItemMap);

private:
    class BatchPath;

    void ConnectOwnUpdates();
    // The nested map named by a path (the root for an empty one), without reference counting.
    NestedMapAttributeItem *FindNestedMap(const NestedItems_t &nestedItems) const;
    // The attribute, or null; logs like GetMapItem when the nested map exists but lacks it.
    MapAttributeItem *FindItem(const NestedItems_t &nestedItems, const QString &sItem) const;
};

} // namespace Orvo
