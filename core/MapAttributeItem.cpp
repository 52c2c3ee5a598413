#include "core/MapAttributeItem.h"

#include "core/NestedMapAttributeItem.h"
#include "core/ThreadAffinity.h"

#include "core/Utils.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QDateTime>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvo {

using SubItem = MapAttributeItem::Item::SubItem;

std::atomic<int> MapAttributeItem::s_nRequestTimeoutMs{MapAttributeItem::s_nDefaultRequestTimeoutMs};
const QVariant MapAttributeItem::s_empty;

namespace {

bool CanConvert(const QVariant &value, QMetaType::Type target)
{
    return QMetaType::canConvert(value.metaType(), QMetaType(target));
}

} // namespace

MapAttributeItem::MapAttributeItem(const QString &sId, const QString &sAttributeType, ValueType_e valueType)
    : MapAttributeItem(sId, sAttributeType, valueType, QVariant())
{}

struct MapAttributeItem::Defaults_t
{
    QString sAttributeType;
    ValueType_e eValueType = Variant;
    SubItemMap_t subItemMap;
    ValueType_e valueType = Variant;
    bool fConfig = false;
    bool fHasLimits = false;
    bool fRequestPending = false;
    std::unique_ptr<Limits_t> pLimits;
    // The place of this kind in the table of kinds, for the maps that each thread made last of it.
    size_t nIndex = 0;
    // The maps last made with a value, the latest first: enough for the ids of a receiver's channels,
    // antennas and slots ("1" to "8"), which come round again and again as its elements are built.
    static constexpr int s_nRecent = 12;
    using Recent_t = std::array<SubItemMap_t, s_nRecent>;
};

namespace {

// What every thread shares of the items it makes: the defaults of each kind and the prototypes
// (MapAttributeItem::SharedPrototype). Devices build their trees on their controllers' pool threads
// and hand them to the application thread, stores build theirs there, so one table serves all of
// them and a device shares what the others made. Both tables only grow, or forget prototypes that
// nobody holds any more, under the lock; what they hand out is never written after it was made, and
// the maps in it are shared with the atomic reference counts of Qt's implicit sharing, so an item
// may copy, hold and let go of them on any thread. Each thread keeps the entries it found last as
// well (without the lock): the defaults it has looked up, and the last prototype of each id text.
std::mutex s_sharedLock;

} // namespace

MapAttributeItem::Defaults_t &MapAttributeItem::DefaultsOf(const QString &sAttributeType, ValueType_e valueType)
{
    // The kinds this thread has looked up; a schema uses a handful of them.
    thread_local std::vector<Defaults_t *> t_known;
    for (Defaults_t *pDefaults : t_known) {
        if (pDefaults->eValueType == valueType && pDefaults->sAttributeType == sAttributeType)
            return *pDefaults;
    }
    // Each kind is made once for the process, the long way, by an item that is let go of at once;
    // it is never changed after that.
    static std::vector<std::unique_ptr<Defaults_t>> s_defaults;
    {
        const std::lock_guard locker(s_sharedLock);
        for (const std::unique_ptr<Defaults_t> &pDefaults : s_defaults) {
            if (pDefaults->eValueType == valueType && pDefaults->sAttributeType == sAttributeType) {
                t_known.push_back(pDefaults.get());
                return *pDefaults;
            }
        }
    }
    MapAttributeItem built{QString()};
    built.BuildDefaultSubItems(sAttributeType, valueType, QVariant());
    built.StopRequestTimeout();
    auto pMade = std::make_unique<Defaults_t>();
    pMade->sAttributeType = sAttributeType;
    pMade->eValueType = valueType;
    pMade->subItemMap = built.m_subItemMap;
    pMade->valueType = built.m_valueType;
    pMade->fConfig = built.m_fConfig;
    pMade->fHasLimits = built.m_fHasLimits;
    pMade->fRequestPending = built.m_subItemMap.value(SubItem::sRequestedValue).isValid();
    if (built.m_pLimits)
        pMade->pLimits = std::make_unique<Limits_t>(*built.m_pLimits);
    const std::lock_guard locker(s_sharedLock);
    // Another thread may have made the same kind meanwhile: the first one made stays.
    for (const std::unique_ptr<Defaults_t> &pDefaults : s_defaults) {
        if (pDefaults->eValueType == valueType && pDefaults->sAttributeType == sAttributeType) {
            t_known.push_back(pDefaults.get());
            return *pDefaults;
        }
    }
    pMade->nIndex = s_defaults.size();
    s_defaults.push_back(std::move(pMade));
    t_known.push_back(s_defaults.back().get());
    return *s_defaults.back();
}

namespace {

// Whether two values are the same in every respect (type, bits, null or not), for the kinds of
// value that attributes start with; any other kind counts as different.
bool IsIdenticalValue(const QVariant &a, const QVariant &b)
{
    if (Utils::TypeIdOf(a) != Utils::TypeIdOf(b))
        return false;
    switch (Utils::TypeIdOf(a)) {
    case QMetaType::UnknownType: return true;
    case QMetaType::Bool: return *static_cast<const bool *>(a.constData()) == *static_cast<const bool *>(b.constData());
    case QMetaType::Int: return *static_cast<const int *>(a.constData()) == *static_cast<const int *>(b.constData());
    case QMetaType::UInt: return *static_cast<const uint *>(a.constData()) == *static_cast<const uint *>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(a.constData()) == *static_cast<const qlonglong *>(b.constData());
    case QMetaType::ULongLong:
        return *static_cast<const qulonglong *>(a.constData()) == *static_cast<const qulonglong *>(b.constData());
    case QMetaType::Double: return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    case QMetaType::QString: {
        const QString &sA = *static_cast<const QString *>(a.constData());
        const QString &sB = *static_cast<const QString *>(b.constData());
        return sA.isNull() == sB.isNull() && sA == sB;
    }
    default: return false;
    }
}

// Brings a sub-item of a map taken up again to the one held now. Most of them (the types, the
// limits) are as they were: a sub-item with the very same bits (the same kind and value, or the
// same shared data) is kept instead of assigned again.
void CatchUp(QVariant &to, const QVariant &from)
{
    static_assert(sizeof(QVariant::DataPtr) == sizeof(QVariant), "a variant is its private data");
    if (std::memcmp(&to.data_ptr(), &from.data_ptr(), sizeof(QVariant::DataPtr)) != 0)
        Utils::AssignValue(to, from);
}

} // namespace

namespace {

// Whether a value can take part in a shared map: the plain kinds that IsIdenticalValue compares.
bool IsPlainValue(const QVariant &value)
{
    switch (Utils::TypeIdOf(value)) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString: return true;
    default: return false;
    }
}

// A hash of the keys, kinds and bits of a map of plain values; false for a map with any other value.
bool HashOfPlainMap(const AttributeItem::SubItemMap_t &map, size_t &nHash)
{
    nHash = size_t(map.size());
    const auto mix = [&nHash](size_t nPart) { nHash ^= nPart + 0x9e3779b97f4a7c15ull + (nHash << 6) + (nHash >> 2); };
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant &value = it.value();
        if (!IsPlainValue(value))
            return false;
        mix(qHash(it.key()));
        const int nType = Utils::TypeIdOf(value);
        mix(size_t(nType));
        switch (nType) {
        case QMetaType::UnknownType: break;
        case QMetaType::QString: mix(qHash(*static_cast<const QString *>(value.constData()))); break;
        case QMetaType::Double: {
            quint64 nBits = 0;
            std::memcpy(&nBits, value.constData(), sizeof(double));
            mix(size_t(nBits));
            break;
        }
        case QMetaType::Bool: mix(size_t(*static_cast<const bool *>(value.constData()))); break;
        case QMetaType::Int:
        case QMetaType::UInt: mix(size_t(*static_cast<const quint32 *>(value.constData()))); break;
        default: mix(size_t(*static_cast<const quint64 *>(value.constData()))); break;
        }
    }
    return true;
}

