/*
 * Holds the enabled and inverted switches shared by the filters and wraps them around the virtual
 * filterRow. A row goes through filterAcceptsRow, then matches, then the subclass's test; setters
 * report changes through invalidated().
 */
#include "lib/sortfilterproxymodel/Filter.h"

namespace qqsfpm {

Filter::Filter(QObject *parent) : QObject(parent) {}

bool Filter::enabled() const
{
    return m_enabled;
}

void Filter::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
    // Emitted directly because invalidate() stays silent once m_enabled is false, and switching a
    // filter off changes the result too.
    Q_EMIT invalidated();
}

bool Filter::inverted() const
{
    return m_inverted;
}

void Filter::setInverted(bool inverted)
{
    if (m_inverted == inverted)
        return;
    m_inverted = inverted;
    Q_EMIT invertedChanged();
    invalidate();
}

bool Filter::filterAcceptsRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    return !m_enabled || matches(sourceIndex, proxyModel);
}

bool Filter::matches(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    // Inversion flips every false from filterRow, including one a subclass returns for missing or
    // unsuitable data.
    return filterRow(sourceIndex, proxyModel) != m_inverted;
}

void Filter::proxyModelCompleted(const SortFilterProxyModel &proxyModel)
{
    Q_UNUSED(proxyModel);
}

void Filter::beginFilterPass() {}

void Filter::endFilterPass() {}

bool Filter::readsRole(int role, const SortFilterProxyModel &proxyModel) const
{
    Q_UNUSED(role);
    Q_UNUSED(proxyModel);
    return true;
}

bool Filter::filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const
{
    Q_UNUSED(sourceIndex);
    Q_UNUSED(proxyModel);
    return true;
}

void Filter::invalidate()
{
    if (m_enabled)
        Q_EMIT invalidated();
}

} // namespace qqsfpm
