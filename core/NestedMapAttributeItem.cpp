/*
 * Holds one level of an attribute tree: children sorted by key, either attributes or lists of
 * further levels, filled from variant maps and converted back to them. An attribute may be
 * pending, sharing a prototype until FindMadeChild gives it an item of its own;
 * ReturnPlainItemsToPrototypes goes the other way. New children pass through InsertChild, which
 * keeps the order, the hash index and the structure version in step. m_pIdItem points at one
 * child's item without owning it and is cleared when that child goes. Updates from attributes and
 * lists leave as one signal carrying this level's id.
 */
#include "core/NestedMapAttributeItem.h"

#include "core/ThreadAffinity.h"
#include "core/Utils.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Orvo {

namespace {

const QString sNoMapItem = QStringLiteral("No map attribute item with the given identifier could be found");

// The id that a nested map built from the element dictionary would have.
QString ElementIdOf(const QVariantMap &dictionary)
{
    // UpdateMapList matches dictionaries to existing elements by this text, so it has to agree
    // with what GetId returns for them. An id entry that is no map, or that has no valid attribute
    // type, counts as an empty id.
    const QVariant idEntry = dictionary.value(MapAttributeItem::Item::sId);
    if (idEntry.typeId() != QMetaType::QVariantMap)
        return QString();
    const QVariantMap idSubItems = idEntry.toMap();
    if (!idSubItems.value(MapAttributeItem::Item::SubItem::sAttributeType).isValid())
        return QString();
    return idSubItems.value(MapAttributeItem::Item::SubItem::sValue).toString();
}

} // namespace

NestedMapAttributeItem::NestedMapAttributeItem() : NestedMapAttributeItem(QString()) {}

NestedMapAttributeItem::NestedMapAttributeItem(const QString &sId)
{
    BuildDefaultItems(sId);
}

// Unlike the constructor that takes an id, this one adds no id attribute by itself. If the
// dictionary has none, m_pIdItem stays null and GetId returns an empty string.
NestedMapAttributeItem::NestedMapAttributeItem(const QVariantMap &rawAttributeDictionary)
{
    Update(rawAttributeDictionary, true);
}

NestedMapAttributeItem::~NestedMapAttributeItem()
{
    ReleaseAllChildren();
}

// m_nTagged packs two things into one word: the kind in the low bits and, above them, the address
// of a key string owned by the child. Without such an address Key() gives the node's own key, so a
// string is allocated only when that differs from sKey. Comparing the text pointers first spares
// the full comparison when both share their text.
NestedMapAttributeItem::Child_t::Child_t(AttributeItem::Ptr_t pNode, Kind_e kind, const QString &sKey)
    : pNode(std::move(pNode)), m_nTagged(kind)
{
    const QString &sOwn = Key();
    if (sOwn.constData() != sKey.constData() && sOwn != sKey) {
        auto *pKey = new QString(sKey);
        static_assert(alignof(QString) > s_nKindMask, "the kind fits below a key's address");
        m_nTagged |= reinterpret_cast<quintptr>(pKey);
    }
}

NestedMapAttributeItem::Child_t &NestedMapAttributeItem::Child_t::operator=(Child_t &&other) noexcept
{
    // Without this test a self-assignment would delete the key it is about to keep.
    if (this != &other) {
        delete OwnKey();
        pNode = std::move(other.pNode);
        m_nTagged = other.m_nTagged;
        // The key string has changed hands; clearing the tag makes sure that two children never
        // own the same one.
        other.m_nTagged = 0;
    }
    return *this;
}

void NestedMapAttributeItem::Child_t::SetMade(const MapAttributeItem::Ptr_t &pMade)
{
    pNode = pMade;
    // Only the kind bits are replaced, so a key string of the child's own stays attached.
    m_nTagged = (m_nTagged & ~s_nKindMask) | KindMadeItem;
}

void NestedMapAttributeItem::Child_t::SetPending(const MapAttributeItem::Ptr_t &pPrototype)
{
    pNode = pPrototype;
    m_nTagged = (m_nTagged & ~s_nKindMask) | KindPendingItem;
}