bool AreIdenticalMaps(const AttributeItem::SubItemMap_t &a, const AttributeItem::SubItemMap_t &b)
{
    if (a.size() != b.size())
        return false;
    for (auto itA = a.cbegin(), itB = b.cbegin(); itA != a.cend(); ++itA, ++itB) {
        if (itA.key() != itB.key() || !IsIdenticalValue(itA.value(), itB.value()))
            return false;
    }
    return true;
}

// The maps that items share, by their hash, for every thread (behind the lock of the shared
// tables). A map that only the table still holds is let go of when the table has doubled since the
// last clean-up.
struct SharedMaps_t
{
    std::unordered_multimap<size_t, AttributeItem::SubItemMap_t> maps;
    size_t nCleanAt = 1024;
};

} // namespace

void MapAttributeItem::PrefetchForWrite() const
{
    // A map is one pointer to its shared data (checked below), which is what this brings in.
    static_assert(sizeof(SubItemMap_t) == sizeof(void *));
    const auto prefetchData = [](const SubItemMap_t &map) {
        if (const void *pData = *reinterpret_cast<const void *const *>(&map))
            __builtin_prefetch(pData);
    };
    if (m_pValue)
        __builtin_prefetch(m_pValue);
    prefetchData(m_subItemMap);
    // Its map's data only once the spare itself is in: that read would wait for it.
    if (m_pSpare)
        __builtin_prefetch(m_pSpare.get());
}

void MapAttributeItem::ShareIdenticalMap()
{
    ReleaseSpareMaps();
    if (m_subItemMap.isEmpty())
        return;
    size_t nHash = 0;
    if (!HashOfPlainMap(m_subItemMap, nHash))
        return;
    static SharedMaps_t s_shared;
    // The map let go of, released after the lock.
    SubItemMap_t replaced;
    const std::lock_guard locker(s_sharedLock);
    const auto range = s_shared.maps.equal_range(nHash);
    for (auto it = range.first; it != range.second; ++it) {
        if (!it->second.isSharedWith(m_subItemMap)) {
            if (!AreIdenticalMaps(it->second, m_subItemMap))
                continue;
            replaced = std::exchange(m_subItemMap, it->second);
            FindValue();
        }
        m_fMapOfOthers = true;
        return;
    }
    if (s_shared.maps.size() >= s_shared.nCleanAt) {
        for (auto it = s_shared.maps.begin(); it != s_shared.maps.end();) {
            if (it->second.isDetached())
                it = s_shared.maps.erase(it);
            else
                ++it;
        }
        s_shared.nCleanAt = std::max<size_t>(1024, 2 * s_shared.maps.size());
    }
    s_shared.maps.emplace(nHash, m_subItemMap);
    // The table holds it too now: the next write copies it and keeps no spare.
    m_fMapOfOthers = true;
}

AttributeItem::SubItemMap_t MapAttributeItem::DefaultSubItemMap(const Defaults_t &defaults, const QVariant &value)
{
    const auto held = defaults.subItemMap.constFind(SubItem::sValue);
    if (held == defaults.subItemMap.cend())
        return defaults.subItemMap;
    if (IsIdenticalValue(*held, value))
        return defaults.subItemMap;
    // The maps with a value are this thread's own: a few per kind, not worth a lock.
    thread_local std::vector<Defaults_t::Recent_t> t_recentOfKind;
    if (t_recentOfKind.size() <= defaults.nIndex)
        t_recentOfKind.resize(defaults.nIndex + 1);
    Defaults_t::Recent_t &recent = t_recentOfKind[defaults.nIndex];
    for (int i = 0; i < Defaults_t::s_nRecent; ++i) {
        const SubItemMap_t &map = recent[size_t(i)];
        if (map.isEmpty() || !IsIdenticalValue(map.value(SubItem::sValue), value))
            continue;
        const SubItemMap_t found = map;
        std::rotate(recent.begin(), recent.begin() + i, recent.begin() + i + 1);
        return found;
    }
    SubItemMap_t made = defaults.subItemMap;
    made.insert(SubItem::sValue, value);
    std::move_backward(recent.begin(), recent.end() - 1, recent.end());
    recent.front() = made;
    return made;
}

MapAttributeItem::MapAttributeItem(const QString &sId) : m_sId(sId) {}

namespace {

// A hash of a plain value's kind and bits (see IsPlainValue).
size_t HashOfPlainValue(const QVariant &value)
{
    const int nType = Utils::TypeIdOf(value);
    size_t nHash = size_t(nType) * 0x9e3779b97f4a7c15ull;
    switch (nType) {
    case QMetaType::UnknownType: break;
    case QMetaType::QString: nHash ^= qHash(*static_cast<const QString *>(value.constData())); break;
    case QMetaType::Double: {
        quint64 nBits = 0;
        std::memcpy(&nBits, value.constData(), sizeof(double));
        nHash ^= size_t(nBits);
        break;
    }
    case QMetaType::Bool: nHash ^= size_t(*static_cast<const bool *>(value.constData())); break;
    case QMetaType::Int:
    case QMetaType::UInt: nHash ^= size_t(*static_cast<const quint32 *>(value.constData())); break;
    default: nHash ^= size_t(*static_cast<const quint64 *>(value.constData())); break;
    }
    return nHash;
}

} // namespace

MapAttributeItem::Ptr_t MapAttributeItem::SharedPrototype(const QString &sId, const QString &sAttributeType,
                                                          ValueType_e valueType, const QVariant &defaultValue)
{
    // The value as the constructor stores it (no limit is set before the item is made). Only plain
    // values: the constructor may log for any other kind, once per item.
    const QVariant value = ConvertToValueType(valueType, defaultValue);
    if (!IsPlainValue(value))
        return {};
    const Defaults_t &defaults = DefaultsOf(sAttributeType, valueType);
    if (defaults.fRequestPending)
        return {};

    // First this thread's last prototype of each id text (schemas name their attributes by constant
    // texts, so the text's address finds it, and the copy kept here keeps that address from being
    // reused). These are held here as well, so that the prototype of an attribute that is made at once
    // (as a loaded inventory item's are) is not made anew for the next item; a pool thread lets go of
    // them when it ends.
    struct Recent_t
    {
        QString sId;
        const Defaults_t *pDefaults = nullptr;
        QVariant value;
        Ptr_t pPrototype;
    };
    thread_local std::array<Recent_t, 256> t_recent;
    Recent_t &recent = t_recent[(reinterpret_cast<quintptr>(sId.constData()) >> 3) % t_recent.size()];
    if (recent.pDefaults == &defaults && recent.sId.constData() == sId.constData() && recent.sId.size() == sId.size()
        && IsIdenticalValue(recent.value, value))
        return recent.pPrototype;
    const auto remember = [&](const Ptr_t &pPrototype) {
        recent.sId = sId;
        recent.pDefaults = &defaults;
        recent.value = value;
        recent.pPrototype = pPrototype;
    };

    // Then all of them by hash, for every thread, held by the nested maps that keep them: the table
    // only looks at them, and forgets those that nobody holds any more when it has doubled since the
    // last clean-up.
    struct Entry_t
    {
        const Defaults_t *pDefaults = nullptr;
        QWeakPointer<MapAttributeItem> pPrototype;
    };
    struct Prototypes_t
    {
        std::unordered_multimap<size_t, Entry_t> entries;
        size_t nCleanAt = 1024;
    };
    static Prototypes_t s_prototypes;
    const size_t nHash = qHash(sId) ^ HashOfPlainValue(value);
    const auto find = [&]() -> Ptr_t {
        const auto range = s_prototypes.entries.equal_range(nHash);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second.pDefaults != &defaults)
                continue;
            Ptr_t pPrototype = it->second.pPrototype.toStrongRef();
            if (pPrototype && pPrototype->m_sId == sId && IsIdenticalValue(pPrototype->Value(), value))
                return pPrototype;
        }
        return {};
    };
    {
        const std::lock_guard locker(s_sharedLock);
        if (Ptr_t pFound = find()) {
            remember(pFound);
            return pFound;
        }
    }
    // Made outside the lock, which the constructor takes for the defaults of a new kind.
    auto pMade = Ptr_t::create(sId, sAttributeType, valueType, defaultValue);
    Ptr_t pReplaced;
    {
        const std::lock_guard locker(s_sharedLock);
        // Another thread may have made the same prototype meanwhile: the first one made is shared.
        if (Ptr_t pFound = find()) {
            pReplaced = std::exchange(pMade, pFound);
        } else {
            if (s_prototypes.entries.size() >= s_prototypes.nCleanAt) {
                for (auto it = s_prototypes.entries.begin(); it != s_prototypes.entries.end();) {
                    if (it->second.pPrototype.isNull())
                        it = s_prototypes.entries.erase(it);
                    else
                        ++it;
                }
                s_prototypes.nCleanAt = std::max<size_t>(1024, 2 * s_prototypes.entries.size());
            }
            s_prototypes.entries.emplace(nHash, Entry_t{&defaults, pMade});
        }
    }
    remember(pMade);
    return pMade;
}

