/*
 * Keeps an ordered list of shared nested maps, passes their updates on with the list's id and the
 * element's id put in front of the path, and converts the list to plain variants. Elements enter
 * through the AddNestedMap overload that takes a pointer, which checks, appends, sets the affinity
 * parent and connects; the other two overloads build an element and hand it over. Adding and
 * removing move m_nStructureVersion, which conversion stamps compare to tell whether an earlier
 * conversion still stands.
 */
#include "core/MapListAttributeItem.h"

#include "core/NestedMapAttributeItem.h"
#include "core/ThreadAffinity.h"
#include "core/Utils.h"

namespace Orvo {

MapListAttributeItem::MapListAttributeItem(const QString &sId) : m_sId(sId) {}

MapListAttributeItem::~MapListAttributeItem()
{
    // Elements are shared and may outlive the list, so each has to lose it as affinity parent
    // before it goes. Iterating through as_const keeps QList from copying itself when an iterator
    // still shares it.
    for (const NestedMapPtr_t &pNestedMap : std::as_const(m_nestedMaps))
        Utils::ClearAffinityParent(this, pNestedMap.data());
    m_nestedMaps.clear();
}

QStringList MapListAttributeItem::GetIdsList() const
{
    QStringList ids;
    ids.reserve(m_nestedMaps.size());
    for (const NestedMapPtr_t &pNestedMap : m_nestedMaps)
        ids.append(pNestedMap->GetId());
    return ids;
}

QListIterator<MapListAttributeItem::NestedMapPtr_t> MapListAttributeItem::GetMapListIterator() const
{
    return QListIterator<NestedMapPtr_t>(m_nestedMaps);
}

NestedMapAttributeItem *MapListAttributeItem::FindNestedMap(const QString &sId) const
{
    for (const NestedMapPtr_t &pNestedMap : m_nestedMaps) {
        if (pNestedMap->HasId(sId))
            return pNestedMap.data();
    }
    return nullptr;
}

MapListAttributeItem::NestedMapPtr_t MapListAttributeItem::GetNestedMap(const QString &sId) const
{
    for (const NestedMapPtr_t &pNestedMap : m_nestedMaps) {
        if (pNestedMap->HasId(sId))
            return pNestedMap;
    }
    return {};
}

bool MapListAttributeItem::AddNestedMap(const QString &sId)
{
    if (FindNestedMap(sId))
        return true;
    return AddNestedMap(NestedMapPtr_t::create(sId));
}

bool MapListAttributeItem::AddNestedMap(const NestedMapPtr_t &pNestedMap)
{
    // Tested first because the adoption check below already reads the element's id.
    if (!pNestedMap) {
        Utils::LogDebug({QStringLiteral("Cannot add an empty nested map to the map list"), m_sId});
        return false;
    }
    if (!CanAdopt(this, pNestedMap.data(), pNestedMap->GetId()))
        return false;
    m_nestedMaps.append(pNestedMap);
    ++m_nStructureVersion;
    Utils::SetAffinityParent(this, pNestedMap.data());
    connect(pNestedMap.data(), &NestedMapAttributeItem::NestedMapAttributeItemUpdated, this,
            &MapListAttributeItem::OnNestedMapAttributeItemUpdated);
    return true;
}

bool MapListAttributeItem::AddNestedMap(const QVariantMap &rawAttributeDictionary)
{
    return AddNestedMap(NestedMapPtr_t::create(rawAttributeDictionary));
}

bool MapListAttributeItem::RemoveNestedMap(const QString &sId)
{
    for (qsizetype i = 0; i < m_nestedMaps.size(); ++i) {
        if (m_nestedMaps.at(i)->HasId(sId)) {
            // The local pointer keeps the element alive until its affinity parent has been
            // cleared, even if the list held the last reference.
            const NestedMapPtr_t pNestedMap = m_nestedMaps.takeAt(i);
            ++m_nStructureVersion;
            Utils::ClearAffinityParent(this, pNestedMap.data());
            return true;
        }
    }
    return false;
}

QVariant MapListAttributeItem::Convert() const
{
    return QVariant(ConvertList());
}

QVariantList MapListAttributeItem::ConvertList() const
{
    QVariantList result;
    result.reserve(m_nestedMaps.size());
    for (const NestedMapPtr_t &pNestedMap : m_nestedMaps)
        result.append(QVariant(pNestedMap->ConvertMap()));
    return result;
}

void MapListAttributeItem::ConvertInto(QVariantList &converted) const
{
    // The sharing test has to come before converted[i], since non-const access to a shared list
    // would copy it. Once one element fails to refresh, the loop stops and the whole list is
    // converted anew, which also replaces elements that were already refreshed.
    bool fRefreshed = converted.isDetached() && converted.size() == m_nestedMaps.size();
    for (qsizetype i = 0; fRefreshed && i < m_nestedMaps.size(); ++i) {
        QVariant &element = converted[i];
        fRefreshed = element.typeId() == QMetaType::QVariantMap
                     && m_nestedMaps.at(i)->RefreshConverted(*static_cast<QVariantMap *>(element.data()));
    }
    if (!fRefreshed)
        converted = ConvertList();
}

void MapListAttributeItem::ReleaseConvertedValues(QVariantList &converted)
{
    if (!converted.isDetached())
        return;
    for (QVariant &element : converted) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        auto *pMap = static_cast<QVariantMap *>(element.data());
        // data() detaches the variant, but a map that someone else still shares stays shared. Such
        // a map is skipped, because writing to it would copy it first and release nothing.
        if (!pMap->isDetached())
            continue;
        for (auto it = pMap->begin(); it != pMap->end(); ++it)
            it.value() = QVariant();
    }
}