void NestedMapAttributeItem::ReleaseChild(const Child_t &child)
{
    if (child.Item())
        child.Item()->ReleasedBy(this);
    if (child.List())
        Utils::ClearAffinityParent(this, child.List());
}

void NestedMapAttributeItem::ReleaseAllChildren()
{
    for (const Child_t &child : std::as_const(m_children))
        ReleaseChild(child);
    // Swapping with an empty vector gives the memory back, which clear() would not do. The nodes
    // have to live until here because the loop above still calls them.
    std::vector<Child_t>().swap(m_children);
    m_index.clear();
    m_fIndexStale = false;
    m_pIdItem = nullptr;
    ++m_nStructureVersion;
}

NestedMapAttributeItem::Child_t *NestedMapAttributeItem::FindChild(const QString &sId) const
{
    if (m_fIndexStale)
        RebuildIndex();
    // Open addressing with linear probing: a slot holds the child's position plus one, and 0 marks
    // a free slot that ends the search. The table size is a power of two, so the mask wraps the
    // slot number, and at least half the slots are free, so the loop ends. An empty table means
    // that the level is not indexed and the binary search answers.
    if (!m_index.empty()) {
        const size_t nMask = m_index.size() - 1;
        for (size_t nSlot = TextHash(sId) & nMask;; nSlot = (nSlot + 1) & nMask) {
            const quint16 nEntry = m_index[nSlot];
            if (nEntry == 0)
                return nullptr;
            Child_t &child = m_children[nEntry - 1];
            if (child.Key() == sId)
                return &child;
        }
    }
    return FindSorted(sId);
}

// Needs only the sorted order, not the index, so it also works while the index is stale and does
// not cause a rebuild.
NestedMapAttributeItem::Child_t *NestedMapAttributeItem::FindSorted(const QString &sId) const
{
    const auto it = std::lower_bound(m_children.begin(), m_children.end(), sId,
                                     [](const Child_t &child, const QString &sKey) { return child.Key() < sKey; });
    return it != m_children.end() && it->Key() == sId ? &*it : nullptr;
}

// For look-ups that hand the item itself to a caller. FindChild alone could return a child whose
// node is still the shared prototype.
NestedMapAttributeItem::Child_t *NestedMapAttributeItem::FindMadeChild(const QString &sId) const
{
    Child_t *pChild = FindChild(sId);
    if (pChild && pChild->IsPending())
        MakePending(*pChild);
    return pChild;
}

void NestedMapAttributeItem::MakePending(Child_t &child) const
{
    // The attribute gets a copy because a write to the prototype would show in every level that
    // shares it. Key and position stay the same, so the index remains valid and the structure
    // version does not move.
    const auto pMade =
        MapAttributeItem::Ptr_t::create(child.Key(), *static_cast<const MapAttributeItem *>(child.pNode.data()));
    child.SetMade(pMade);
    // Made on a look-up, which changes nothing a reader sees: the tree holds the same attribute.
    pMade->HeldBy(const_cast<NestedMapAttributeItem *>(this));
}

bool NestedMapAttributeItem::InsertChild(Child_t &&child, const QString &sWhat)
{
    const auto it = std::lower_bound(m_children.begin(), m_children.end(), child.Key(),
                                     [](const Child_t &entry, const QString &sKey) { return entry.Key() < sKey; });
    if (it != m_children.end() && it->Key() == child.Key()) {
        Utils::LogDebug({sWhat, child.Key()});
        return false;
    }
    // Kept as a number because the reserve below may move the children and invalidate the
    // iterator.
    const size_t nPosition = size_t(it - m_children.begin());
    // Grows by a quarter, but by at least two, to waste less room than doubling would. A full
    // vector of 40 gets room for 50, one of 4 gets room for 6.
    if (m_children.size() == m_children.capacity())
        m_children.reserve(m_children.size() + std::max<size_t>(2, m_children.size() / 4));
    m_children.insert(m_children.begin() + std::ptrdiff_t(nPosition), std::move(child));
    IndexInserted(nPosition);
    ++m_nStructureVersion;
    return true;
}

