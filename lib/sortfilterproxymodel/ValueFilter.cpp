/*
 * Passes the rows whose role data matches one wanted value, with the same equality deciding
 * whether a newly set value is a change.
 */
#include "lib/sortfilterproxymodel/ValueFilter.h"

#include "lib/valuecompare/ValueCompare.h"

namespace qqsfpm {

ValueFilter::ValueFilter(QObject *parent) : RoleFilter(parent) {}

QVariant ValueFilter::value() const
{
    return m_value;
}

void ValueFilter::setValue(const QVariant &value)
{
    if (Orvo::Utils::IsSameValue(m_value, value))
        return;
    m_value = value;
    Q_EMIT valueChanged();
    invalidate();
}

bool ValueFilter::filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    // Without this test an invalid value would match only rows with invalid data.
    if (!m_value.isValid())
        return true;
    return Orvo::Utils::IsSameValue(sourceData(sourceIndex, proxyModel), m_value);
}

} // namespace qqsfpm