MapAttributeItem::Ptr_t MapAttributeItem::SharedPrototypeOf(const QString &sId, const SubItemMap_t &subItemMap)
{
    const auto type = subItemMap.constFind(SubItem::sAttributeType);
    const auto valueType = subItemMap.constFind(SubItem::sValueType);
    const auto value = subItemMap.constFind(SubItem::sValue);
    if (type == subItemMap.cend() || valueType == subItemMap.cend() || value == subItemMap.cend()
        || Utils::TypeIdOf(*type) != QMetaType::QString || Utils::TypeIdOf(*valueType) != QMetaType::UInt)
        return {};
    const uint nValueType = *static_cast<const uint *>(valueType->constData());
    if (nValueType > DateTime || !IsPlainValue(*value))
        return {};
    Ptr_t pPrototype = SharedPrototype(sId, *static_cast<const QString *>(type->constData()),
                                       static_cast<ValueType_e>(nValueType), *value);
    if (!pPrototype
        || (!pPrototype->m_subItemMap.isSharedWith(subItemMap)
            && !AreIdenticalMaps(pPrototype->m_subItemMap, subItemMap)))
        return {};
    return pPrototype;
}

MapAttributeItem::MapAttributeItem(const QString &sId, const MapAttributeItem &prototype)
    : m_sId(sId),
      m_subItemMap(prototype.m_subItemMap),
      m_fMapOfOthers(true),
      m_valueType(prototype.m_valueType),
      m_fConfig(prototype.m_fConfig),
      m_fHasLimits(prototype.m_fHasLimits),
      m_fRequestPending(prototype.m_fRequestPending),
      m_nRevision(prototype.m_nRevision)
{
    FindValue();
    if (prototype.m_pLimits)
        m_pLimits = std::make_unique<Limits_t>(*prototype.m_pLimits);
    if (m_fRequestPending)
        StartRequestTimeout();
}

MapAttributeItem::MapAttributeItem(const QString &sId, const QString &sAttributeType, ValueType_e valueType,
                                   const QVariant &defaultValue)
    : m_sId(sId)
{
    // The item BuildDefaultSubItems would make, without building it: the sub-items and facts of the
    // kind, as the first item of the kind got them, with the value as it validates now (before any
    // limit is set).
    const Defaults_t &defaults = DefaultsOf(sAttributeType, valueType);
    m_subItemMap = DefaultSubItemMap(defaults, Validate(SubItem::sValue, ConvertToValueType(valueType, defaultValue)));
    FindValue();
    m_valueType = defaults.valueType;
    m_fConfig = defaults.fConfig;
    m_fHasLimits = defaults.fHasLimits;
    if (defaults.pLimits)
        m_pLimits = std::make_unique<Limits_t>(*defaults.pLimits);
    // One write per sub-item, as building them one by one counts them.
    m_nRevision = static_cast<quint64>(m_subItemMap.size());
    m_fMapOfOthers = true;
    if (defaults.fRequestPending)
        StartRequestTimeout();
}

MapAttributeItem::MapAttributeItem(const QString &sId, const QVariantMap &rawSubItemMap) : m_sId(sId)
{
    const QVariant attributeType = rawSubItemMap.value(SubItem::sAttributeType);
    if (!attributeType.isValid()) {
        Utils::LogDebug({QStringLiteral("Cannot create attribute item of unknown attribute type")});
        return;
    }

    bool fOk = false;
    const uint nValueType = rawSubItemMap.value(SubItem::sValueType).toUInt(&fOk);
    const ValueType_e valueType = fOk ? static_cast<ValueType_e>(nValueType) : Variant;

    // The defaults of the attribute type, overridden by the raw map as it is: a map written by Convert
    // comes back exactly, pending and failed requests and extra sub-items included. Starting from the
    // raw map shares it instead of copying it; only missing defaults and a foreign "valueType" detach it.
    m_subItemMap = rawSubItemMap;
    m_fMapOfOthers = true;
    const QVariant storedValueType = rawSubItemMap.value(SubItem::sValueType);
    if (Utils::TypeIdOf(storedValueType) != QMetaType::UInt || storedValueType.toUInt() != static_cast<uint>(valueType))
        m_subItemMap.insert(SubItem::sValueType, QVariant(static_cast<uint>(valueType)));
    if (!m_subItemMap.contains(SubItem::sValue))
        m_subItemMap.insert(SubItem::sValue, QVariant());
    if (attributeType.toString() == Item::AttributeType::sConfig) {
        for (const QString *pKey : {&SubItem::sFailedRequestValue, &SubItem::sRequestedValue, &SubItem::sLengthMax,
                                    &SubItem::sValueMax, &SubItem::sValueMin, &SubItem::sValueStep}) {
            if (!m_subItemMap.contains(*pKey))
                m_subItemMap.insert(*pKey, QVariant());
        }
    }
    FindValue();
    UpdateCachedFacts(SubItem::sValueType);
    UpdateCachedFacts(SubItem::sAttributeType);
    UpdateCachedFacts(SubItem::sValueMin);
    // A request that was pending in the data is pending here, with a time-out of its own.
    UpdateCachedFacts(SubItem::sRequestedValue);
}

MapAttributeItem::~MapAttributeItem() = default;

void MapAttributeItem::BuildDefaultSubItems(const QString &sAttributeType, ValueType_e valueType,
                                            const QVariant &defaultValue)
{
    AddSubItem(SubItem::sAttributeType, String, sAttributeType);
    AddSubItem(SubItem::sValueType, UnsignedInteger, static_cast<uint>(valueType));
    AddSubItem(SubItem::sValue, valueType, defaultValue);
    if (sAttributeType == Item::AttributeType::sConfig) {
        AddSubItem(SubItem::sFailedRequestValue, valueType);
        AddSubItem(SubItem::sRequestedValue, valueType);
        AddSubItem(SubItem::sLengthMax, Variant);
        AddSubItem(SubItem::sValueMax, Variant);
        AddSubItem(SubItem::sValueMin, Variant);
        AddSubItem(SubItem::sValueStep, Variant);
    }
}

QString MapAttributeItem::GetType() const
{
    return m_subItemMap.value(SubItem::sAttributeType).toString();
}

bool MapAttributeItem::IsType(const QString &sType) const
{
    const auto it = m_subItemMap.constFind(SubItem::sAttributeType);
    if (it == m_subItemMap.cend())
        return sType.isEmpty();
    if (Utils::TypeIdOf(*it) == QMetaType::QString)
        return *static_cast<const QString *>(it->constData()) == sType;
    return it->toString() == sType;
}

AttributeItem::ValueType_e MapAttributeItem::GetValueType() const
{
    return m_valueType;
}