void NestedMapAttributeItem::PlaceInIndex(size_t nPosition) const
{
    const size_t nMask = m_index.size() - 1;
    size_t nSlot = TextHash(m_children[nPosition].Key()) & nMask;
    while (m_index[nSlot] != 0)
        nSlot = (nSlot + 1) & nMask;
    // Stored plus one, since 0 stands for a free slot. RebuildIndex and IndexInserted keep the
    // child count below the quint16 maximum, so the sum fits.
    m_index[nSlot] = quint16(nPosition + 1);
}

void NestedMapAttributeItem::RebuildIndex() const
{
    m_fIndexStale = false;
    m_index.clear();
    const size_t nCount = m_children.size();
    // Small levels, and those too large for 16-bit positions, keep an empty table, which sends
    // FindChild to the binary search.
    if (nCount < s_nIndexedSize || nCount >= std::numeric_limits<quint16>::max())
        return;
    // Doubles until at most half the slots will be used: 20 children need 40 slots, so the size
    // goes from 16 through 32 to 64.
    size_t nSlots = 16;
    while (nSlots < 2 * nCount)
        nSlots *= 2;
    m_index.assign(nSlots, 0);
    for (size_t i = 0; i < nCount; ++i)
        PlaceInIndex(i);
}

// Called after the child is in place, so the count includes it. A child added at the end only
// takes a free slot while the table is large enough: 64 slots serve 32 children, and the 33rd
// needs 66, so the table is rebuilt with 128.
void NestedMapAttributeItem::IndexInserted(size_t nPosition)
{
    const size_t nCount = m_children.size();
    if (nCount < s_nIndexedSize || m_fIndexStale)
        return;
    if (nPosition + 1 < nCount) {
        // Added among the others, as a schema adds its attributes: every later position moved, so the
        // table is made anew when it is next read, once for all the children added until then.
        m_index.clear();
        m_fIndexStale = true;
        return;
    }
    // Added at the end, as an update from a dictionary in key order adds its children.
    if (m_index.empty() || 2 * nCount > m_index.size() || nCount >= std::numeric_limits<quint16>::max())
        RebuildIndex();
    else
        PlaceInIndex(nPosition);
}

void NestedMapAttributeItem::BuildDefaultItems(const QString &sId)
{
    AddMapItem(Item::sId, Item::AttributeType::sProperty, String, sId);
}

// Merges the dictionary into the level, or replaces the level when fClear is set. In a merge,
// children that the dictionary does not name stay as they are. A child never changes kind: a map
// given for a key that holds a list, or the reverse, ends in a refused addition and leaves the
// child unchanged.
void NestedMapAttributeItem::Update(const QVariantMap &rawAttributeDictionary, bool fClear)
{
    if (fClear)
        ReleaseAllChildren();

    // The stored maps and lists are read where the dictionary holds them, not copied out of it.
    for (auto it = rawAttributeDictionary.cbegin(); it != rawAttributeDictionary.cend(); ++it) {
        const QVariant &value = it.value();
        switch (value.typeId()) {
        case QMetaType::QVariantMap: {
            // The cast is valid only because the switch has already established the stored type.
            const QVariantMap &map = *static_cast<const QVariantMap *>(value.constData());
            if (Contains(it.key()))
                UpdateMapItem(it.key(), map);
            else
                AddMapItem(it.key(), map);
            break;
        }
        case QMetaType::QVariantList: {
            const QVariantList &list = *static_cast<const QVariantList *>(value.constData());
            if (Contains(it.key()))
                UpdateMapList(it.key(), list);
            else
                AddMapList(it.key(), list);
            break;
        }
        default:
            Utils::LogDebug({QStringLiteral("The raw attribute dictionary contains an invalid QVariant type."),
                             it.key(), QString::number(value.typeId())});
            break;
        }
    }
}

