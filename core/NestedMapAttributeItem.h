#pragma once

#include "core/AttributeItem.h"
#include "core/MapAttributeItem.h"
#include "core/MapListAttributeItem.h"
#include "core/TextIndex.h"

#include <QMap>

#include <vector>

namespace Orvo {

// A map of attributes and map lists under their ids. Its own id is the value of its "id" attribute.
//
// Ownership: children are owned by shared pointers only. A container also makes each child list (and
// the request timer of each attribute that has one) its QObject child for thread affinity only
// (Utils::SetAffinityParent), so that the tree keeps the thread affinity of its root and moves with
// it, but it gives the child up again before it lets go of it or is destroyed itself: Qt never
// deletes a node that a shared pointer holds. Attributes are plain objects and tell the nested maps
// that hold them of their updates by a direct call.
//
// An attribute added by kind and value (AddMapItem), on any thread, is not made at once:
// the map keeps the shared prototype of its id, kind and value (MapAttributeItem::SharedPrototype) in
// its place and makes the attribute from it when it is first asked for (any look-up that hands out
// the item); conversions and sub-item map reads take the prototype's map, which is the same. Most
// attributes of a device are never written, and cost no object of their own that way. Look-ups may
// therefore make an attribute: like every other use, they run on the thread of the tree.
class NestedMapAttributeItem : public QObject, public AttributeItem
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<NestedMapAttributeItem>;
    using Item = MapAttributeItem::Item;

    NestedMapAttributeItem();
    explicit NestedMapAttributeItem(const QString &sId);
    explicit NestedMapAttributeItem(const QVariantMap &rawAttributeDictionary);
    ~NestedMapAttributeItem() override;

    void BuildDefaultItems(const QString &sId);
    void Update(const QVariantMap &rawAttributeDictionary, bool fClear);

    // (While children are added among the others, as a schema adds them, without the index.)
    bool Contains(const QString &sId) const { return (m_fIndexStale ? FindSorted(sId) : FindChild(sId)) != nullptr; }
    // Moves whenever a child is added or removed here (not in nested maps), so that a holder of
    // child pointers knows when to look them up again.
    quint64 GetStructureVersion() const { return m_nStructureVersion; }
    // Moves on every write that stores a sub-item of an attribute held here (not in nested maps; the
    // same writes that move MapAttributeItem::GetRevision), so that a holder of attribute pointers
    // that remembers it knows whether any of them changed since, without looking at each.
    quint64 GetItemWrites() const { return m_nItemWrites; }
    // Whether a child of this level is a map list (whose writes GetItemWrites does not count).
    bool HoldsLists() const;
    QString GetId() const;
    // Whether GetId() would equal sId, without making the id text.
    bool HasId(const QString &sId) const;
    // The "id" attribute of this level, or null; it stays the same object while the structure version
    // does.
    const MapAttributeItem *GetIdItem() const { return m_pIdItem; }
    QString SetId(const QString &sId);

    MapAttributeItem::Ptr_t GetMapItem(const QString &sId) const;
    MapListAttributeItem::Ptr_t GetMapList(const QString &sId) const;
    AttributeItem::Ptr_t GetAttributeItem(const QString &sId) const;
    SubItemMap_t GetSubItemMap(const QString &sId) const;

    // Lookups for the tree's own hot paths: no reference counting. FindMapItem logs like GetMapItem.
    MapAttributeItem *FindMapItem(const QString &sId) const;
    MapListAttributeItem *FindMapList(const QString &sId) const;

    bool AddMapItem(const QString &sId, const QString &sAttributeType, ValueType_e valueType,
                    const QVariant &defaultValue = QVariant());
    bool AddMapItem(const QString &sId, const QVariantMap &rawSubItemMap);
    bool AddMapAttributeItem(const QString &sId, const MapAttributeItem::Ptr_t &pItem);
    void UpdateMapItem(const QString &sId, const QVariantMap &rawSubItemMap);

    bool AddMapList(const QString &sId);
    bool AddMapList(const QString &sId, const QVariantList &rawElementDictionaries);
    bool AddMapListAttributeItem(const QString &sId, const MapListAttributeItem::Ptr_t &pList);
    void UpdateMapList(const QString &sId, const QVariantList &rawElementDictionaries);

    QVariant Convert() const override;
    // The raw attribute dictionary without the QVariant around it.
    QVariantMap ConvertMap() const;
    // Brings converted, a map that ConvertMap made of this level before and that nothing else holds,
    // up to date in place: with the same keys it gets the current values and allocates nothing. False
    // when it is shared or its keys differ; it is then unusable (partly written) and is made anew.
    bool RefreshConverted(QVariantMap &converted) const;

    // MapAttributeItem::ShareIdenticalMap of every attribute made so far, here and in every nested map
    // below: for the owner of a tree that has just been loaded (a device at the end of its loading),
    // whose attributes now hold the values of the load, most of them as other trees hold them and
    // never written again. Attributes not made yet hold their prototypes already. No signal.
    void ShareIdenticalMaps();
    // ShareIdenticalMaps, and then, here and below, every attribute that is nothing but what the
    // prototype of its map would be (MapAttributeItem::IsPlainItem, SharedPrototypeOf) is let go of,
    // and the prototype held in its place until it is asked for again: a loaded device's attributes
    // that are not written again cost no object of their own. Only for an owner that knows that
    // nothing else holds the tree's attributes (a device at the end of its loading, before anyone
    // else has seen its tree): an attribute held elsewhere would no longer be the tree's. The
    // structure version of each level that let go of one moves on. No signal.
    void ReturnPlainItemsToPrototypes();

