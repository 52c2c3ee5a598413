#include "core/qml/UiModelObjectVault.h"

#include "core/qml/DeviceLiveData.h"
#include "core/QSListModel.h"

#include <QDebug>
#include <QJSEngine>

#include <algorithm>
#include <utility>

namespace Orvo {

UiModelObjectVault::UiModelObjectVault(QSListModel *model, const QStringList &mirroredRoles, const QString &szKeyRole)
    : QObject(model),
      m_model(model),
      m_mirroredRoles(mirroredRoles),
      m_szKeyRole(szKeyRole),
      m_mirroredRoleSet(mirroredRoles.cbegin(), mirroredRoles.cend()),
      m_pLayout(DeviceLiveData::LayoutFor(mirroredRoles))
{
    if (!m_model)
        return;
    connect(m_model, &QAbstractItemModel::dataChanged, this, &UiModelObjectVault::OnDataChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &UiModelObjectVault::OnRowsInserted);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &UiModelObjectVault::OnRowsAboutToBeRemoved);
    connect(m_model, &QAbstractItemModel::modelReset, this, &UiModelObjectVault::OnModelReset);
}

UiModelObjectVault::~UiModelObjectVault()
{
    const QMap<QString, DeviceLiveData *> objects = std::exchange(m_objects, {});
    for (DeviceLiveData *object : objects) {
        if (object->GetUseCount() != 0)
            qWarning() << "The live data object with id '" << object->GetUuid()
                       << "' is being deleted while still active.";
    }
    // The objects are children of the vault and go with it.
}

QObject *UiModelObjectVault::CheckOut(const QString &szUuid)
{
    const auto it = m_objects.constFind(szUuid);
    if (it != m_objects.constEnd()) {
        it.value()->CheckOut();
        return it.value();
    }

    auto *object = new DeviceLiveData(szUuid, m_pLayout, this);
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    object->CheckOut();
    m_objects.insert(szUuid, object);
    Synchronise(object);
    return object;
}

void UiModelObjectVault::CheckIn(const QString &szUuid)
{
    const auto it = m_objects.find(szUuid);
    if (it == m_objects.end())
        return;
    DeviceLiveData *object = it.value();
    object->CheckIn();
    if (object->GetUseCount() == 0) {
        m_objects.erase(it);
        object->deleteLater();
    }
}

void UiModelObjectVault::Synchronise(DeviceLiveData *object) const
{
    if (!m_model)
        return;
    const int row = m_model->indexOf(m_szKeyRole, object->GetUuid());
    if (row < 0)
        return;
    const QVariantMap values = m_model->get(row);
    // Each mirrored role by its index in the shared layout; a name that is refused as a property
    // name goes in by name, so that it is refused with its own warning and the rest still arrive.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!m_mirroredRoleSet.contains(it.key()))
            continue;
        const int index = DeviceLiveData::IndexIn(m_pLayout, it.key());
        if (index >= 0)
            object->SetValueAt(index, it.value());
        else
            object->insert(it.key(), it.value());
    }
}

const UiModelObjectVault::RoleFact_t &UiModelObjectVault::RoleFact(int role)
{
    // The facts are forgotten in place, never removed: a change that a property write sets off from
    // inside OnDataChanged must not pull a fact away from under the write in progress.
    if (m_nRoleTableRevision != m_model->roleTableRevision()) {
        for (RoleFact_t &fact : m_roleFacts)
            fact.fKnown = false;
        m_nRoleTableRevision = m_model->roleTableRevision();
    }
    // Roles below Qt::UserRole are never named.
    const qsizetype slot = std::max(qsizetype(role) - Qt::UserRole, qsizetype(-1)) + 1;
    // Far beyond any role table: not kept.
    constexpr qsizetype kKeptRoles = 4096;
    if (slot >= kKeptRoles) {
        m_otherRoleFact = RoleFact_t();
        m_otherRoleFact.name = m_model->getRoleName(role);
        m_otherRoleFact.rank = m_model->roleRank(role);
        m_otherRoleFact.fMirrored = m_mirroredRoleSet.contains(m_otherRoleFact.name);
        m_otherRoleFact.index = DeviceLiveData::IndexIn(m_pLayout, m_otherRoleFact.name);
        return m_otherRoleFact;
    }
    if (slot >= qsizetype(m_roleFacts.size()))
        m_roleFacts.resize(size_t(slot) + 1);
    RoleFact_t &fact = m_roleFacts[size_t(slot)];
    if (!fact.fKnown) {
        fact.name = m_model->getRoleName(role);
        fact.rank = m_model->roleRank(role);
        fact.fMirrored = m_mirroredRoleSet.contains(fact.name);
        fact.index = DeviceLiveData::IndexIn(m_pLayout, fact.name);
        fact.fKnown = true;
    }
    return fact;
}

void UiModelObjectVault::OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    if (m_objects.isEmpty() || roles.isEmpty() || !m_model)
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QVariantMap values = m_model->get(row);
        const auto object = m_objects.constFind(values.value(m_szKeyRole).toString());
        if (object == m_objects.constEnd())
            continue;
        // The model reports the roles of an update in the order of their names, which is the order of
        // the row's keys: each is found a few steps on from the one before. A role out of that order
        // is looked up on its own.
        QSListModel::RowCursor_t<QVariantMap::const_iterator> cursor{values.constBegin(), values.constEnd(), 0,
                                                                     values.size(), true};
        for (int role : roles) {
            const RoleFact_t &fact = RoleFact(role);
            if (!fact.fMirrored)
                continue;
            QSListModel::RowCursor_t<QVariantMap::const_iterator> next = cursor;
            const QVariant *value = nullptr;
            if (next.Seek(fact.name, fact.rank)) {
                cursor = next;
                value = &cursor.it.value();
            } else {
                const auto found = values.constFind(fact.name);
                value = found != values.constEnd() ? &found.value() : nullptr;
            }
            const QVariant absent;
            if (fact.index >= 0)
                object.value()->SetValueAt(fact.index, value ? *value : absent);
            else
                object.value()->insert(fact.name, value ? *value : absent);
        }
    }
}

void UiModelObjectVault::OnRowsInserted(const QModelIndex &, int first, int last)
{
    if (m_objects.isEmpty() || !m_model)
        return;
    for (int row = first; row <= last; ++row) {
        const auto object = m_objects.constFind(m_model->get(row).value(m_szKeyRole).toString());
        if (object != m_objects.constEnd())
            Synchronise(object.value());
    }
}

void UiModelObjectVault::OnRowsAboutToBeRemoved(const QModelIndex &, int first, int last)
{
    if (m_objects.isEmpty() || !m_model)
        return;
    for (int row = first; row <= last; ++row) {
        const auto object = m_objects.constFind(m_model->get(row).value(m_szKeyRole).toString());
        if (object != m_objects.constEnd())
            object.value()->Clear();
    }
}

void UiModelObjectVault::OnModelReset()
{
    // The rows were replaced as a whole: every object shows its row anew, and nothing when the new
    // rows lack its key. Values of a row that stays are written in place, without a pass through
    // undefined.
    if (!m_model)
        return;
    for (DeviceLiveData *object : std::as_const(m_objects)) {
        const int row = m_model->indexOf(m_szKeyRole, object->GetUuid());
        if (row < 0) {
            object->Clear();
            continue;
        }
        const QVariantMap values = m_model->get(row);
        const QStringList names = object->keys();
        for (const QString &name : names) {
            if (name != DeviceLiveData::s_szKeyName && !values.contains(name))
                object->clear(name);
        }
        Synchronise(object);
    }
}

} // namespace Orvo