QString NestedMapAttributeItem::GetId() const
{
    if (!m_pIdItem)
        return QString();
    const QVariant &value = m_pIdItem->Value();
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(value.constData());
    return value.toString();
}

bool NestedMapAttributeItem::HasId(const QString &sId) const
{
    // A level without an id attribute answers to the empty id, in line with GetId.
    if (!m_pIdItem)
        return sId.isEmpty();
    const QVariant &value = m_pIdItem->Value();
    if (value.typeId() == QMetaType::QString) {
        const QString &sOwn = *static_cast<const QString *>(value.constData());
        // Ids of one list mostly have the same length and differ in their last unit, as numbered ones do.
        const qsizetype nSize = sOwn.size();
        if (nSize != sId.size())
            return false;
        // The empty case has to be settled here, since the next test reads the unit at nSize - 1.
        // For "item-17" against "item-18" the sizes agree, but the last units differ, so the
        // answer is false without comparing the rest.
        if (nSize == 0 || sOwn.constData() == sId.constData())
            return true;
        return sOwn.at(nSize - 1) == sId.at(nSize - 1)
               && std::memcmp(sOwn.constData(), sId.constData(), size_t(nSize) * sizeof(QChar)) == 0;
    }
    return value.toString() == sId;
}

QString NestedMapAttributeItem::SetId(const QString &sId)
{
    // Without an id attribute nothing is written and the result is empty; no attribute is added
    // for it.
    MapAttributeItem *pItem = m_pIdItem;
    if (!pItem)
        return QString();
    bool fChanged = false;
    return pItem->SetValue(sId, false, fChanged).toString();
}

MapAttributeItem *NestedMapAttributeItem::FindMapItem(const QString &sId) const
{
    const Child_t *pChild = FindMadeChild(sId);
    if (!pChild) {
        Utils::LogDebug({sNoMapItem, sId});
        return nullptr;
    }
    // Null for a list too, but without the log entry that a missing key gets.
    return pChild->Item();
}

MapListAttributeItem *NestedMapAttributeItem::FindMapList(const QString &sId) const
{
    const Child_t *pChild = FindChild(sId);
    return pChild ? pChild->List() : nullptr;
}

MapAttributeItem::Ptr_t NestedMapAttributeItem::GetMapItem(const QString &sId) const
{
    const Child_t *pChild = FindMadeChild(sId);
    if (!pChild) {
        Utils::LogDebug({sNoMapItem, sId});
        return {};
    }
    return pChild->Item() ? pChild->pNode.staticCast<MapAttributeItem>() : MapAttributeItem::Ptr_t();
}

MapListAttributeItem::Ptr_t NestedMapAttributeItem::GetMapList(const QString &sId) const
{
    const Child_t *pChild = FindChild(sId);
    return pChild && pChild->List() ? pChild->pNode.staticCast<MapListAttributeItem>() : MapListAttributeItem::Ptr_t();
}

AttributeItem::Ptr_t NestedMapAttributeItem::GetAttributeItem(const QString &sId) const
{
    const Child_t *pChild = FindMadeChild(sId);
    return pChild ? pChild->pNode : AttributeItem::Ptr_t();
}

AttributeItem::SubItemMap_t NestedMapAttributeItem::GetSubItemMap(const QString &sId) const
{
    // An attribute not made yet has its prototype's map: read without making it.
    const Child_t *pChild = FindChild(sId);
    if (!pChild || pChild->List()) {
        Utils::LogDebug({sNoMapItem, sId});
        return {};
    }
    // With lists ruled out, the node is a map attribute whether it is an item of this level or a
    // shared prototype, so the cast holds for both.
    return static_cast<const MapAttributeItem *>(pChild->pNode.data())->SubItemMap();
}

