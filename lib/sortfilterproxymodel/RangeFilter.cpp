/*
 * Keeps rows whose role value lies within an optional minimum and maximum, each inclusive or
 * exclusive. The setters ignore unchanged values, and otherwise emit their own signal and then ask
 * for a re-filter. filterRow checks the two bounds independently, so a row must pass each one that
 * is set.
 */
#include "lib/sortfilterproxymodel/RangeFilter.h"

#include "lib/valuecompare/ValueCompare.h"

namespace qqsfpm {

RangeFilter::RangeFilter(QObject *parent) : RoleFilter(parent) {}

QVariant RangeFilter::minimumValue() const
{
    return m_minimumValue;
}

void RangeFilter::setMinimumValue(const QVariant &minimumValue)
{
    if (Orvo::Utils::IsSameValue(m_minimumValue, minimumValue))
        return;
    m_minimumValue = minimumValue;
    Q_EMIT minimumValueChanged();
    invalidate();
}

bool RangeFilter::minimumInclusive() const
{
    return m_minimumInclusive;
}

void RangeFilter::setMinimumInclusive(bool minimumInclusive)
{
    if (m_minimumInclusive == minimumInclusive)
        return;
    m_minimumInclusive = minimumInclusive;
    Q_EMIT minimumInclusiveChanged();
    invalidate();
}

QVariant RangeFilter::maximumValue() const
{
    return m_maximumValue;
}

void RangeFilter::setMaximumValue(const QVariant &maximumValue)
{
    if (Orvo::Utils::IsSameValue(m_maximumValue, maximumValue))
        return;
    m_maximumValue = maximumValue;
    Q_EMIT maximumValueChanged();
    invalidate();
}

bool RangeFilter::maximumInclusive() const
{
    return m_maximumInclusive;
}

void RangeFilter::setMaximumInclusive(bool maximumInclusive)
{
    if (m_maximumInclusive == maximumInclusive)
        return;
    m_maximumInclusive = maximumInclusive;
    Q_EMIT maximumInclusiveChanged();
    invalidate();
}

bool RangeFilter::filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    const QVariant value = sourceData(sourceIndex, proxyModel);
    // An invalid bound means no limit on that side; with neither set, even a row without the role
    // is kept.
    if (m_minimumValue.isValid()) {
        const QPartialOrdering order = QVariant::compare(value, m_minimumValue);
        // With a minimum of 10, a value of 10 is Equivalent and passes only when inclusive, while
        // 9 is Less and fails. Unordered equals neither constant, so values that cannot be
        // compared fail as well.
        const bool inside =
            order == QPartialOrdering::Greater || (m_minimumInclusive && order == QPartialOrdering::Equivalent);
        if (!inside)
            return false;
    }
    // Bounds that cross keep nothing: with minimum 10 and maximum 5, 7 fails above and 12 fails
    // here.
    if (m_maximumValue.isValid()) {
        const QPartialOrdering order = QVariant::compare(value, m_maximumValue);
        const bool inside =
            order == QPartialOrdering::Less || (m_maximumInclusive && order == QPartialOrdering::Equivalent);
        if (!inside)
            return false;
    }
    return true;
}

} // namespace qqsfpm
