#pragma once

#include "lib/sortfilterproxymodel/Sorter.h"

#include <QPair>
#include <QVariant>

namespace qqsfpm {

// Orders rows by the value of one role, or with a sub-key by the entry under the sub-key of the
// role's value read as a map. Values are compared as themselves (numbers by value, texts by
// character ignoring case); values that cannot be ordered against each other, invalid ones included, count as
// equal and leave the decision to the next sorter.
class RoleSorter : public qqsfpm::Sorter
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)
    Q_PROPERTY(QString subKey READ subKey WRITE setSubKey NOTIFY subKeyChanged)

public:
    explicit RoleSorter(QObject *parent = nullptr);

    QString roleName() const;
    void setRoleName(const QString &roleName);

    QString subKey() const;
    void setSubKey(const QString &subKey);

    // -1, 0 or 1; 0 also for values that cannot be ordered.
    static int compareVariants(const QVariant &left, const QVariant &right);

    // A number held as a number (an integer or floating-point type; not a text, not a boolean).
    static bool isNumber(const QVariant &value);
    // Two numbers by value across signed, unsigned and floating-point types: -1, 0 or 1 in *order;
    // false when either is NaN, which orders against nothing.
    static bool compareNumbers(const QVariant &left, const QVariant &right, int *order);

Q_SIGNALS:
    void roleNameChanged();
    void subKeyChanged();

protected:
    // The two values compared: both invalid when the model has no such role; with a sub-key each
    // side's entry under it (invalid when the data is not a map or lacks the entry).
    QPair<QVariant, QVariant> sourceData(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                         const SortFilterProxyModel &proxyModel) const;

    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const SortFilterProxyModel &proxyModel) const override;

public:
    // Its own role only; any role while the model does not name that role.
    bool readsRole(int role, const SortFilterProxyModel &proxyModel) const override;

private:
    QString m_roleName;
    QString m_subKey;
};

} // namespace qqsfpm
