/*
 * Gives filters that look at a single role their common part: the role's name, an optional key
 * into its value, and the lookup itself. Subclasses call sourceData from their filterRow.
 */
#include "lib/sortfilterproxymodel/RoleFilter.h"

#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"

namespace qqsfpm {

RoleFilter::RoleFilter(QObject *parent) : Filter(parent) {}

QString RoleFilter::roleName() const
{
    return m_roleName;
}

void RoleFilter::setRoleName(const QString &roleName)
{
    if (m_roleName == roleName)
        return;
    m_roleName = roleName;
    Q_EMIT roleNameChanged();
    invalidate();
}

QString RoleFilter::subKey() const
{
    return m_subKey;
}

void RoleFilter::setSubKey(const QString &subKey)
{
    if (m_subKey == subKey)
        return;
    m_subKey = subKey;
    Q_EMIT subKeyChanged();
    invalidate();
}

QVariant RoleFilter::sourceData(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    const QVariant data = proxyModel.sourceData(sourceIndex, m_roleName);
    if (m_subKey.isEmpty())
        return data;
    return SortFilterProxyModel::subKeyValue(data, m_subKey);
}

bool RoleFilter::readsRole(int role, const SortFilterProxyModel &proxyModel) const
{
    const int own = proxyModel.roleForName(m_roleName);
    // A negative number means the model does not know the name, so any change counts. Otherwise
    // only an exact match does, whichever entry of the value the sub-key picks.
    return own < 0 || own == role;
}

} // namespace qqsfpm