const QVariant *MapAttributeItem::Store(const QString &sSubItem, const QVariant &value)
{
    if (!m_subItemMap.isEmpty() && !m_subItemMap.isDetached())
        LeaveSharedMap();
    // From here on the map is the item's own.
    m_fMapOfOthers = false;
    // Writing into a map of the item's own moves none of its nodes, so the "value" stays where it is.
    const bool fNodesStay = m_pValue && m_subItemMap.isDetached();
    const QVariant *pStored = nullptr;
    if (&sSubItem == &SubItem::sValue && fNodesStay) {
        // The "value" of a map of the item's own is written in place, without a look-up by key.
        Utils::AssignValue(*const_cast<QVariant *>(m_pValue), value);
        pStored = m_pValue;
    } else {
        pStored = &m_subItemMap.insert(sSubItem, value).value();
    }
    ++m_nRevision;
    NoteHoldersOfWrite();
    NoteWrittenSinceSpare(sSubItem);
    // A new "value" changes none of the facts, and it is by far the most frequent write. The map may
    // have moved to nodes of its own, so the "value" is found again.
    if (&sSubItem == &SubItem::sValue) {
        m_pValue = pStored;
        return pStored;
    }
    if (!fNodesStay)
        FindValue();
    UpdateCachedFacts(sSubItem, pStored);
    return pStored;
}

void MapAttributeItem::FindValue()
{
    const auto it = m_subItemMap.constFind(SubItem::sValue);
    m_pValue = it != m_subItemMap.cend() ? &it.value() : nullptr;
}

void MapAttributeItem::NoteWrittenSinceSpare(const QString &sSubItem)
{
    if (!m_pSpare || m_pSpare->fOutdated)
        return;
    Spare_t &spare = *m_pSpare;
    for (qsizetype i = 0; i < spare.nWritten; ++i) {
        const QString &sWritten = spare.written[size_t(i)];
        if (&sWritten == &sSubItem || sWritten == sSubItem)
            return;
    }
    if (spare.nWritten < s_nWrittenKept)
        spare.written[size_t(spare.nWritten++)] = sSubItem;
    else
        spare.fOutdated = true;
}

void MapAttributeItem::LeaveSharedMap()
{
    // A map that the defaults or the raw data it came from hold is never let go of by them (or only
    // much later): not worth keeping. The write copies it.
    if (m_fMapOfOthers) {
        m_fMapOfOthers = false;
        return;
    }
    if (!m_pSpare)
        m_pSpare = std::make_unique<Spare_t>();
    Spare_t &spare = *m_pSpare;
    // The map that the holders of the last views (a model row, a live object) have let go of since is
    // taken up again: brought up to date in place, it needs no allocation, where a detach copies every
    // node. It was the map of the write before, and sub-items are only ever added, so with as many
    // sub-items as the map held now it has the same ones and differs in those written since at most.
    // Otherwise the map held now is kept for the next time.
    // Both maps have their "value" at a node of their own that stays where it is while the map does,
    // so it is written and found again without a look-up by key.
    if (spare.subItemMap.isDetached() && spare.subItemMap.size() == m_subItemMap.size()) {
        if (spare.fOutdated) {
            auto to = spare.subItemMap.begin();
            for (auto from = m_subItemMap.cbegin(); from != m_subItemMap.cend(); ++from, ++to)
                CatchUp(to.value(), from.value());
        } else {
            for (qsizetype i = 0; i < spare.nWritten; ++i) {
                const QString &sWritten = spare.written[size_t(i)];
                if (m_pValue && spare.pValue && sWritten == SubItem::sValue)
                    Utils::AssignValue(*spare.pValue, *m_pValue);
                else
                    Utils::AssignValue(spare.subItemMap.find(sWritten).value(),
                                       m_subItemMap.constFind(sWritten).value());
            }
        }
        spare.subItemMap.swap(m_subItemMap);
        if (m_pValue && spare.pValue) {
            QVariant *pValue = spare.pValue;
            spare.pValue = const_cast<QVariant *>(m_pValue);
            m_pValue = pValue;
        } else {
            FindValue();
            spare.pValue = nullptr;
        }
    } else if (!TakeUpOlderMap()) {
        // The spare map, still held, joins the older maps; the map held now becomes the spare.
        if (!spare.subItemMap.isEmpty()) {
            if (spare.older.size() < s_nOlderKept)
                spare.older.append(spare.subItemMap);
            else
                spare.older[qsizetype(spare.nNextOlder++ % s_nOlderKept)] = spare.subItemMap;
        }
        spare.subItemMap = m_subItemMap;
        spare.pValue = const_cast<QVariant *>(m_pValue);
    }
    spare.nWritten = 0;
    spare.fOutdated = false;
}

bool MapAttributeItem::TakeUpOlderMap()
{
    Spare_t &spare = *m_pSpare;
    // An item written several times in one batch leaves a map in each view of the batch; once the views
    // are gone, those maps are taken up here, each brought up to date value by value (no allocation).
    for (SubItemMap_t &older : spare.older) {
        if (!older.isDetached() || older.size() != m_subItemMap.size())
            continue;
        // The "value" is found on the way (same keys, same order), without a look-up by key.
        const QVariant *pOlderValue = nullptr;
        auto to = older.begin();
        for (auto from = m_subItemMap.cbegin(); from != m_subItemMap.cend(); ++from, ++to) {
            CatchUp(to.value(), from.value());
            if (&from.value() == m_pValue)
                pOlderValue = &to.value();
        }
        // The map held now becomes the spare (it differs from the new one in what is written next),
        // the spare, still held, takes the older map's place.
        spare.subItemMap.swap(m_subItemMap);
        m_subItemMap.swap(older);
        spare.pValue = const_cast<QVariant *>(m_pValue);
        if (m_pValue)
            m_pValue = pOlderValue;
        else
            FindValue();
        return true;
    }
    return false;
}

void MapAttributeItem::UpdateCachedFacts(const QString &sSubItem, const QVariant *pStored)
{
    if (sSubItem == SubItem::sValueType) {
        bool fOk = false;
        const uint nValueType = m_subItemMap.value(SubItem::sValueType).toUInt(&fOk);
        m_valueType = fOk ? static_cast<ValueType_e>(nValueType) : Variant;
    } else if (sSubItem == SubItem::sAttributeType) {
        m_fConfig = IsType(Item::AttributeType::sConfig);
    } else if (sSubItem == SubItem::sRequestedValue) {
        // Every request that becomes pending, however it was written, gets a fresh time-out; one that
        // is fulfilled or cleared takes its time-out with it.
        m_fRequestPending = m_subItemMap.value(SubItem::sRequestedValue).isValid();
        if (m_fRequestPending)
            StartRequestTimeout();
        else
            StopRequestTimeout();
    } else if (sSubItem == SubItem::sValueMin || sSubItem == SubItem::sValueMax || sSubItem == SubItem::sValueStep
               || sSubItem == SubItem::sLengthMax) {
        // The one limit written, from the value as stored; without it, all four from the map.
        if (pStored)
            UpdateCachedLimit(sSubItem, *pStored);
        else
            UpdateCachedLimits();
    }
}

bool MapAttributeItem::AddSubItem(const QString &sSubItem, ValueType_e valueType, const QVariant &value)
{
    if (m_subItemMap.contains(sSubItem)) {
        Utils::LogDebug({QStringLiteral("Cannot add sub-item: sub-item already exists"), sSubItem});
        return false;
    }
    if (sSubItem == SubItem::sValueType)
        Store(sSubItem, QVariant(value.toUInt()));
    else
        Store(sSubItem, Validate(sSubItem, ConvertToValueType(valueType, value)));
    return true;
}

namespace {

// The meta type that each value type converts to.
constexpr int s_targetTypes[] = {QMetaType::UnknownType, QMetaType::Int,  QMetaType::UInt,     QMetaType::Double,
                                 QMetaType::QString,     QMetaType::Bool, QMetaType::QDateTime};

} // namespace

