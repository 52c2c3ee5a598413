#include "core/NestedMapAttributeItem.h"

#include "core/ThreadAffinity.h"
#include "core/Utils.h"

#include <QHash>

#include <cstring>

namespace Orvo {

namespace {

const QString sNoMapItem = QStringLiteral("No map attribute item with the given identifier could be found");

// The id that a nested map built from the element dictionary would have.
QString ElementIdOf(const QVariantMap &dictionary)
{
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

NestedMapAttributeItem::NestedMapAttributeItem(const QVariantMap &rawAttributeDictionary)
{
    Update(rawAttributeDictionary, true);
}

NestedMapAttributeItem::~NestedMapAttributeItem()
{
    ReleaseAllChildren();
}

void NestedMapAttributeItem::ReleaseChild(const Child_t &child)
{
    if (child.pItem)
        child.pItem->ReleasedBy(this);
    if (child.pList)
        Utils::ClearAffinityParent(this, child.pList);
}

void NestedMapAttributeItem::ReleaseAllChildren()
{
    for (const Child_t &child : std::as_const(m_items))
        ReleaseChild(child);
    m_items.clear();
    m_index.Clear();
    m_pIdItem = nullptr;
    ++m_nStructureVersion;
}

const NestedMapAttributeItem::Child_t *NestedMapAttributeItem::FindChild(const QString &sId) const
{
    if (!m_index.IsEmpty())
        return m_index.Find(sId);
    const auto it = m_items.constFind(sId);
    return it == m_items.cend() ? nullptr : &it.value();
}

void NestedMapAttributeItem::RebuildIndex()
{
    m_index.Clear();
    if (m_items.size() < s_nIndexedSize)
        return;
    m_index.Reserve(size_t(m_items.size()));
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        m_index.Insert(&it.value());
}

void NestedMapAttributeItem::IndexAdded(const Child_t &child)
{
    if (m_items.size() < s_nIndexedSize)
        return;
    if (m_index.IsEmpty())
        RebuildIndex();
    else
        m_index.Insert(&child);
}

void NestedMapAttributeItem::BuildDefaultItems(const QString &sId)
{
    AddMapItem(Item::sId, Item::AttributeType::sProperty, String, sId);
}

void NestedMapAttributeItem::Update(const QVariantMap &rawAttributeDictionary, bool fClear)
{
    if (fClear)
        ReleaseAllChildren();

    for (auto it = rawAttributeDictionary.cbegin(); it != rawAttributeDictionary.cend(); ++it) {
        const QVariant &value = it.value();
        switch (value.typeId()) {
        case QMetaType::QVariantMap:
            if (Contains(it.key()))
                UpdateMapItem(it.key(), value.toMap());
            else
                AddMapItem(it.key(), value.toMap());
            break;
        case QMetaType::QVariantList:
            if (Contains(it.key()))
                UpdateMapList(it.key(), value.toList());
            else
                AddMapList(it.key(), value.toList());
            break;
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
    if (!m_pIdItem)
        return sId.isEmpty();
    const QVariant &value = m_pIdItem->Value();
    if (value.typeId() == QMetaType::QString) {
        const QString &sOwn = *static_cast<const QString *>(value.constData());
        // Ids of one list mostly have the same length and differ in their last unit, as numbered ones do.
        const qsizetype nSize = sOwn.size();
        if (nSize != sId.size())
            return false;
        if (nSize == 0 || sOwn.constData() == sId.constData())
            return true;
        return sOwn.at(nSize - 1) == sId.at(nSize - 1)
               && std::memcmp(sOwn.constData(), sId.constData(), size_t(nSize) * sizeof(QChar)) == 0;
    }
    return value.toString() == sId;
}

QString NestedMapAttributeItem::SetId(const QString &sId)
{
    MapAttributeItem *pItem = m_pIdItem;
    if (!pItem)
        return QString();
    bool fChanged = false;
    return pItem->SetValue(sId, false, fChanged).toString();
}

MapAttributeItem *NestedMapAttributeItem::FindMapItem(const QString &sId) const
{
    const Child_t *pChild = FindChild(sId);
    if (!pChild) {
        Utils::LogDebug({sNoMapItem, sId});
        return nullptr;
    }
    return pChild->pItem;
}

MapListAttributeItem *NestedMapAttributeItem::FindMapList(const QString &sId) const
{
    const Child_t *pChild = FindChild(sId);
    return pChild ? pChild->pList : nullptr;
}

MapAttributeItem::Ptr_t NestedMapAttributeItem::GetMapItem(const QString &sId) const
{
    const Child_t *pChild = FindChild(sId);
    if (!pChild) {
        Utils::LogDebug({sNoMapItem, sId});
        return {};
    }
    return pChild->pItem ? pChild->pNode.staticCast<MapAttributeItem>() : MapAttributeItem::Ptr_t();
}

MapListAttributeItem::Ptr_t NestedMapAttributeItem::GetMapList(const QString &sId) const
{
    const Child_t *pChild = FindChild(sId);
    return pChild && pChild->pList ? pChild->pNode.staticCast<MapListAttributeItem>() : MapListAttributeItem::Ptr_t();
}

AttributeItem::Ptr_t NestedMapAttributeItem::GetAttributeItem(const QString &sId) const
{
    const Child_t *pChild = FindChild(sId);
    return pChild ? pChild->pNode : AttributeItem::Ptr_t();
}

AttributeItem::SubItemMap_t NestedMapAttributeItem::GetSubItemMap(const QString &sId) const
{
    const MapAttributeItem *pItem = FindMapItem(sId);
    if (!pItem) {
        // A list under that id: the lookup above has not said so yet.
        if (Contains(sId))
            Utils::LogDebug({sNoMapItem, sId});
        return {};
    }
    return pItem->SubItemMap();
}

bool NestedMapAttributeItem::AddMapItem(const QString &sId, const QString &sAttributeType, ValueType_e valueType,
                                        const QVariant &defaultValue)
{
    return AddMapAttributeItem(sId, MapAttributeItem::Ptr_t::create(sId, sAttributeType, valueType, defaultValue));
}

bool NestedMapAttributeItem::AddMapItem(const QString &sId, const QVariantMap &rawSubItemMap)
{
    return AddMapAttributeItem(sId, MapAttributeItem::Ptr_t::create(sId, rawSubItemMap));
}

bool NestedMapAttributeItem::AddMapAttributeItem(const QString &sId, const MapAttributeItem::Ptr_t &pItem)
{
    if (m_items.contains(sId)) {
        Utils::LogDebug({QStringLiteral("A map attribute item with the given identifier already exists"), sId});
        return false;
    }
    // A timer of another thread would not follow the tree when its root moves.
    if (!pItem || !CanAdopt(this, pItem->AffinityObject(), sId))
        return false;
    const auto added = m_items.insert(sId, Child_t{pItem, pItem.data(), nullptr});
    added.value().pText = &added.key();
    IndexAdded(added.value());
    if (sId == Item::sId)
        m_pIdItem = pItem.data();
    ++m_nStructureVersion;
    // Every holder hears of the item's updates by a direct call, which costs no connection.
    pItem->HeldBy(this);
    return true;
}

void NestedMapAttributeItem::UpdateMapItem(const QString &sId, const QVariantMap &rawSubItemMap)
{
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
    auto pList = MapListAttributeItem::Ptr_t::create(sId);
    for (const QVariant &element : rawElementDictionaries)
        pList->AddNestedMap(element.toMap());
    return AddMapListAttributeItem(sId, pList);
}

bool NestedMapAttributeItem::AddMapListAttributeItem(const QString &sId, const MapListAttributeItem::Ptr_t &pList)
{
    if (m_items.contains(sId)) {
        Utils::LogDebug({QStringLiteral("A map list attribute item with the given identifier already exists"), sId});
        return false;
    }
    if (!pList || !CanAdopt(this, pList.data(), sId))
        return false;
    const auto added = m_items.insert(sId, Child_t{pList, nullptr, pList.data()});
    added.value().pText = &added.key();
    IndexAdded(added.value());
    ++m_nStructureVersion;
    Utils::SetAffinityParent(this, pList.data());
    connect(pList.data(), &MapListAttributeItem::MapListAttributeItemUpdated, this,
            &NestedMapAttributeItem::OnMapListAttributeItemUpdated);
    return true;
}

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
        firstOfId.clear();
        QListIterator<MapListAttributeItem::NestedMapPtr_t> it = pList->GetMapListIterator();
        while (it.hasNext())
            noteFirst(it.next().data());
    };
    noteElements();
    for (const QVariant &element : rawElementDictionaries) {
        const QVariantMap dictionary = element.toMap();
        if (NestedMapAttributeItem *pExisting = firstOfId.value(ElementIdOf(dictionary))) {
            const QString sId = pExisting->GetId();
            pExisting->Update(dictionary, false);
            // An update that gave the element another id changes which element is first of an id.
            if (pExisting->GetId() != sId)
                noteElements();
            continue;
        }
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
    QVariantMap result;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        result.insert(result.cend(), it.key(), it->pNode->Convert());
    return result;
}

bool NestedMapAttributeItem::RefreshConverted(QVariantMap &converted) const
{
    if (!converted.isDetached() || converted.size() != m_items.size())
        return false;
    auto to = converted.begin();
    for (auto from = m_items.cbegin(); from != m_items.cend(); ++from, ++to) {
        // The keys were copied from these, so they usually share their text.
        if (to.key().constData() != from.key().constData() && to.key() != from.key())
            return false;
        to.value() = from->pNode->Convert();
    }
    return true;
}

bool NestedMapAttributeItem::RemoveItem(const QString &sId)
{
    const auto it = m_items.find(sId);
    if (it == m_items.end())
        return false;
    const Child_t child = it.value();
    if (it->pItem && it->pItem == m_pIdItem)
        m_pIdItem = nullptr;
    m_items.erase(it);
    // Rare (a removed attribute or list): the table is made anew rather than probed around a gap.
    if (!m_index.IsEmpty())
        RebuildIndex();
    ++m_nStructureVersion;
    ReleaseChild(child);
    return true;
}

void NestedMapAttributeItem::RemoveAllItems()
{
    const QString sId = GetId();
    ReleaseAllChildren();
    BuildDefaultItems(sId);
}

void NestedMapAttributeItem::OnMapAttributeItemUpdated(const QString &sItem, const SubItemMap_t &subItemMap)
{
    emit NestedMapAttributeItemUpdated(GetId(), NestedItems_t(), sItem, subItemMap);
}

void NestedMapAttributeItem::OnMapListAttributeItemUpdated(const NestedItems_t &nestedItems, const QString &sItem,
                                                           const SubItemMap_t &subItemMap)
{
    emit NestedMapAttributeItemUpdated(GetId(), nestedItems, sItem, subItemMap);
}

} // namespace Orvo
