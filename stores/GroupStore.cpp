/*
 * Keeps a fixed set of numbered groups in an inventory and mirrors it into a list model and a
 * vault for QML. A GroupConfigSetRequest action writes to the inventory, whose signals lead
 * through the OnGroup slots to the model. Rehydrate empties the model, loads the saved groups and
 * then has ValidateGroupInventory fill in the missing ids, so callers find the full set only after
 * a load whose store entry was accepted.
 */
#include "stores/GroupStore.h"

#include "core/ModelUtils.h"
#include "stores/ActionMessage.h"
#include "stores/AppActionTypes.h"
#include "stores/InventoryRows.h"

#include <QDebug>
#include <QJSEngine>

namespace Orvo {

namespace {

using Group = GroupInventory::Item;
using Key = ActionMessage::Key;

} // namespace

const QStringList &GroupStore::GroupRoles()
{
    static const QStringList s_roles{Group::s_szNameKey, Group::s_szColor, Group::s_szNumber};
    return s_roles;
}

// The vault is built from the model, and members are initialised in the order of their
// declaration, so the header must keep declaring m_pGroupModel before m_pGroupVault.
GroupStore::GroupStore(QObject *parent)
    : Store(s_szStoreId, s_nStoreVersion, parent),
      m_pGroupModel(new QSListModel(s_szModelUuid, this)),
      m_pGroupVault(new UiModelObjectVault(m_pGroupModel, GroupRoles(), s_szModelUuid)),
      m_pGroupInventory(new GroupInventory(this))
{
    QJSEngine::setObjectOwnership(m_pGroupModel, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pGroupVault, QJSEngine::CppOwnership);
    connect(m_pGroupInventory, &Inventory::inventoryItemAdded, this, &GroupStore::OnGroupAdded);
    connect(m_pGroupInventory, &Inventory::inventoryItemRemoved, this, &GroupStore::OnGroupRemoved);
    connect(m_pGroupInventory, &Inventory::inventoryItemAttributeUpdated, this, &GroupStore::OnGroupAttributeUpdated);
    connect(m_pGroupInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);
    Init();
}

GroupStore::~GroupStore()
{
    // The inventory goes after this destructor: what it announces then must not reach the store.
    disconnect(m_pGroupInventory, nullptr, this, nullptr);
}

QString GroupStore::GetId() const
{
    return s_szStoreId;
}

int GroupStore::GetVersion() const
{
    return s_nStoreVersion;
}

void GroupStore::CreateStoreAttributes() {}

bool GroupStore::Rehydrate(const QVariant &data)
{
    // A reload is one reset of the model; the rows before go at once.
    const QSListModel::ResetGuard reset(m_pGroupModel);
    m_pGroupModel->clear();
    const QVariantMap map = data.toMap();
    if (!Store::Rehydrate(map.value(s_szStoreId)))
        return false;
    const bool fLoaded = m_pGroupInventory->Rehydrate(map.value(s_szGroupInventory));
    // Runs even when the inventory failed to load, so the groups exist in that case too. It stays
    // inside the reset, which makes loaded and added groups appear in one step; the result still
    // reports the load, not the repair.
    ValidateGroupInventory();
    return fLoaded;
}

QVariant GroupStore::Dehydrate() const
{
    return QVariantMap{{s_szStoreId, Store::Dehydrate()}, {s_szGroupInventory, m_pGroupInventory->Dehydrate()}};
}

void GroupStore::Clean()
{
    Store::Clean();
    m_pGroupInventory->Clean();
}

void GroupStore::ValidateGroupInventory()
{
    // Taken before the loop, because each group added below raises the size.
    const unsigned int nFound = static_cast<unsigned int>(m_pGroupInventory->Size());
    // A group missing below the number of groups found is a gap: the inventory was damaged. One
    // missing above it only ends an inventory that is short.
    bool fGap = false;
    for (unsigned int n = 0; n <= s_nLastGroupId; ++n) {
        const QString szId = QString::number(n);
        if (m_pGroupInventory->Contains(szId))
            continue;
        // With "0", "1" and "3" loaded, nFound is 3; "2" is missing and 2 < 3, so this is a gap.
        // With "0" to "7", nFound is 8 and the first missing id is 8, so there is none. An empty
        // inventory has nFound 0 and is filled without a warning.
        fGap = fGap || n < nFound;
        // OnGroupAdded appends the row at the model's end, so after a gap was filled a row's
        // position need not equal its group id.
        m_pGroupInventory->AddNewItem(szId, QVariantMap());
    }
    // The size is read again here: with "0" to "16" all present, a different total shows ids
    // outside that range, which the loop does not visit.
    if (fGap || static_cast<unsigned int>(m_pGroupInventory->Size()) != s_nGroupCount)
        qWarning() << QStringLiteral("Invalid group count") << ": " << nFound << " of " << s_nGroupCount
                   << " detected.";
}

void GroupStore::GroupConfigSetRequest(const QString &szId, const QString &szItem, const QVariant &value)
{
    // The model is not written here; its row follows through OnGroupAttributeUpdated.
    m_pGroupInventory->SetValue(szId, {}, szItem, value);
}

void GroupStore::OnGroupAdded(const QString &szUuid)
{
    Utils::AppendInventoryRow(m_pGroupModel, *m_pGroupInventory, szUuid);
}

void GroupStore::OnGroupRemoved(const QString &szUuid)
{
    Utils::RemoveFromModel(m_pGroupModel, szUuid);
}

void GroupStore::OnGroupAttributeUpdated(const QString &szUuid, const AttributeItem::ItemViewList_t &subItemMapViewList)
{
    Utils::SetModelValue(m_pGroupModel, szUuid, subItemMapViewList);
}

void GroupStore::OnDispatched(const QString &type, const QJSValue &message)
{
    using ActionMessage::Has;
    using ActionMessage::Text;
    using ActionMessage::Value;

    if (type == AppActionTypes::GroupConfigSetRequest) {
        // All three keys must be present, otherwise the request is dropped without a warning.
        if (Has(message, {Key::szId, Key::szItem, Key::szValue}))
            GroupConfigSetRequest(Text(message, Key::szId), Text(message, Key::szItem), Value(message, Key::szValue));
    } else if (type == AppActionTypes::SetStoreConfigRequest) {
        ActionMessage::StoreConfigRequest_t request;
        if (ActionMessage::ReadStoreConfigRequest(message, s_szStoreId, ActionMessage::StoreConfigKeys_e::ItemAndValue,
                                                  request))
            RequestSetConfig(request.szItem, request.value);
    }
}

} // namespace Orvo
