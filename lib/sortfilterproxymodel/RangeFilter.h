#pragma once

#include "lib/sortfilterproxymodel/RoleFilter.h"

namespace qqsfpm {

// Keeps the rows whose role value (or its sub-key entry) lies between the bounds that are set.
// A value that cannot be ordered against a bound is outside the range.
class RangeFilter : public qqsfpm::RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariant minimumValue READ minimumValue WRITE setMinimumValue NOTIFY minimumValueChanged)
    Q_PROPERTY(bool minimumInclusive READ minimumInclusive WRITE setMinimumInclusive NOTIFY minimumInclusiveChanged)
    Q_PROPERTY(QVariant maximumValue READ maximumValue WRITE setMaximumValue NOTIFY maximumValueChanged)
    Q_PROPERTY(bool maximumInclusive READ maximumInclusive WRITE setMaximumInclusive NOTIFY maximumInclusiveChanged)

public:
    explicit RangeFilter(QObject *parent = nullptr);

    QVariant minimumValue() const;
    void setMinimumValue(const QVariant &minimumValue);
    bool minimumInclusive() const;
    void setMinimumInclusive(bool minimumInclusive);

    QVariant maximumValue() const;
    void setMaximumValue(const QVariant &maximumValue);
    bool maximumInclusive() const;
    void setMaximumInclusive(bool maximumInclusive);

Q_SIGNALS:
    void minimumValueChanged();
    void minimumInclusiveChanged();
    void maximumValueChanged();
    void maximumInclusiveChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const override;

private:
    QVariant m_minimumValue;
    bool m_minimumInclusive = true;
    QVariant m_maximumValue;
    bool m_maximumInclusive = true;
};

} // namespace qqsfpm
