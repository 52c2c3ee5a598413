#include "lib/sortfilterproxymodel/RoleSorter.h"

#include "lib/sortfilterproxymodel/SortFilterProxyModel.h"

namespace qqsfpm {

RoleSorter::RoleSorter(QObject *parent) : Sorter(parent) {}

QString RoleSorter::roleName() const
{
    return m_roleName;
}

void RoleSorter::setRoleName(const QString &roleName)
{
    if (m_roleName == roleName)
        return;
    m_roleName = roleName;
    Q_EMIT roleNameChanged();
    invalidate();
}

QString RoleSorter::subKey() const
{
    return m_subKey;
}

void RoleSorter::setSubKey(const QString &subKey)
{
    if (m_subKey == subKey)
        return;
    m_subKey = subKey;
    Q_EMIT subKeyChanged();
    invalidate();
}

int RoleSorter::compareVariants(const QVariant &left, const QVariant &right)
{
    // Texts are ordered ignoring case, so that "alpha" comes before "Zone".
    if (left.typeId() == QMetaType::QString && right.typeId() == QMetaType::QString) {
        const int order = QString::compare(left.toString(), right.toString(), Qt::CaseInsensitive);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Qt 6 has no QVariant ordering operator; the partial ordering says "unordered" for values of
    // unrelated types and for invalid values.
    const QPartialOrdering order = QVariant::compare(left, right);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}

QPair<QVariant, QVariant> RoleSorter::sourceData(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                                 const SortFilterProxyModel &proxyModel) const
{
    const int role = proxyModel.roleForName(m_roleName);
    if (role < 0)
        return {};
    QVariant left = sourceLeft.data(role);
    QVariant right = sourceRight.data(role);
    if (!m_subKey.isEmpty()) {
        left = SortFilterProxyModel::subKeyValue(left, m_subKey);
        right = SortFilterProxyModel::subKeyValue(right, m_subKey);
    }
    return {left, right};
}

int RoleSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const SortFilterProxyModel &proxyModel) const
{
    const QPair<QVariant, QVariant> values = sourceData(sourceLeft, sourceRight, proxyModel);
    return compareVariants(values.first, values.second);
}

} // namespace qqsfpm