void MapListAttributeItem::StampConversion(ConversionStamp_t &stamp) const
{
    stamp.elements.clear();
    stamp.nListVersion = m_nStructureVersion;
    stamp.elements.reserve(m_nestedMaps.size());
    stamp.fValid = true;
    for (const NestedMapPtr_t &pNestedMap : m_nestedMaps) {
        if (pNestedMap->HoldsLists())
            stamp.fValid = false;
        stamp.elements.append({pNestedMap.data(), pNestedMap->GetStructureVersion(), pNestedMap->GetItemWrites()});
    }
}

bool MapListAttributeItem::IsConversionCurrent(const ConversionStamp_t &stamp) const
{
    if (!stamp.fValid || stamp.nListVersion != m_nStructureVersion || stamp.elements.size() != m_nestedMaps.size())
        return false;
    for (qsizetype i = 0; i < m_nestedMaps.size(); ++i) {
        const NestedMapAttributeItem *pElement = m_nestedMaps.at(i).data();
        const ConversionStamp_t::Element_t &element = stamp.elements.at(i);
        // The stamped pointer is only compared, never followed, so it may name an element that is
        // long gone. A new element at the same address is no danger: adding it moved the list
        // version, which was checked above.
        if (element.pElement != pElement || element.nStructureVersion != pElement->GetStructureVersion()
            || element.nItemWrites != pElement->GetItemWrites())
            return false;
    }
    return true;
}

void MapListAttributeItem::OnNestedMapAttributeItemUpdated(const QString &sId, const NestedItems_t &nestedItems,
                                                           const QString &sItem, const SubItemMap_t &subItemMap)
{
    // Each list on the way up puts its own pair in front, so the outermost comes first. An update
    // from element "3" of list "a" with an empty path leaves here as [("a", "3")].
    NestedItems_t path;
    path.reserve(nestedItems.size() + 1);
    path.append(qMakePair(m_sId, sId));
    path.append(nestedItems);
    emit MapListAttributeItemUpdated(path, sItem, subItemMap);
}

} // namespace Orvo
