#pragma once

#include "core/GroupInventory.h"
#include "core/qml/Store.h"
#include "core/qml/UiModelObjectVault.h"
#include "core/QSListModel.h"

#include <QJSValue>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Orvo {

// The session store of the channel groups: seventeen groups with the ids "0" to "16" (a channel's
// "group" names one by number; 0 means no group), each with a name and a colour that the user sets.
// The groups live in a group inventory published to QML as a list model with a live-data vault.
//
// Every load and every new session ends with the repair of the inventory: every group "0" to "16"
// that is missing is added without a name or colour. An inventory that was short only at its end
// (groups "0" to "n-1", from an older session) is completed silently; one with a gap or with more
// than seventeen groups is warned about with the number of groups it held. No group is ever
// removed or renumbered by the repair.
//
// Persisted form: {"groupStore": settings, "groupInventory": ...}. The store owns its model and
// inventory as QObject children, the vault is a child of the model; QML never owns them. GUI thread
// only; failures are logged warnings.
class GroupStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *groupInventory READ GetGroupInventoryModel NOTIFY groupInventoryChanged)
    Q_PROPERTY(Orvo::UiModelObjectVault *groupLiveDataVault READ GetGroupLiveDataVault NOTIFY groupLiveDataVaultChanged)

public:
    inline static const QString s_szStoreId = QStringLiteral("groupStore");
    static constexpr int s_nStoreVersion = 1;
    inline static const QString s_szGroupInventory = QStringLiteral("groupInventory");

    // The number of groups, and the highest group id.
    static constexpr unsigned int s_nGroupCount = 17;
    static constexpr unsigned int s_nLastGroupId = 16;

    // The roles that the vault's live-data objects mirror.
    static const QStringList &GroupRoles();

    explicit GroupStore(QObject *parent = nullptr);
    ~GroupStore() override;

    QString GetId() const override;
    int GetVersion() const override;

    // Also repairs the groups when the store entry matched; false (and no groups) when it did not.
    bool Rehydrate(const QVariant &data) override;
    QVariant Dehydrate() const override;
    // Empties the inventory; the groups come back with the next Rehydrate.
    void Clean() override;

    QSListModel *GetGroupInventoryModel() const { return m_pGroupModel; }
    UiModelObjectVault *GetGroupLiveDataVault() const { return m_pGroupVault; }
    GroupInventory *GetGroupInventory() const { return m_pGroupInventory; }

    void GroupConfigSetRequest(const QString &szId, const QString &szItem, const QVariant &value);
    // The repair described above.
    void ValidateGroupInventory();

Q_SIGNALS:
    // Declared for QML; never emitted.
    void groupInventoryChanged();
    void groupLiveDataVaultChanged();

public Q_SLOTS:
    void OnGroupAdded(const QString &szUuid);
    void OnGroupRemoved(const QString &szUuid);
    void OnGroupAttributeUpdated(const QString &szUuid, const Orvo::AttributeItem::ItemViewList_t &subItemMapViewList);

protected:
    // No settings beyond the store's identity.
    void CreateStoreAttributes() override;
    // "GroupConfigSetRequest" and "SetStoreConfigRequest" for this store; every other type is ignored.
    void OnDispatched(const QString &type, const QJSValue &message) override;

private:
    QSListModel *const m_pGroupModel;
    UiModelObjectVault *const m_pGroupVault;
    GroupInventory *const m_pGroupInventory;
};

} // namespace Orvo
