/*
 * Keeps a store's attributes in a tree and mirrors them into a property map for QML. Writes go to
 * the tree, and its AttributesUpdated signal brings the result back to OnStoreAttributeUpdated,
 * which refreshes the map and reports changes worth saving. Init has to run before updates show in
 * the map, because later updates and Rehydrate refresh keys the map already has and add none.
 * Dehydrate and Rehydrate turn the tree into a plain map and back, leaving out status attributes
 * on the way out.
 */
#include "core/qml/Store.h"

#include "lib/valuecompare/ValueCompare.h"

#include <QDebug>
#include <QJSEngine>

namespace Orvo {

Store::Store(const QString &sStoreId, int nVersion, QObject *parent)
    : QFStore(parent),
      m_pStoreAttributes(StoreAttributes::Ptr_t::create(sStoreId, nVersion)),
      m_pAttributeModel(new QQmlPropertyMap(this))
{
    // The store owns its model; a QML engine must never collect it.
    QJSEngine::setObjectOwnership(m_pAttributeModel, QJSEngine::CppOwnership);

    connect(this, &QFStore::dispatched, this, &Store::OnDispatched);
    connect(m_pStoreAttributes.data(), &Attributes::AttributesUpdated, this, &Store::OnStoreAttributeUpdated);
}

Store::~Store()
{
    // Cut before the members are destroyed, so that an update emitted during teardown cannot reach
    // a partly destroyed store.
    disconnect(m_pStoreAttributes.data(), nullptr, this, nullptr);
}

void Store::Init()
{
    Clean();
    CreateStoreAttributes();
    // The keys are read last, from the tree as the two steps before left it.
    AddAttributesToModel(m_pStoreAttributes->GetMap().keys());
}

void Store::Clean()
{
    m_pStoreAttributes->RemoveAllItems();
}

void Store::RequestSetConfig(const QString &sKey, const QVariant &value)
{
    RequestSetConfig(AttributeItem::NestedItems_t(), sKey, value);
}

void Store::RequestSetConfig(const AttributeItem::NestedItems_t &nestedItems, const QString &sKey,
                             const QVariant &value)
{
    const QVariant held = m_pStoreAttributes->SetValue(nestedItems, sKey, value);
    // A null result alone proves nothing when null was written, so only a non-null value that
    // comes back as null is reported.
    if (held.isNull() && !value.isNull())
        qWarning() << QStringLiteral("The requested attribute does not exist: ") << sKey;
}

QVariant Store::Dehydrate() const
{
    QVariantMap map = m_pStoreAttributes->GetMap();
    // Works on a copy, so the tree keeps its status items; erase returns the next position, hence
    // no increment in that branch.
    for (auto it = map.begin(); it != map.end();) {
        if (m_pStoreAttributes->IsStatus(it.key()))
            it = map.erase(it);
        else
            ++it;
    }
    return QVariant(map);
}

bool Store::Rehydrate(const QVariant &data)
{
    // Runs before the data is checked, so a rejected or empty input leaves the store in its
    // initial state, not its previous one.
    Init();

    const QVariantMap map = WithoutJsonNulls(data.toMap()).toMap();
    if (map.isEmpty())
        return true;

    const StoreAttributes stored(map);
    if (!Utils::IsSameValue(stored.GetValue(StoreAttributes::Item::szStoreId), QVariant(GetId()))) {
        qWarning() << QStringLiteral("Failed to rehydrate store: Store ID mismatch") << ": " << GetId();
        return false;
    }
    if (!Utils::IsSameValue(stored.GetValue(StoreAttributes::Item::szStoreVersion), QVariant(GetVersion()))) {
        qWarning() << QStringLiteral("Failed to rehydrate store: Store version mismatch") << ": " << GetVersion();
        return false;
    }

    m_pStoreAttributes->Update(map, false);

    // The model shows what the tree holds after the merge, which is the stored data as the
    // settings accepted it (converted and validated); keys the model lacks are not added.
    const QStringList modelKeys = m_pAttributeModel->keys();
    for (const QString &sKey : modelKeys) {
        if (!map.contains(sKey))
            continue;
        const QVariant value = ModelValueOf(sKey);
        if (value.isValid())
            m_pAttributeModel->insert(sKey, value);
    }
    return true;
}

QVariant Store::ModelValueOf(const QString &sKey) const
{
    // Lists are tried first and converted whole; a missing key or an empty sub-item map gives an
    // invalid variant, which callers skip.
    if (const MapListAttributeItem::Ptr_t pList = m_pStoreAttributes->GetMapList(sKey))
        return pList->Convert();
    if (!m_pStoreAttributes->Contains(sKey))
        return QVariant();
    const AttributeItem::SubItemMap_t subItemMap = m_pStoreAttributes->GetSubItemMap(sKey);
    return subItemMap.isEmpty() ? QVariant() : QVariant(subItemMap);
}

void Store::AddAttributesToModel(const QList<QString> &keys)
{
    for (const QString &sKey : keys) {
        const QVariant value = ModelValueOf(sKey);
        if (value.isValid())
            m_pAttributeModel->insert(sKey, value);
    }
}

void Store::OnStoreAttributeUpdated(const QString &sDeviceId, const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    Q_UNUSED(sDeviceId)

    bool fChanged = false;
    for (const AttributeItem::ItemView_t &view : subItemMapViewList) {
        QString sModelKey;
        QVariant modelValue;
        if (view.path.isEmpty()) {
            if (!m_pStoreAttributes->IsStatus(view.item))
                fChanged = true;
            sModelKey = view.item;
            modelValue = view.value;
        } else {
            // A nested change is shown by its outermost list: with the path a, b the model key is
            // a, and that whole list is converted again.
            sModelKey = view.path.first().first;
            const MapListAttributeItem::Ptr_t pList = m_pStoreAttributes->GetMapList(sModelKey);
            // A change inside a list the store does not have ends the whole update.
            if (!pList)
                return;
            modelValue = pList->Convert();
            fChanged = true;
        }
        if (m_pAttributeModel->contains(sModelKey))
            m_pAttributeModel->insert(sModelKey, modelValue);
    }
    // Emitted once per batch, however many items changed, and not for a batch of top-level status
    // items alone.
    if (fChanged)
        emit hydratableDataChanged();
}

} // namespace Orvo