bool NestedMapAttributeItem::AddMapItem(const QString &sId, const QString &sAttributeType, ValueType_e valueType,
                                        const QVariant &defaultValue)
{
    // The id attribute is read on every look-up of the level (GetId), so it is made at once.
    if (sId != Item::sId) {
        // A pending child skips the adoption check and HeldBy, because its prototype is shared and
        // belongs to no single level; MakePending registers the holder later. When there is no
        // prototype for these arguments, the attribute is made at once below.
        if (MapAttributeItem::Ptr_t pPrototype =
                MapAttributeItem::SharedPrototype(sId, sAttributeType, valueType, defaultValue))
            return InsertChild(Child_t(std::move(pPrototype), Child_t::KindPendingItem, sId),
                               QStringLiteral("A map attribute item with the given identifier already exists"));
    }
    return AddMapAttributeItem(sId, MapAttributeItem::Ptr_t::create(sId, sAttributeType, valueType, defaultValue));
}

bool NestedMapAttributeItem::AddMapItem(const QString &sId, const QVariantMap &rawSubItemMap)
{
    // A map as an item of a kind and value holds it (a tree copied from another, say) is held by the
    // prototype of that map until the attribute is asked for.
    if (sId != Item::sId) {
        if (MapAttributeItem::Ptr_t pPrototype = MapAttributeItem::SharedPrototypeOf(sId, rawSubItemMap))
            return InsertChild(Child_t(std::move(pPrototype), Child_t::KindPendingItem, sId),
                               QStringLiteral("A map attribute item with the given identifier already exists"));
    }
    return AddMapAttributeItem(sId, MapAttributeItem::Ptr_t::create(sId, rawSubItemMap));
}

bool NestedMapAttributeItem::AddMapAttributeItem(const QString &sId, const MapAttributeItem::Ptr_t &pItem)
{
    // Searched without the index on purpose: during a run of additions the index is often stale,
    // and FindChild would rebuild it for each one.
    if (FindSorted(sId)) {
        Utils::LogDebug({QStringLiteral("A map attribute item with the given identifier already exists"), sId});
        return false;
    }
    // A timer of another thread would not follow the tree when its root moves.
    if (!pItem || !CanAdopt(this, pItem->AffinityObject(), sId))
        return false;
    // The key is known to be free, so the result needs no check and the empty text is never
    // logged.
    InsertChild(Child_t(pItem, Child_t::KindMadeItem, sId), QString());
    // A plain pointer for quick id look-ups. The child owns the item, so RemoveItem and
    // ReleaseAllChildren have to reset it.
    if (sId == Item::sId)
        m_pIdItem = pItem.data();
    // Every holder hears of the item's updates by a direct call, which costs no connection.
    pItem->HeldBy(this);
    return true;
}

void NestedMapAttributeItem::ShareIdenticalMaps()
{
    for (const Child_t &child : m_children) {
        if (MapAttributeItem *pItem = child.Item()) {
            pItem->ShareIdenticalMap();
        } else if (const MapListAttributeItem *pList = child.List()) {
            for (const auto &pElement : pList->Elements())
                pElement->ShareIdenticalMaps();
        }
    }
}

void NestedMapAttributeItem::ReturnPlainItemsToPrototypes()
{
    bool fReturned = false;
    for (Child_t &child : m_children) {
        if (MapAttributeItem *pItem = child.Item()) {
            pItem->ShareIdenticalMap();
            // The id item stays because m_pIdItem points to it. Items that are not plain, or whose
            // container is another object, stay as well, since a shared prototype could not stand
            // in for them.
            if (pItem == m_pIdItem || !pItem->IsPlainItem() || pItem->m_pContainer != this)
                continue;
            MapAttributeItem::Ptr_t pPrototype = MapAttributeItem::SharedPrototypeOf(child.Key(), pItem->SubItemMap());
            if (!pPrototype)
                continue;
            // Has to come before SetPending, which drops this level's reference and may destroy
            // the item.
            pItem->ReleasedBy(this);
            child.SetPending(pPrototype);
            fReturned = true;
        } else if (const MapListAttributeItem *pList = child.List()) {
            for (const auto &pElement : pList->Elements())
                pElement->ReturnPlainItemsToPrototypes();
        }
    }
    // Whoever keeps pointers to the children looks them up again.
    if (fReturned)
        ++m_nStructureVersion;
}

