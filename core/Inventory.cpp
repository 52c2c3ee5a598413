#include "core/Inventory.h"

#include "core/ModelUtils.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QDebug>

#include <utility>

namespace Orvo {

Inventory::Inventory(QObject *parent) : QObject(parent)
{
    connect(this, &Inventory::inventoryItemAdded, this, &Inventory::hydratableDataChanged);
    connect(this, &Inventory::inventoryItemRemoved, this, &Inventory::hydratableDataChanged);
    connect(this, &Inventory::inventoryItemAttributeUpdated, this, &Inventory::OnItemAttributeUpdated);
    connect(this, &Inventory::inventoryItemsAttributeUpdated, this, &Inventory::OnItemsAttributeUpdated);
}

Inventory::~Inventory()
{
    // Trees still referenced elsewhere must not reach a destroyed inventory.
    for (const ItemPtr_t &pItem : std::as_const(m_items))
        disconnect(pItem.data(), nullptr, this, nullptr);
}

Attributes *Inventory::FindItem(const QString &sId) const
{
    if (m_pLastItem && sId.size() == m_sLastId.size() && (sId.constData() == m_sLastId.constData() || sId == m_sLastId))
        return m_pLastItem;
    const auto it = m_items.constFind(sId);
    if (it == m_items.cend())
        return nullptr;
    m_sLastId = sId;
    m_pLastItem = it.value().data();
    return m_pLastItem;
}

void Inventory::WarnIdNotFound(const QString &sIdOrKey)
{
    qWarning() << QStringLiteral("Inventory ID not found") << ": " << sIdOrKey;
}

Inventory::ItemPtr_t Inventory::CreateItemAttributes(const QString &sId)
{
    ItemPtr_t pItem = ItemPtr_t::create();
    pItem->SetId(sId);
    CreateCustomAttributes(pItem);
    return pItem;
}

bool Inventory::AddNewItem(const QString &sId, const QVariantMap &values)
{
    const ItemPtr_t pItem = CreateItemAttributes(sId);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The item is known by the id it is added under: a value for "id" (a column of an imported
        // sheet, say) must not rename it.
        if (it.key() == MapAttributeItem::Item::sId)
            continue;
        if (!pItem->Contains(it.key())) {
            WarnIdNotFound(it.key());
            continue;
        }
        // A map list passes the test above and is left as the schema built it.
        if (it.value().isValid() && !pItem->GetMapList(it.key())) {
            bool fChanged = false;
            pItem->SetValue({}, it.key(), it.value(), fChanged, false);
        }
    }
    return AddNewItem(sId, pItem);
}

bool Inventory::AddNewItem(const QString &sId, ItemPtr_t pItem)
{
    if (!pItem)
        return false;
    if (m_items.contains(sId)) {
        qWarning() << QStringLiteral("Attempting to create a duplicate inventory item") << ": " << sId;
        return false;
    }
    m_items.insert(sId, pItem);
    m_sLastId = sId;
    m_pLastItem = pItem.data();
    connect(pItem.data(), &Attributes::AttributesUpdated, this, &Inventory::inventoryItemAttributeUpdated);
    emit inventoryItemAdded(sId);
    return true;
}

void Inventory::RemoveItem(const QString &sId)
{
    TakeItem(sId);
}

Inventory::ItemPtr_t Inventory::TakeItem(const QString &sId)
{
    if (!m_items.contains(sId)) {
        WarnIdNotFound(sId);
        return {};
    }
    emit inventoryItemAboutToBeRemoved(sId);
    // A slot of the signal above may have removed the item already.
    ItemPtr_t pItem = m_items.take(sId);
    m_sLastId.clear();
    m_pLastItem = nullptr;
    if (!pItem)
        return {};
    // The tree may outlive this reference; from now on its changes are no concern of the inventory.
    disconnect(pItem.data(), nullptr, this, nullptr);
    emit inventoryItemRemoved(sId);
    return pItem;
}

bool Inventory::SetValue(const QString &sId, const AttributeItem::NestedItems_t &nestedItems, const QString &sKey,
                         const QVariant &value, bool &fChanged, bool fNotify)
{
    // Held for the write: a slot of its signals may remove the item.
    const ItemPtr_t pItem = m_items.value(sId);
    if (!pItem) {
        WarnIdNotFound(sId);
        return false;
    }
    const QVariant held = pItem->SetValue(nestedItems, sKey, value, fChanged, fNotify);
    if (!Utils::IsSameValue(held, value)) {
        qWarning() << QStringLiteral("The requested item does not exist") << sKey;
        return false;
    }
    return true;
}

bool Inventory::SetValue(const QString &sId, const AttributeItem::NestedItems_t &nestedItems, const QString &sKey,
                         const QVariant &value)
{
    bool fChanged = false;
    return SetValue(sId, nestedItems, sKey, value, fChanged, true);
}

bool Inventory::SetValueAll(const AttributeItem::NestedItems_t &nestedItems, const QString &sKey, const QVariant &value)
{
    bool fResult = true;
    QStringList changedIds;
    const QStringList ids = m_items.keys();
    for (const QString &sId : ids) {
        bool fChanged = false;
        fResult = SetValue(sId, nestedItems, sKey, value, fChanged, false) && fResult;
        if (fChanged)
            changedIds.append(sId);
    }
    if (!changedIds.isEmpty())
        emit inventoryItemsAttributeUpdated(changedIds, nestedItems, sKey);
    return fResult;
}

bool Inventory::SetValues(const QString &sId, const AttributeItem::ItemViewList_t &itemViewList)
{
    bool fResult = true;
    AttributeItem::ItemViewList_t changedViews;
    for (const AttributeItem::ItemView_t &view : itemViewList) {
        bool fChanged = false;
        fResult = SetValue(sId, view.path, view.item, view.value, fChanged, false) && fResult;
        if (!fChanged)
            continue;
        // The changed attribute's whole sub-item map, read where the view points.
        const Attributes *pItem = FindItem(sId);
        changedViews.emplaceBack(view.path, view.item, QVariant(pItem->GetSubItemMap(view.path, view.item)));
    }
    if (!changedViews.isEmpty())
        emit inventoryItemAttributeUpdated(sId, changedViews);
    return fResult;
}

QVariantMap Inventory::GetItemSubMap(const QString &sId, const QString &sKey) const
{
    const Attributes *pItem = FindItem(sId);
    if (!pItem) {
        WarnIdNotFound(sId);
        return {};
    }
    if (!pItem->Contains(sKey))
        return {};
    return pItem->GetSubItemMap(sKey);
}

QVariantMap Inventory::GetItemMap(const QString &sId) const
{
    const Attributes *pItem = FindItem(sId);
    if (!pItem) {
        WarnIdNotFound(sId);
        return {};
    }
    return pItem->GetMap();
}

QVariant Inventory::GetItemValue(const QString &sId, const QString &sKey) const
{
    const Attributes *pItem = FindItem(sId);
    if (!pItem || !pItem->Contains(sKey))
        return QVariant();
    return pItem->GetValue(sKey);
}

QStringList Inventory::FindAllIdsOf(const QString &sKey, const QVariant &value) const
{
    QStringList ids;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const Attributes &item = *it.value();
        if (!item.Contains(sKey) || item.GetMapList(sKey))
            continue;
        if (Utils::IsSameValue(item.GetValue(sKey), value))
            ids.append(it.key());
    }
    return ids;
}