bool MapAttributeItem::IsOfValueType(ValueType_e valueType, const QVariant &value)
{
    return valueType == Variant
           || (valueType > Variant && valueType <= DateTime && Utils::TypeIdOf(value) == s_targetTypes[valueType]);
}

QVariant MapAttributeItem::ConvertToValueType(ValueType_e valueType, const QVariant &value)
{
    // A value that already has the target type converts to itself.
    if (valueType > Variant && valueType <= DateTime && Utils::TypeIdOf(value) == s_targetTypes[valueType])
        return value;
    // The conversions between the 32-bit integers that the devices write all the time, with the result
    // of Qt's own conversion (the value's bits kept, as a C++ conversion keeps them).
    if (valueType == UnsignedInteger && Utils::TypeIdOf(value) == QMetaType::Int)
        return QVariant(static_cast<uint>(*static_cast<const int *>(value.constData())));
    if (valueType == SignedInteger && Utils::TypeIdOf(value) == QMetaType::UInt)
        return QVariant(static_cast<int>(*static_cast<const uint *>(value.constData())));

    switch (valueType) {
    case Variant: return value;
    case SignedInteger: return CanConvert(value, QMetaType::Int) ? QVariant(value.toInt()) : QVariant();
    case UnsignedInteger: return CanConvert(value, QMetaType::UInt) ? QVariant(value.toUInt()) : QVariant();
    case Real: return CanConvert(value, QMetaType::Double) ? QVariant(value.toReal()) : QVariant();
    case Boolean: return CanConvert(value, QMetaType::Bool) ? QVariant(value.toBool()) : QVariant();
    case DateTime: return CanConvert(value, QMetaType::QDateTime) ? QVariant(value.toDateTime()) : QVariant();
    case String:
    default:
        // Numbers beyond the known types are held as text too.
        return CanConvert(value, QMetaType::QString) ? QVariant(value.toString()) : QVariant();
    }
}

AttributeItem::ValueType_e MapAttributeItem::GetSubItemValueType(const QString &sSubItem) const
{
    if (sSubItem == SubItem::sValue || sSubItem == SubItem::sRequestedValue || sSubItem == SubItem::sFailedRequestValue)
        return GetValueType();
    return ValueTypeOfHeld(m_subItemMap.value(sSubItem));
}

AttributeItem::ValueType_e MapAttributeItem::ValueTypeOfHeld(const QVariant &held)
{
    // Any other sub-item keeps the kind of value it holds now; an empty one takes any value as it is.
    switch (Utils::TypeIdOf(held)) {
    case QMetaType::Bool: return Boolean;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: return SignedInteger;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar: return UnsignedInteger;
    case QMetaType::Double:
    case QMetaType::Float: return Real;
    case QMetaType::QString: return String;
    default: return Variant;
    }
}

namespace {

// The merges of one merge scope (MapAttributeItem::MergeScope) on this thread: the map of a fresh
// item (the defaults or a prototype of its kind) and the stored map merged into it, with what the
// merge made of them. Both maps are held, so the same maps found again are the same maps.
struct MergeMemo_t
{
    struct Entry_t
    {
        AttributeItem::SubItemMap_t from;
        QVariantMap raw;
        AttributeItem::SubItemMap_t merged;
        quint64 nRevisions = 0;
        AttributeItem::ValueType_e valueType = AttributeItem::Variant;
        bool fConfig = false;
    };
    static constexpr size_t s_nEntries = 512;
    int nScopes = 0;
    std::vector<Entry_t> entries;
};

thread_local MergeMemo_t t_mergeMemo;

// A place in the memo for the pair of maps, from the addresses of their first values (which tell
// maps apart while they are held); null for an empty map.
MergeMemo_t::Entry_t *MemoEntryOf(const AttributeItem::SubItemMap_t &from, const QVariantMap &raw)
{
    if (t_mergeMemo.nScopes == 0 || from.isEmpty() || raw.isEmpty())
        return nullptr;
    if (t_mergeMemo.entries.empty())
        t_mergeMemo.entries.resize(MergeMemo_t::s_nEntries);
    const auto nFrom = reinterpret_cast<quintptr>(&*from.cbegin());
    const auto nRaw = reinterpret_cast<quintptr>(&*raw.cbegin());
    const size_t nSlot = size_t(((nFrom >> 4) * 0x9e3779b97f4a7c15ull) ^ (nRaw >> 4)) % MergeMemo_t::s_nEntries;
    return &t_mergeMemo.entries[nSlot];
}

} // namespace

MapAttributeItem::MergeScope::MergeScope()
{
    ++t_mergeMemo.nScopes;
}

MapAttributeItem::MergeScope::~MergeScope()
{
    if (--t_mergeMemo.nScopes == 0)
        std::vector<MergeMemo_t::Entry_t>().swap(t_mergeMemo.entries);
}

void MapAttributeItem::MergeSubItems(const QVariantMap &rawSubItemMap)
{
    // A fresh item of a kind (its map still the one that the defaults or a prototype hold, so that
    // everything else about it follows from that map) merged with a stored map that was merged into
    // the same map before: the same merge, whose result is shared.
    const bool fFresh = m_fMapOfOthers && !m_pSpare && !m_pExtra && !m_fRequestPending && !m_fHasLimits && !m_pLimits;
    MergeMemo_t::Entry_t *pEntry = fFresh ? MemoEntryOf(m_subItemMap, rawSubItemMap) : nullptr;
    if (pEntry && pEntry->from.isSharedWith(m_subItemMap) && pEntry->raw.isSharedWith(rawSubItemMap)) {
        m_subItemMap = pEntry->merged;
        FindValue();
        m_valueType = pEntry->valueType;
        m_fConfig = pEntry->fConfig;
        m_nRevision += pEntry->nRevisions;
        NoteHoldersOfWrite();
        return;
    }
    if (fFresh && TakeUpStoredMap(rawSubItemMap))
        return;
    const SubItemMap_t from = pEntry ? m_subItemMap : SubItemMap_t();
    const quint64 nRevisionBefore = m_nRevision;
    MergeInto(rawSubItemMap);
    // Only a merge that leaves no request pending (so no time-out) and no limit, whose other facts
    // are its value type and kind, and that left the map it started from.
    if (pEntry && !m_fRequestPending && !m_pExtra && !m_fHasLimits && !m_pLimits && !m_subItemMap.isSharedWith(from)) {
        pEntry->from = from;
        pEntry->raw = rawSubItemMap;
        pEntry->merged = m_subItemMap;
        pEntry->nRevisions = m_nRevision - nRevisionBefore;
        pEntry->valueType = m_valueType;
        pEntry->fConfig = m_fConfig;
        // The memo holds the map too now: the next write copies it.
        m_fMapOfOthers = true;
    }
}

bool MapAttributeItem::TakeUpStoredMap(const QVariantMap &rawSubItemMap)
{
    // The merge would store the raw "value" and nothing else when the raw map has the very sub-items
    // of the map held now, all of them identical but the "value", and that value is a plain one of
    // the item's value type (which an item without limits keeps as it is). The raw map is then the
    // map that the merge would make: it is taken up, shared, instead of written into a copy.
    if (rawSubItemMap.size() != m_subItemMap.size() || !m_pValue)
        return false;
    bool fValueDiffers = false;
    const QVariant *pRawValue = nullptr;
    for (auto held = m_subItemMap.cbegin(), raw = rawSubItemMap.cbegin(); held != m_subItemMap.cend(); ++held, ++raw) {
        if (&held.value() == m_pValue) {
            if (raw.key() != SubItem::sValue)
                return false;
            const QVariant &value = raw.value();
            pRawValue = &value;
            if (IsIdenticalValue(*m_pValue, value))
                continue;
            // A value that equals the one held without being identical is kept as held by the merge.
            if (!IsPlainValue(value) || !IsOfValueType(m_valueType, value) || MayValidate(SubItem::sValue, value)
                || Utils::IsSameValue(*m_pValue, value))
                return false;
            fValueDiffers = true;
            continue;
        }
        if (held.key() != raw.key() || !IsIdenticalValue(held.value(), raw.value()))
            return false;
    }
    // A map without a change is left as it is, as the merge leaves it.
    if (!fValueDiffers)
        return false;
    // Held, the raw map shares its nodes: its "value" is the item's.
    m_subItemMap = rawSubItemMap;
    m_pValue = pRawValue;
    // The raw data holds the map too: the next write copies it and keeps no spare.
    m_fMapOfOthers = true;
    // One write, the value's, as the merge counts it.
    ++m_nRevision;
    NoteHoldersOfWrite();
    return true;
}

