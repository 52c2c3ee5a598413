#include "core/UiModelObjectVault.h"

#include "core/DeviceLiveData.h"
#include "core/QSListModel.h"

#include <QDebug>
#include <QJSEngine>

#include <utility>

namespace Orvo {

namespace {

// The names that QQmlPropertyMap refuses as property names; its batch insert refuses the whole batch
// when one of them is in it.
bool IsReservedPropertyName(const QString &name)
{
    static const QStringList reserved{QStringLiteral("keys"),
                                      QStringLiteral("valueChanged"),
                                      QStringLiteral("QObject"),
                                      QStringLiteral("destroyed"),
                                      QStringLiteral("deleteLater"),
                                      QStringLiteral("objectName"),
                                      QStringLiteral("objectNameChanged")};
    return reserved.contains(name);
}

} // namespace

UiModelObjectVault::UiModelObjectVault(QSListModel *model, const QStringList &mirroredRoles, const QString &szKeyRole)
    : QObject(model),
      m_model(model),
      m_mirroredRoles(mirroredRoles),
      m_szKeyRole(szKeyRole),
      m_mirroredRoleSet(mirroredRoles.cbegin(), mirroredRoles.cend())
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

    auto *object = new DeviceLiveData(szUuid, this);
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
    // One batch: inserted one by one, every new property would rebuild the object's meta-object
    // (milliseconds for a device row). Names that the property map reserves for itself go in one by
    // one, so that each is refused with its own warning and the rest still arrive.
    QVariantHash batch;
    batch.reserve(values.size());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!m_mirroredRoleSet.contains(it.key()))
            continue;
        if (IsReservedPropertyName(it.key()))
            object->insert(it.key(), it.value());
        else
            batch.insert(it.key(), it.value());
    }
    if (!batch.isEmpty())
        object->insert(batch);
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
        for (int role : roles) {
            const QString name = m_model->getRoleName(role);
            if (m_mirroredRoleSet.contains(name))
                object.value()->insert(name, values.value(name));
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
