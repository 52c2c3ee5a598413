#pragma once

#include "lib/sortfilterproxymodel/Filter.h"

#include <QVariant>

namespace qqsfpm {

// A filter that tests the value of one role of the row. With a sub-key the role's value is read
// as a map and the entry under the sub-key is tested instead (the list models hold an attribute's
// whole sub-item map in each role; "value" is its current value).
class RoleFilter : public qqsfpm::Filter
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)
    Q_PROPERTY(QString subKey READ subKey WRITE setSubKey NOTIFY subKeyChanged)

public:
    explicit RoleFilter(QObject *parent = nullptr);

    QString roleName() const;
    void setRoleName(const QString &roleName);

    QString subKey() const;
    void setSubKey(const QString &subKey);

Q_SIGNALS:
    void roleNameChanged();
    void subKeyChanged();

protected:
    // The value the filter works on: the row's data for the role, or with a sub-key that data's
    // entry under the sub-key; invalid when the role does not exist, the data is not a map or the
    // map has no such entry.
    QVariant sourceData(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const;

public:
    // Its own role only; any role while the model does not name that role.
    bool readsRole(int role, const SortFilterProxyModel &proxyModel) const override;

private:
    QString m_roleName;
    QString m_subKey;
};

} // namespace qqsfpm