void MapAttributeItem::MergeInto(const QVariantMap &rawSubItemMap)
{
    // Both maps are in key order: each sub-item is found a few steps on from the one before.
    auto cursor = m_subItemMap.cbegin();
    for (auto it = rawSubItemMap.cbegin(); it != rawSubItemMap.cend(); ++it) {
        const QString &sSubItem = it.key();
        int order = 1;
        while (cursor != m_subItemMap.cend() && (order = cursor.key().compare(sSubItem)) < 0)
            ++cursor;
        if (cursor == m_subItemMap.cend() || order != 0) {
            AddSubItem(sSubItem, Variant);
            SetSubItemValue(sSubItem, it.value());
            cursor = m_subItemMap.constFind(sSubItem);
            continue;
        }
        // As WriteSubItem converts and validates it.
        QVariant newValue;
        if (Utils::IsValidValue(it.value())) {
            const bool fValueKind = sSubItem == SubItem::sValue || sSubItem == SubItem::sRequestedValue
                                    || sSubItem == SubItem::sFailedRequestValue;
            const ValueType_e valueType = fValueKind ? m_valueType : ValueTypeOfHeld(cursor.value());
            newValue = Validate(sSubItem, ConvertToValueType(valueType, it.value()));
        }
        if (Utils::IsSameValue(cursor.value(), newValue))
            continue;
        Store(sSubItem, newValue);
        cursor = m_subItemMap.constFind(sSubItem);
    }
}

QVariant MapAttributeItem::SetSubItemValue(const QString &sSubItem, const QVariant &value)
{
    bool fChanged = false;
    return SetSubItemValue(sSubItem, value, fChanged);
}

QVariant MapAttributeItem::SetSubItemValue(const QString &sSubItem, const QVariant &value, bool &fChanged)
{
    const QVariant *pStored = WriteSubItem(sSubItem, value, fChanged);
    return pStored ? *pStored : QVariant();
}

const QVariant *MapAttributeItem::WriteSubItem(const QString &sSubItem, const QVariant &value, bool &fChanged)
{
    const bool fValue = &sSubItem == &SubItem::sValue;
    const QVariant *pCurrent = nullptr;
    if (fValue) {
        pCurrent = m_pValue;
    } else {
        const auto it = m_subItemMap.constFind(sSubItem);
        if (it != m_subItemMap.cend())
            pCurrent = &it.value();
    }
    if (!pCurrent) {
        Utils::LogDebug({QStringLiteral("Cannot set sub-item value: sub-item does not exist"), sSubItem});
        return nullptr;
    }

    // The value as converted and validated; the input itself where neither changes it.
    const QVariant *pNew = &s_empty;
    QVariant made;
    if (Utils::IsValidValue(value)) {
        const ValueType_e valueType = (fValue || sSubItem == SubItem::sValue || sSubItem == SubItem::sRequestedValue
                                       || sSubItem == SubItem::sFailedRequestValue)
                                          ? m_valueType
                                          : ValueTypeOfHeld(*pCurrent);
        pNew = &value;
        if (!IsOfValueType(valueType, value)) {
            made = ConvertToValueType(valueType, value);
            pNew = &made;
        }
        if (MayValidate(sSubItem, *pNew)) {
            made = Validate(sSubItem, *pNew);
            pNew = &made;
        }
    }

    if (Utils::IsSameValue(*pCurrent, *pNew))
        return pCurrent;

    // Only a real change writes, so an unchanged value never detaches a shared sub-item map.
    fChanged = true;
    return Store(sSubItem, *pNew);
}

bool MapAttributeItem::MayValidate(const QString &sSubItem, const QVariant &value) const
{
    if (!Utils::IsValidValue(value)
        || (&sSubItem != &SubItem::sValue && sSubItem != SubItem::sValue && sSubItem != SubItem::sRequestedValue))
        return false;
    switch (Utils::TypeIdOf(value)) {
    case QMetaType::Bool:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime: return false;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString: return m_fHasLimits;
    default: return true;
    }
}

QVariant MapAttributeItem::SetValue(const QVariant &value)
{
    bool fChanged = false;
    return SetValue(value, true, fChanged);
}

void MapAttributeItem::WriteValue(const QVariant &value, bool &fChanged)
{
    // The value differs from the one held before exactly when the write stored it.
    bool fValueChanged = false;
    const QVariant *pStored = WriteSubItem(SubItem::sValue, value, fValueChanged);
    fChanged = fChanged || fValueChanged;

    // A reported value equal to the pending request fulfils it.
    if (fValueChanged && m_fConfig && m_fRequestPending) {
        const auto request = m_subItemMap.constFind(SubItem::sRequestedValue);
        if (request != m_subItemMap.cend() && Utils::IsValidValue(*request) && Utils::IsSameValue(*pStored, *request))
            WriteSubItem(SubItem::sRequestedValue, QVariant(), fChanged);
    }
}

QVariant MapAttributeItem::SetValue(const QVariant &value, bool fEmit, bool &fChanged)
{
    WriteValue(value, fChanged);
    const QVariant stored = GetValue();
    if (fEmit && fChanged) {
        const SubItemMap_t subItemMap = m_subItemMap;
        NotifyUpdated(subItemMap);
    }
    return stored;
}

QVariant MapAttributeItem::SetRequestedValue(const QVariant &requestedValue)
{
    bool fChanged = false;
    return SetRequestedValue(requestedValue, true, fChanged);
}

QVariant MapAttributeItem::SetRequestedValue(const QVariant &requestedValue, bool fEmit, bool &fChanged)
{
    const auto pending = m_subItemMap.constFind(SubItem::sRequestedValue);
    if (pending != m_subItemMap.cend() && Utils::IsValidValue(*pending))
        return QVariant();

    const QVariant current = GetValue();
    QVariant stored = SetSubItemValue(SubItem::sRequestedValue, requestedValue, fChanged);
    SetSubItemValue(SubItem::sFailedRequestValue, QVariant(), fChanged);

    // Asking for the value the item already has leaves nothing pending.
    if (Utils::IsValidValue(stored) && Utils::IsSameValue(stored, current)) {
        SetSubItemValue(SubItem::sRequestedValue, QVariant(), fChanged);
        stored = QVariant();
    }

    if (fEmit && fChanged) {
        const SubItemMap_t subItemMap = m_subItemMap;
        NotifyUpdated(subItemMap);
    }
    return stored;
}

// Runs the time-out of an item's pending request. A QObject of its own, so that the item needs none:
// it lives on the thread that made it and follows the item's first holder to another thread as its
// QObject child (the item gives it up again before either goes).
class MapAttributeItem::RequestTimer final : public QObject
{
public:
    explicit RequestTimer(MapAttributeItem &item) : m_item(item) {}
    ~RequestTimer() override { Stop(); }