void NestedMapAttributeItem::UpdateMapItem(const QString &sId, const QVariantMap &rawSubItemMap)
{
    // Null also when the key holds a list. AddMapItem then finds the key taken and returns false,
    // so the list is kept.
    MapAttributeItem *pItem = FindMapItem(sId);
    if (!pItem) {
        AddMapItem(sId, rawSubItemMap);
        return;
    }
    // Keys go in ascending order, so "requestedValue" and "value" are checked against the type and the
    // limits held before this merge.
    pItem->MergeSubItems(rawSubItemMap);
}

bool NestedMapAttributeItem::AddMapList(const QString &sId)
{
    return AddMapListAttributeItem(sId, MapListAttributeItem::Ptr_t::create(sId));
}

bool NestedMapAttributeItem::AddMapList(const QString &sId, const QVariantList &rawElementDictionaries)
{
    // The list is filled before it is attached; if the key turns out to be taken, it is simply
    // dropped and this level has not changed. Ids are not compared here, so elements with equal
    // ids all stay. An entry that is no map becomes an element without attributes.
    auto pList = MapListAttributeItem::Ptr_t::create(sId);
    for (const QVariant &element : rawElementDictionaries)
        pList->AddNestedMap(element.toMap());
    return AddMapListAttributeItem(sId, pList);
}

bool NestedMapAttributeItem::AddMapListAttributeItem(const QString &sId, const MapListAttributeItem::Ptr_t &pList)
{
    if (FindSorted(sId)) {
        Utils::LogDebug({QStringLiteral("A map list attribute item with the given identifier already exists"), sId});
        return false;
    }
    if (!pList || !CanAdopt(this, pList.data(), sId))
        return false;
    // Stored before the parent and the connection are set, so a refused list gets neither. From
    // here on, updates from anywhere inside the list reach this level through the connection.
    InsertChild(Child_t(pList, Child_t::KindList, sId), QString());
    Utils::SetAffinityParent(this, pList.data());
    connect(pList.data(), &MapListAttributeItem::MapListAttributeItemUpdated, this,
            &NestedMapAttributeItem::OnMapListAttributeItemUpdated);
    return true;
}

// Updates elements by id and appends those with a new id; elements that the input does not name
// stay, and the order is kept. With elements a and b, the input b, c, c updates b, appends c and
// merges the second c into the one just added, giving a, b, c.
void NestedMapAttributeItem::UpdateMapList(const QString &sId, const QVariantList &rawElementDictionaries)
{
    MapListAttributeItem *pList = FindMapList(sId);
    if (!pList) {
        AddMapList(sId, rawElementDictionaries);
        return;
    }
    // The first element of each id, as FindNestedMap finds it, kept up to date as elements come:
    // one look-up per element instead of a scan of the list.
    QHash<QString, NestedMapAttributeItem *> firstOfId;
    const auto noteFirst = [&firstOfId](NestedMapAttributeItem *pElement) {
        const QString sId = pElement->GetId();
        if (!firstOfId.contains(sId))
            firstOfId.insert(sId, pElement);
    };
    const auto noteElements = [&firstOfId, &noteFirst, pList] {
        // Starts over because a changed id can uncover another element. If two elements have id
        // "1" and the first becomes "2", the second is now the first with "1", and only a new pass
        // finds it.
        firstOfId.clear();
        QListIterator<MapListAttributeItem::NestedMapPtr_t> it = pList->GetMapListIterator();
        while (it.hasNext())
            noteFirst(it.next().data());
    };
    noteElements();
    for (const QVariant &element : rawElementDictionaries) {
        const QVariantMap dictionary = element.toMap();
        // A dictionary without an id looks for the empty id, so it updates the first element that
        // has none.
        if (NestedMapAttributeItem *pExisting = firstOfId.value(ElementIdOf(dictionary))) {
            const QString sId = pExisting->GetId();
            pExisting->Update(dictionary, false);
            // An update that gave the element another id changes which element is first of an id.
            if (pExisting->GetId() != sId)
                noteElements();
            continue;
        }
        // The map is extended only after the list has accepted the element, because its plain
        // pointers rely on the list to keep elements alive.
        const auto pElement = MapListAttributeItem::NestedMapPtr_t::create(dictionary);
        if (pList->AddNestedMap(pElement))
            noteFirst(pElement.data());
    }
}

