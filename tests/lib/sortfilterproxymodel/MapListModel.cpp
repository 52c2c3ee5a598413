/*
 * Keeps rows as maps and exposes them through the list model interface, with role numbers computed
 * from a name's position in the role list: the first name is Qt::UserRole + 1. A read goes from
 * role number to name to map entry. Insertions, removals and resets are bracketed by the begin and
 * end calls that attached proxies and views depend on.
 */
#include "MapListModel.h"

MapListModel::MapListModel(QObject *parent) : QAbstractListModel(parent) {}

QStringList MapListModel::roles() const
{
    return m_roles;
}

void MapListModel::setRoles(const QStringList &roles)
{
    if (m_roles == roles)
        return;
    beginResetModel();
    m_roles = roles;
    endResetModel();
    Q_EMIT rolesChanged();
}

int MapListModel::count() const
{
    return static_cast<int>(m_rows.size());
}

void MapListModel::append(const QVariantMap &row)
{
    insert(count(), row);
}

void MapListModel::insert(int row, const QVariantMap &values)
{
    // Positions out of range are clamped, not refused: with 3 rows, -1 inserts at 0 and 9 appends
    // at 3.
    row = qBound(0, row, count());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, values);
    endInsertRows();
    Q_EMIT countChanged();
}

void MapListModel::setValue(int row, const QString &role, const QVariant &value)
{
    if (row < 0 || row >= count())
        return;
    m_rows[row].insert(role, value);
    const int roleIndex = static_cast<int>(m_roles.indexOf(role));
    const QModelIndex changed = index(row, 0);
    // A name outside the role list is still stored and readable through value(), but has no role
    // number to signal.
    if (roleIndex >= 0)
        Q_EMIT dataChanged(changed, changed, {Qt::UserRole + 1 + roleIndex});
}

QVariant MapListModel::value(int row, const QString &role) const
{
    if (row < 0 || row >= count())
        return QVariant();
    return m_rows.at(row).value(role);
}

void MapListModel::remove(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void MapListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    Q_EMIT countChanged();
}

int MapListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MapListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return QVariant();
    // Undoes the numbering of roleNames(): Qt::UserRole + 2 gives index 1, while Qt::DisplayRole
    // gives a negative index.
    const qsizetype roleIndex = role - Qt::UserRole - 1;
    if (roleIndex < 0 || roleIndex >= m_roles.size())
        return QVariant();
    return m_rows.at(index.row()).value(m_roles.at(roleIndex));
}

QHash<int, QByteArray> MapListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + static_cast<int>(i), m_roles.at(i).toUtf8());
    return names;
}