    void Start(int nTimeoutMs)
    {
        Stop();
        m_nTimerId = startTimer(nTimeoutMs, Qt::CoarseTimer);
    }
    void Stop()
    {
        if (m_nTimerId != 0) {
            killTimer(m_nTimerId);
            m_nTimerId = 0;
        }
    }

protected:
    void timerEvent(QTimerEvent *pEvent) override
    {
        if (pEvent->timerId() != m_nTimerId) {
            QObject::timerEvent(pEvent);
            return;
        }
        Stop();
        m_item.OnRequestTimeout();
    }

private:
    MapAttributeItem &m_item;
    // 0 when none runs.
    int m_nTimerId = 0;
};

struct MapAttributeItem::Extra_t
{
    // The holders after the first one (m_pContainer), in the order they took the item up.
    QVarLengthArray<NestedMapAttributeItem *, 2> holders;
    std::vector<std::pair<int, UpdateListener_t>> listeners;
    int nNextListener = 1;
    std::unique_ptr<RequestTimer> pTimer;
};

void MapAttributeItem::NoteHoldersOfWrite()
{
    if (m_pContainer)
        m_pContainer->NoteItemWritten();
    if (m_pExtra) {
        for (NestedMapAttributeItem *pHolder : std::as_const(m_pExtra->holders))
            pHolder->NoteItemWritten();
    }
}

MapAttributeItem::Extra_t &MapAttributeItem::Extra()
{
    if (!m_pExtra)
        m_pExtra = std::make_unique<Extra_t>();
    return *m_pExtra;
}

const QObject *MapAttributeItem::AffinityObject() const
{
    return m_pExtra ? m_pExtra->pTimer.get() : nullptr;
}

void MapAttributeItem::HeldBy(NestedMapAttributeItem *pContainer)
{
    if (m_pContainer) {
        Extra().holders.append(pContainer);
        return;
    }
    m_pContainer = pContainer;
    if (m_pExtra && m_pExtra->pTimer)
        Utils::SetAffinityParent(pContainer, m_pExtra->pTimer.get());
}

void MapAttributeItem::ReleasedBy(NestedMapAttributeItem *pContainer)
{
    if (m_pContainer != pContainer) {
        if (m_pExtra)
            m_pExtra->holders.removeOne(pContainer);
        return;
    }
    if (m_pExtra && m_pExtra->pTimer && m_pExtra->pTimer->parent() == pContainer)
        Utils::ClearAffinityParent(pContainer, m_pExtra->pTimer.get());
    m_pContainer = nullptr;
    // The next holder, if any, is the first one now.
    if (m_pExtra && !m_pExtra->holders.isEmpty()) {
        m_pContainer = m_pExtra->holders.front();
        m_pExtra->holders.remove(0);
        if (m_pExtra->pTimer)
            Utils::SetAffinityParent(m_pContainer, m_pExtra->pTimer.get());
    }
}

int MapAttributeItem::AddUpdateListener(UpdateListener_t listener)
{
    Extra_t &extra = Extra();
    const int nListener = extra.nNextListener++;
    extra.listeners.emplace_back(nListener, std::move(listener));
    return nListener;
}

void MapAttributeItem::RemoveUpdateListener(int nListener)
{
    if (!m_pExtra)
        return;
    auto &listeners = m_pExtra->listeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [nListener](const auto &entry) { return entry.first == nListener; }),
                    listeners.end());
}

void MapAttributeItem::StartRequestTimeout()
{
    StopRequestTimeout();
    if (!m_subItemMap.value(SubItem::sRequestedValue).isValid())
        return;
    Extra_t &extra = Extra();
    if (!extra.pTimer) {
        extra.pTimer = std::make_unique<RequestTimer>(*this);
        if (m_pContainer)
            Utils::SetAffinityParent(m_pContainer, extra.pTimer.get());
    }
    extra.pTimer->Start(GetRequestTimeoutMs());
}

void MapAttributeItem::StopRequestTimeout()
{
    if (m_pExtra && m_pExtra->pTimer)
        m_pExtra->pTimer->Stop();
}

QVariant MapAttributeItem::GetRequestedValue(bool fFallBackToValue) const
{
    const QVariant request = m_subItemMap.value(SubItem::sRequestedValue);
    if (!Utils::IsValidValue(request) && fFallBackToValue)
        return GetValue();
    return request;
}

void MapAttributeItem::OnRequestTimeout()
{
    const QVariant request = m_subItemMap.value(SubItem::sRequestedValue);
    if (!Utils::IsValidValue(request))
        return;

    bool fChanged = false;
    SetSubItemValue(SubItem::sRequestedValue, QVariant(), fChanged);

    // The failed request is kept as it was asked for: converted, not validated again.
    const auto failed = m_subItemMap.constFind(SubItem::sFailedRequestValue);
    if (failed != m_subItemMap.cend()) {
        const QVariant failedValue = ConvertToValueType(GetValueType(), request);
        if (!Utils::IsSameValue(*failed, failedValue)) {
            Store(SubItem::sFailedRequestValue, failedValue);
            fChanged = true;
        }
    } else {
        Utils::LogDebug(
            {QStringLiteral("Cannot set sub-item value: sub-item does not exist"), SubItem::sFailedRequestValue});
    }

    if (fChanged) {
        const SubItemMap_t subItemMap = m_subItemMap;
        NotifyUpdated(subItemMap);
    }
}

void MapAttributeItem::NotifyUpdated(const SubItemMap_t &subItemMap)
{
    if (m_pContainer)
        m_pContainer->OnMapAttributeItemUpdated(m_sId, subItemMap);
    if (!m_pExtra)
        return;
    // Copies: a holder or a listener may change either list.
    const QVarLengthArray<NestedMapAttributeItem *, 2> holders = m_pExtra->holders;
    for (NestedMapAttributeItem *pHolder : holders)
        pHolder->OnMapAttributeItemUpdated(m_sId, subItemMap);
    if (!m_pExtra || m_pExtra->listeners.empty())
        return;
    const auto listeners = m_pExtra->listeners;
    for (const auto &entry : listeners)
        entry.second(m_sId, subItemMap);
}

QVariant MapAttributeItem::Convert() const
{
    return QVariant(m_subItemMap);
}

QVariant MapAttributeItem::Validate(const QString &sSubItem, const QVariant &value) const
{
    // Only a value of a kind that limits can change goes on.
    if (!MayValidate(sSubItem, value))
        return value;

    switch (Utils::TypeIdOf(value)) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar: return m_fHasLimits ? ValidateInteger(value) : value;
    case QMetaType::Double:
    case QMetaType::Float: return m_fHasLimits ? ValidateReal(value) : value;
    case QMetaType::QString: return m_fHasLimits ? ValidateString(value) : value;
    default:
        Utils::LogDebug(
            {QStringLiteral("Unknown attribute type"), QString::number(Utils::TypeIdOf(value)), m_sId, sSubItem});
        return value;
    }
}