    virtual bool RemoveItem(const QString &sId);
    virtual void RemoveAllItems();

Q_SIGNALS:
    void NestedMapAttributeItemUpdated(const QString &sId, const Orvo::AttributeItem::NestedItems_t &nestedItems,
                                       const QString &sItem, const Orvo::AttributeItem::SubItemMap_t &subItemMap);

public:
    // Called by a held attribute for each update it announces.
    virtual void OnMapAttributeItemUpdated(const QString &sItem, const Orvo::AttributeItem::SubItemMap_t &subItemMap);
    virtual void OnMapListAttributeItemUpdated(const Orvo::AttributeItem::NestedItems_t &nestedItems,
                                               const QString &sItem,
                                               const Orvo::AttributeItem::SubItemMap_t &subItemMap);

private:
    friend class MapAttributeItem;
    // Called by a held attribute when it stored a sub-item.
    void NoteItemWritten() { ++m_nItemWrites; }

    // A child with its kind resolved once, when it is added: an attribute, a list, or an attribute not
    // made yet, whose node is then its prototype. Its id is the node's own (attributes and lists keep
    // theirs, and a prototype is made for an id), so an entry costs a shared pointer and one word; a
    // child added under an id other than its node's keeps that id of its own.
    class Child_t
    {
    public:
        enum Kind_e : quintptr
        {
            KindMadeItem = 0,
            KindList = 1,
            KindPendingItem = 2
        };

        Child_t(AttributeItem::Ptr_t pNode, Kind_e kind, const QString &sKey);
        ~Child_t() { delete OwnKey(); }
        Child_t(Child_t &&other) noexcept : pNode(std::move(other.pNode)), m_nTagged(other.m_nTagged)
        {
            other.m_nTagged = 0;
        }
        Child_t &operator=(Child_t &&other) noexcept;
        Child_t(const Child_t &) = delete;
        Child_t &operator=(const Child_t &) = delete;

        Kind_e Kind() const { return Kind_e(m_nTagged & s_nKindMask); }
        bool IsPending() const { return Kind() == KindPendingItem; }
        // The id the child is held under.
        const QString &Key() const
        {
            if (const QString *pKey = OwnKey())
                return *pKey;
            if (Kind() == KindList)
                return static_cast<const MapListAttributeItem *>(pNode.data())->Id();
            return static_cast<const MapAttributeItem *>(pNode.data())->Id();
        }
        MapAttributeItem *Item() const
        {
            return Kind() == KindMadeItem ? static_cast<MapAttributeItem *>(pNode.data()) : nullptr;
        }
        MapListAttributeItem *List() const
        {
            return Kind() == KindList ? static_cast<MapListAttributeItem *>(pNode.data()) : nullptr;
        }
        // The attribute made of the prototype takes its place.
        void SetMade(const MapAttributeItem::Ptr_t &pMade);
        // A prototype takes the place of the attribute.
        void SetPending(const MapAttributeItem::Ptr_t &pPrototype);

        AttributeItem::Ptr_t pNode;

    private:
        static constexpr quintptr s_nKindMask = 3;
        QString *OwnKey() const { return reinterpret_cast<QString *>(m_nTagged & ~s_nKindMask); }
        // The kind in the low bits, above them the id of its own (null when it is the node's).
        quintptr m_nTagged = 0;
    };

    void ReleaseChild(const Child_t &child);
    void ReleaseAllChildren();
    // The child with the id, or null, as it is (an attribute not made yet stays so); valid until the
    // children change.
    Child_t *FindChild(const QString &sId) const;
    // The same, with an attribute not made yet made now.
    Child_t *FindMadeChild(const QString &sId) const;
    // Makes the attribute of a pending child from its prototype and holds it.
    void MakePending(Child_t &child) const;
    // Adds a child in key order; false (logged with sWhat) when one of the id exists.
    bool InsertChild(Child_t &&child, const QString &sWhat);
    // The same by a binary search of the children, without the index.
    Child_t *FindSorted(const QString &sId) const;
    // Keep m_index in step with m_children after a child was added at nPosition.
    void IndexInserted(size_t nPosition);
    void RebuildIndex() const;
    void PlaceInIndex(size_t nPosition) const;

    // The children in ascending order of their ids (as a QMap of the ids would hold them), grown by a
    // quarter at a time: a receiver keeps some fifty levels, each with a few to fifty children.
    mutable std::vector<Child_t> m_children;
    // From s_nIndexedSize children on, their positions by id as well (open addressing, at most half
    // full, a position plus one per slot, 0 for an empty one): a device tree's top level has about a
    // hundred children, a receiver's a dozen and its channels about fifty, where a binary search costs
    // a text comparison per halving on every look-up. Kept by the functions that add children at the
    // end; one added among the others or removed leaves it stale, and the next look-up makes it anew.
    // Empty and not stale: no index.
    static constexpr size_t s_nIndexedSize = 8;
    mutable std::vector<quint16> m_index;
    mutable bool m_fIndexStale = false;
    quint64 m_nStructureVersion = 0;
    quint64 m_nItemWrites = 0;
    // The child "id", kept by the functions that change the children, so that GetId needs no look-up.
    MapAttributeItem *m_pIdItem = nullptr;
};

} // namespace Orvo
