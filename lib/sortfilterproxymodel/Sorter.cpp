/*
 * Holds what sorters have in common: whether they take part, their direction and their priority.
 * The proxy calls compareRows, which asks the virtual compare for an ascending result and turns it
 * for descending order. Setters ignore an unchanged value; otherwise they store it, announce the
 * property and then emit invalidated, to which the proxy reacts.
 */
#include "lib/sortfilterproxymodel/Sorter.h"

namespace qqsfpm {

Sorter::Sorter(QObject *parent) : QObject(parent) {}

bool Sorter::enabled() const
{
    return m_enabled;
}

void Sorter::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
    // Emitted directly, because invalidate() is silent for a disabled sorter and switching one off
    // would go unnoticed.
    Q_EMIT invalidated();
}

bool Sorter::ascendingOrder() const
{
    return m_sortOrder == Qt::AscendingOrder;
}

void Sorter::setAscendingOrder(bool ascendingOrder)
{
    setSortOrder(ascendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder);
}

Qt::SortOrder Sorter::sortOrder() const
{
    return m_sortOrder;
}

void Sorter::setSortOrder(Qt::SortOrder sortOrder)
{
    // Anything but descending (a stray number from a bound model value) counts as ascending.
    const Qt::SortOrder order = sortOrder == Qt::DescendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    Q_EMIT sortOrderChanged();
    invalidate();
}

int Sorter::priority() const
{
    return m_priority;
}

void Sorter::setPriority(int priority)
{
    if (m_priority == priority)
        return;
    m_priority = priority;
    Q_EMIT priorityChanged();
    invalidate();
}

int Sorter::compareRows(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const SortFilterProxyModel &proxyModel) const
{
    const int result = compare(sourceLeft, sourceRight, proxyModel);
    // Subclasses compare as if ascending: a result of -1 becomes 1 here in descending order, and 0
    // stays 0.
    return m_sortOrder == Qt::DescendingOrder ? -result : result;
}

void Sorter::proxyModelCompleted(const SortFilterProxyModel &proxyModel)
{
    Q_UNUSED(proxyModel);
}

bool Sorter::readsRole(int role, const SortFilterProxyModel &proxyModel) const
{
    Q_UNUSED(role);
    Q_UNUSED(proxyModel);
    // A subclass that does not say which roles it reads is taken to read every one, so no change
    // is passed over.
    return true;
}

int Sorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                    const SortFilterProxyModel &proxyModel) const
{
    Q_UNUSED(sourceLeft);
    Q_UNUSED(sourceRight);
    Q_UNUSED(proxyModel);
    // Without an override all rows count as equal, and the next sorter decides.
    return 0;
}

void Sorter::invalidate()
{
    // A disabled sorter has no influence on the order, so its changes need no new sort.
    if (m_enabled)
        Q_EMIT invalidated();
}

} // namespace qqsfpm