// The limit rules. Integer values and limits are computed in 128 bits, so that no limit, however far
// out, and no step can overflow; limits are read as signed 64-bit numbers (unsigned ones as they are),
// so a negative limit means the same to an unsigned item as to a signed one. A step of zero or less
// has no remainder and counts as absent, for every kind of number.
namespace {

using Wide = __int128;

// Raises the value to the minimum, snaps it to the nearest step above the minimum (a remainder of
// exactly half a step goes down) and lowers it to the maximum. Below the origin (only without a
// minimum) the remainder is negative and the value moves to the next step toward the origin.
template <typename Number, typename Remainder>
Number ApplyLimits(Number given, const std::optional<Number> &minimum, const std::optional<Number> &step,
                   const std::optional<Number> &maximum, Remainder remainder)
{
    const Number nMinimum = minimum.value_or(Number(0));
    Number nValue = given;

    // Written so that a real that is not a number is brought to the limits as well.
    if (minimum && !(nMinimum < nValue))
        nValue = nMinimum;
    if (step && *step > Number(0)) {
        const Number nStep = *step;
        const Number nRemainder = remainder(nValue - nMinimum, nStep);
        if (nRemainder != Number(0)) {
            if (nRemainder > nStep / Number(2))
                nValue = nValue + nStep - nRemainder;
            else
                nValue = nValue - nRemainder;
        }
    }
    if (maximum && !(nValue < *maximum))
        nValue = *maximum;
    return nValue;
}

bool IsUnsignedKind(int typeId)
{
    switch (typeId) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

// The integer that toLongLong (toULongLong for an unsigned kind) reads, without the generic converter
// for the kinds that devices write.
Wide IntegerOf(const QVariant &value, bool fUnsigned)
{
    switch (Utils::TypeIdOf(value)) {
    case QMetaType::Int: return Wide(*static_cast<const int *>(value.constData()));
    case QMetaType::UInt: return Wide(*static_cast<const uint *>(value.constData()));
    case QMetaType::LongLong: return Wide(*static_cast<const qlonglong *>(value.constData()));
    case QMetaType::ULongLong: return Wide(*static_cast<const qulonglong *>(value.constData()));
    default: return fUnsigned ? Wide(value.toULongLong()) : Wide(value.toLongLong());
    }
}

// An integer limit: absent when empty, and a real that is not finite is no limit either.
std::optional<Wide> ReadIntegerLimit(const QVariant &limit)
{
    if (!Utils::IsValidValue(limit))
        return std::nullopt;
    if (IsUnsignedKind(Utils::TypeIdOf(limit)))
        return Wide(limit.toULongLong());
    if (Utils::TypeIdOf(limit) == QMetaType::Double || Utils::TypeIdOf(limit) == QMetaType::Float) {
        const double dLimit = limit.toDouble();
        if (!std::isfinite(dLimit))
            return std::nullopt;
        return Wide(std::llround(std::clamp(dLimit, -9.2e18, 9.2e18)));
    }
    return Wide(limit.toLongLong());
}

std::optional<double> ReadRealLimit(const QVariant &limit)
{
    if (!Utils::IsValidValue(limit))
        return std::nullopt;
    return limit.toReal();
}

} // namespace

void MapAttributeItem::UpdateCachedLimits()
{
    m_pLimits.reset();
    m_fHasLimits = false;
    for (const QString *pLimit : {&SubItem::sValueMin, &SubItem::sValueStep, &SubItem::sValueMax, &SubItem::sLengthMax})
        UpdateCachedLimit(*pLimit, m_subItemMap.value(*pLimit));
}

void MapAttributeItem::UpdateCachedLimit(const QString &sSubItem, const QVariant &limit)
{
    // An empty limit where there is none changes nothing; the last one cleared lets go of them all.
    if (!m_pLimits) {
        if (!Utils::IsValidValue(limit))
            return;
        m_pLimits = std::make_unique<Limits_t>();
    }
    Limits_t &limits = *m_pLimits;
    quint8 nBit = 0;
    if (sSubItem == SubItem::sValueMin) {
        nBit = Limits_t::s_nMin;
        limits.nMin = ReadIntegerLimit(limit);
        limits.dMin = ReadRealLimit(limit);
    } else if (sSubItem == SubItem::sValueStep) {
        nBit = Limits_t::s_nStep;
        limits.nStep = ReadIntegerLimit(limit);
        limits.dStep = ReadRealLimit(limit);
    } else if (sSubItem == SubItem::sValueMax) {
        nBit = Limits_t::s_nMax;
        limits.nMax = ReadIntegerLimit(limit);
        limits.dMax = ReadRealLimit(limit);
    } else {
        nBit = Limits_t::s_nLengthMax;
        limits.nLengthMax = Utils::IsValidValue(limit) ? std::optional<uint>(limit.toUInt()) : std::nullopt;
    }
    if (Utils::IsValidValue(limit))
        limits.nPresent |= nBit;
    else
        limits.nPresent &= quint8(~nBit);
    m_fHasLimits = limits.nPresent != 0;
    constexpr Wide nNarrow = Wide(1) << 61;
    const auto narrow = [&](const std::optional<Wide> &wide, std::optional<qint64> &limit64) {
        limit64.reset();
        if (!wide)
            return true;
        if (*wide < -nNarrow || *wide > nNarrow)
            return false;
        limit64 = qint64(*wide);
        return true;
    };
    const bool fNarrowMin = narrow(limits.nMin, limits.nMin64);
    const bool fNarrowStep = narrow(limits.nStep, limits.nStep64);
    const bool fNarrowMax = narrow(limits.nMax, limits.nMax64);
    limits.fNarrow = fNarrowMin && fNarrowStep && fNarrowMax;
    if (!m_fHasLimits)
        m_pLimits.reset();
}

QVariant MapAttributeItem::ValidateInteger(const QVariant &value) const
{
    if (!m_pLimits)
        return value;
    const Limits_t &limits = *m_pLimits;
    // The value's own kind bounds the result: a 32-bit item stays in 32 bits, an unsigned one at 0 or
    // above.
    const bool fUnsigned = IsUnsignedKind(Utils::TypeIdOf(value));
    const bool fWide = Utils::TypeIdOf(value) == QMetaType::LongLong || Utils::TypeIdOf(value) == QMetaType::Long
                       || Utils::TypeIdOf(value) == QMetaType::ULongLong || Utils::TypeIdOf(value) == QMetaType::ULong;
    Wide nLowest = 0;
    Wide nHighest = 0;
    if (fUnsigned) {
        nHighest = fWide ? Wide(std::numeric_limits<quint64>::max()) : Wide(std::numeric_limits<quint32>::max());
    } else {
        nLowest = fWide ? Wide(std::numeric_limits<qint64>::min()) : Wide(std::numeric_limits<qint32>::min());
        nHighest = fWide ? Wide(std::numeric_limits<qint64>::max()) : Wide(std::numeric_limits<qint32>::max());
    }
    const Wide nGiven = IntegerOf(value, fUnsigned);

    if (!fWide && limits.fNarrow) {
        // A 32-bit value and limits within +-2^61: no step of the rules leaves 64 bits.
        const qint64 nValue64 = std::clamp(ApplyLimits<qint64>(qint64(nGiven), limits.nMin64, limits.nStep64,
                                                               limits.nMax64, [](qint64 a, qint64 b) { return a % b; }),
                                           qint64(nLowest), qint64(nHighest));
        if (Wide(nValue64) == nGiven)
            return value;
        return fUnsigned ? QVariant(quint64(nValue64)) : QVariant(qint64(nValue64));
    }

    const Wide nValue = std::clamp(
        ApplyLimits<Wide>(nGiven, limits.nMin, limits.nStep, limits.nMax, [](Wide a, Wide b) { return a % b; }),
        nLowest, nHighest);
    if (nValue == nGiven)
        return value;
    return fUnsigned ? QVariant(quint64(nValue)) : QVariant(qint64(nValue));
}

QVariant MapAttributeItem::ValidateReal(const QVariant &value) const
{
    if (!m_pLimits)
        return value;
    const Limits_t &limits = *m_pLimits;
    const double dGiven = value.toReal();
    const double dValue = ApplyLimits<double>(dGiven, limits.dMin, limits.dStep, limits.dMax,
                                              [](double a, double b) { return std::fmod(a, b); });
    return dValue == dGiven ? value : QVariant(dValue);
}

QVariant MapAttributeItem::ValidateString(const QVariant &value) const
{
    if (!m_pLimits || !m_pLimits->nLengthMax)
        return value;
    const uint nLength = *m_pLimits->nLengthMax;
    const QString sValue = value.toString();
    if (static_cast<quint64>(sValue.size()) > nLength)
        return QVariant(sValue.left(static_cast<qsizetype>(nLength)));
    return value;
}

void MapAttributeItem::SetRequestTimeoutMs(int nTimeoutMs)
{
    s_nRequestTimeoutMs.store(nTimeoutMs);
}

int MapAttributeItem::GetRequestTimeoutMs()
{
    return s_nRequestTimeoutMs.load();
}

} // namespace Orvo