QVariant NestedMapAttributeItem::Convert() const
{
    return QVariant(ConvertMap());
}

QVariantMap NestedMapAttributeItem::ConvertMap() const
{
    // A child not made yet converts as its prototype, to the same map.
    QVariantMap result;
    // Children are in ascending key order, as the map is, so each insertion with the end as hint
    // needs no search.
    for (const Child_t &child : m_children)
        result.insert(result.cend(), child.Key(), child.pNode->Convert());
    return result;
}

bool NestedMapAttributeItem::HoldsLists() const
{
    // One level is enough: deeper levels exist only inside lists, so a level without a list has
    // nothing below it.
    for (const Child_t &child : m_children) {
        if (child.Kind() == Child_t::KindList)
            return true;
    }
    return false;
}

bool NestedMapAttributeItem::RefreshConverted(QVariantMap &converted) const
{
    // A shared map is refused, since writing to it would copy it and lose the gain of refreshing
    // in place.
    if (!converted.isDetached() || size_t(converted.size()) != m_children.size())
        return false;
    auto to = converted.begin();
    // Both sides run in key order, so one pass compares them pairwise. A mismatch can come after
    // earlier values have been overwritten, so on false the caller must discard the map or convert
    // it anew, as MapListAttributeItem::ConvertInto does.
    for (const Child_t &child : m_children) {
        // The keys were copied from these, so they usually share their text.
        if (to.key().constData() != child.Key().constData() && to.key() != child.Key())
            return false;
        to.value() = child.pNode->Convert();
        ++to;
    }
    return true;
}

bool NestedMapAttributeItem::RemoveItem(const QString &sId)
{
    // Uses FindChild, not FindMadeChild, so that a pending attribute is not given an item just to
    // be removed.
    Child_t *pFound = FindChild(sId);
    if (!pFound)
        return false;
    // Moved out first, so that the node outlives its place in the vector and ReleaseChild can
    // still call it at the end, when children, index and version already agree.
    const Child_t child = std::move(*pFound);
    if (child.Item() && child.Item() == m_pIdItem)
        m_pIdItem = nullptr;
    m_children.erase(m_children.begin() + (pFound - m_children.data()));
    // Rare (a removed attribute or list): the table is made anew rather than probed around a gap.
    if (!m_index.empty()) {
        m_index.clear();
        m_fIndexStale = true;
    }
    ++m_nStructureVersion;
    ReleaseChild(child);
    return true;
}

void NestedMapAttributeItem::RemoveAllItems()
{
    // Read before the children go, because the id lives in one of them. The level keeps its id but
    // nothing else, and a level that had no id attribute gets one with an empty value.
    const QString sId = GetId();
    ReleaseAllChildren();
    BuildDefaultItems(sId);
}

void NestedMapAttributeItem::OnMapAttributeItemUpdated(const QString &sItem, const SubItemMap_t &subItemMap)
{
    // The path starts empty because the attribute belongs directly to this level; lists further up
    // add their pairs.
    emit NestedMapAttributeItemUpdated(GetId(), NestedItems_t(), sItem, subItemMap);
}

void NestedMapAttributeItem::OnMapListAttributeItemUpdated(const NestedItems_t &nestedItems, const QString &sItem,
                                                           const SubItemMap_t &subItemMap)
{
    // The path passes unchanged, as the list has already put its own id and the element's id in
    // front.
    emit NestedMapAttributeItemUpdated(GetId(), nestedItems, sItem, subItemMap);
}

} // namespace Orvo