QString Inventory::findIdOf(const QString &sKey, const QVariant &value) const
{
    const QStringList ids = FindAllIdsOf(sKey, value);
    return ids.isEmpty() ? QString() : ids.first();
}

QList<QVariantMap> Inventory::GetInventoryValues(bool fWithId) const
{
    QList<QVariantMap> rows;
    rows.reserve(m_items.size());
    for (const ItemPtr_t &pItem : m_items) {
        QVariantMap row;
        const QStringList keys = pItem->GetMap().keys();
        for (const QString &sKey : keys) {
            if (!fWithId && sKey == MapAttributeItem::Item::sId)
                continue;
            row.insert(sKey, pItem->GetMapList(sKey) ? QVariant() : pItem->GetValue(sKey));
        }
        rows.append(row);
    }
    return rows;
}

QVariant Inventory::Dehydrate() const
{
    QVariantMap inventory;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const Attributes &item = *it.value();
        QVariantMap dictionary = item.GetMap();
        for (auto entry = dictionary.begin(); entry != dictionary.end();) {
            if (item.IsStatus(entry.key()))
                entry = dictionary.erase(entry);
            else
                ++entry;
        }
        inventory.insert(it.key(), dictionary);
    }
    return QVariant(inventory);
}

bool Inventory::Rehydrate(const QVariant &data)
{
    // Most items hold many attributes stored as every other item holds them (and read as one shared
    // map each): merged once into each kind.
    const MapAttributeItem::MergeScope mergeScope;
    Clean();
    const QVariantMap map = WithoutJsonNulls(data.toMap()).toMap();
    // The stored entries are held on and let go of with the trees before (Utils::ReleaseLater): a
    // session read from a file holds thousands of small maps that its reader would otherwise free
    // before the load returns. Values are only shared, never changed.
    constexpr qsizetype nEntriesPerRelease = 32;
    QVariantList stored;
    stored.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const ItemPtr_t pItem = CreateItemAttributes(it.key());
        pItem->Update(it.value().toMap(), false);
        // The key names the item: a stored "id" that says otherwise must not rename it.
        pItem->SetId(it.key());
        AddNewItem(it.key(), pItem);
        stored.append(it.value());
    }
    Utils::ReleaseLaterInGroups(std::move(stored), nEntriesPerRelease);
    return true;
}

void Inventory::Clean()
{
    // The trees of a whole inventory (a session's channels, say) are let go of after the event that
    // replaces them, a few dozen at a time: each is removed here as RemoveItem removes it, and none is
    // reachable from the inventory any more.
    constexpr qsizetype nTreesPerRelease = 32;
    QList<ItemPtr_t> released;
    const QStringList ids = m_items.keys();
    released.reserve(ids.size());
    for (const QString &sId : ids) {
        if (ItemPtr_t pItem = TakeItem(sId))
            released.append(std::move(pItem));
    }
    Utils::ReleaseLaterInGroups(std::move(released), nTreesPerRelease);
}

void Inventory::OnItemAttributeUpdated(const QString &szId, const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    const ItemPtr_t pItem = m_items.value(szId);
    for (const AttributeItem::ItemView_t &view : subItemMapViewList) {
        if (!pItem || !pItem->IsStatus(view.path, view.item)) {
            emit hydratableDataChanged();
            return;
        }
    }
}

void Inventory::OnItemsAttributeUpdated(const QStringList &ids, const AttributeItem::NestedItems_t &nestedItems,
                                        const QString &sItem)
{
    if (ids.isEmpty())
        return;
    const ItemPtr_t pItem = m_items.value(ids.first());
    if (!pItem || !pItem->IsStatus(nestedItems, sItem))
        emit hydratableDataChanged();
}

} // namespace Orvo
